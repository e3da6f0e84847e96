/*
 * Holds the process's current providers of system values, window timers and media timers, together
 * with a table of strings, behind one mutex. The getters go through current, which fills an empty
 * slot with the default class, and the setters through replace, which swaps the slot.
 * GetSystemMetrics and GetSysColor ask for the provider on each call, so a swap takes effect at
 * the next read.
 */
#include "platform/window/KxWindowLayer.h"

#include "platform/window/CMediaTimers.h"
#include "platform/window/CSystemValues.h"
#include "platform/window/CWindowTimers.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

std::mutex g_lock;
std::shared_ptr<ISystemValues> g_systemValues;
std::shared_ptr<IWindowTimers> g_timers;
std::shared_ptr<IMediaTimers> g_mediaTimers;
std::map<std::pair<KxWin::HINSTANCE, UINT>, QString> g_strings;

// Making the default under the lock gives two first callers the same object. The mutex is not
// recursive, so a default's constructor must not call back into these functions.
template <class I, class Default> std::shared_ptr<I> current(std::shared_ptr<I> &slot)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!slot)
        slot = std::make_shared<Default>();
    return slot;
}

template <class I> std::shared_ptr<I> replace(std::shared_ptr<I> &slot, std::shared_ptr<I> next)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Moving out first means the old provider is not destroyed under the lock; it goes with the
    // caller's pointer. A null next leaves the slot empty, and the next read makes a new default.
    std::shared_ptr<I> previous = std::move(slot);
    slot = std::move(next);
    return previous;
}

} // namespace

namespace KxWindowLayer {

std::shared_ptr<ISystemValues> systemValues()
{
    return current<ISystemValues, CSystemValues>(g_systemValues);
}

std::shared_ptr<ISystemValues> setSystemValues(std::shared_ptr<ISystemValues> values)
{
    return replace(g_systemValues, std::move(values));
}

std::shared_ptr<IWindowTimers> windowTimers()
{
    return current<IWindowTimers, CWindowTimers>(g_timers);
}

std::shared_ptr<IWindowTimers> setWindowTimers(std::shared_ptr<IWindowTimers> timers)
{
    return replace(g_timers, std::move(timers));
}

std::shared_ptr<IMediaTimers> mediaTimers()
{
    return current<IMediaTimers, CMediaTimers>(g_mediaTimers);
}

std::shared_ptr<IMediaTimers> setMediaTimers(std::shared_ptr<IMediaTimers> timers)
{
    return replace(g_mediaTimers, std::move(timers));
}

} // namespace KxWindowLayer

namespace KxWin {

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        return KxWindowLayer::systemValues()->screenSize().width();
    case SM_CYSCREEN:
        return KxWindowLayer::systemValues()->screenSize().height();
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    default:
        return 0;
    }
}

Draw::Argb GetSysColor(int index)
{
    return KxWindowLayer::systemValues()->sysColor(index);
}

void SetStringResource(HINSTANCE module, UINT id, const QString &text)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_strings[{ module, id }] = text;
}

QString LoadString(HINSTANCE module, UINT id, int maxChars)
{
    // QString::left takes a negative count as the whole string, so a maxChars of 0 must not reach
    // it.
    if (maxChars <= 0)
        return QString();
    std::lock_guard<std::mutex> guard(g_lock);
    const auto it = g_strings.find({ module, id });
    // One place is kept for a terminator: with maxChars 5, "Cancel" gives "Canc", and with 1 every
    // text comes back empty.
    return it == g_strings.end() ? QString() : it->second.left(maxChars - 1);
}

bool ActivateKeyboardLayout(LPARAM, WPARAM)
{
    return true;
}

} // namespace KxWin
