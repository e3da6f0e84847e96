#pragma once

#include <functional>

// Whether this program runs under a sanitizer, which makes the code many times slower: a test
// whose data size is not what it shows takes less data there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KX_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KX_TEST_SANITIZED 1
#endif
#endif

namespace kxtest {

#ifdef KX_TEST_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// Spins the Qt event loop until cond() holds or timeoutMs passes; returns cond()'s last value.
// timeoutMs only bounds a hang: it is stretched by waitFactor() so a busy or sanitized run that
// is slow, not stuck, still passes.
bool waitUntil(const std::function<bool()> &cond, int timeoutMs = 5000);

// Runs the event loop for at least ms milliseconds. Never to prove that something does NOT
// happen: under load the time may cover none of the passes that would do it. Wait instead for a
// counted number of those passes (a session's passCount, a manager's tickCount, a marker through
// the event bus) and check after them.
void spinFor(int ms);

// Posts a marker to the event loop and spins until it has run: every event posted on this
// thread before the call has then been delivered. The counted pass to wait for before checking
// that a posted event did NOT do something.
bool waitForPostedEvents(int timeoutMs = 5000);

// How much longer than asked waitUntil waits: KX_TEST_WAIT_FACTOR from the environment, else 4
// under the sanitizers and 2 otherwise.
int waitFactor();

} // namespace kxtest
