#pragma once

#include <functional>

namespace kxtest {

// Spins the Qt event loop until cond() holds or timeoutMs passes; returns cond()'s last value.
bool waitUntil(const std::function<bool()> &cond, int timeoutMs = 5000);

// Runs the event loop for at least ms milliseconds (to prove something does NOT happen).
void spinFor(int ms);

} // namespace kxtest
