/*
 * Hands out one shared object per platform interface and lets callers swap it. An accessor and its
 * setter meet in the same Slot, a static that pairs an interface with its default class and guards
 * one pointer with its own mutex. Reading fills an empty slot, while setting exchanges the pointer
 * and gives back what was there. Since callers receive a shared_ptr, an object already fetched
 * outlives its replacement for as long as they keep it.
 */
#include "platform/KxPlatform.h"

#include "platform/CAutoStart.h"
#include "platform/CDefaultBrowser.h"
#include "platform/CFileDialogs.h"
#include "platform/CFirewallRecorder.h"
#include "platform/CIdleTime.h"
#include "platform/CKnownFolders.h"
#include "platform/CMessageBox.h"
#include "platform/CNetworkState.h"
#include "platform/COsFacts.h"
#include "platform/CShellOpen.h"
#include "platform/CWindowFacility.h"
#include "platform/CWindowMessages.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// The process-wide instance of interface I; C is its Linux implementation.
template <class I, class C> class Slot
{
public:
    static Slot &instance()
    {
        // Initialisation of a local static is thread-safe, so threads racing here get one slot.
        // There is one per pair of template arguments, so an accessor and its setter must use the
        // same alias.
        static Slot slot;
        return slot;
    }

    std::shared_ptr<I> get()
    {
        // The default is built while the lock is held, so two first callers can't create two
        // objects. QMutex is not recursive here: a constructor of C that asked for this same
        // facility would deadlock.
        QMutexLocker lock(&m_mutex);
        if (!m_current)
            m_current = std::make_shared<C>();
        return m_current;
    }

    std::shared_ptr<I> set(std::shared_ptr<I> replacement)
    {
        QMutexLocker lock(&m_mutex);
        // Null if nothing was created yet or null was set last. The old object leaves through the
        // return value, so if the caller drops the last reference, its destructor runs after the
        // mutex is released.
        std::shared_ptr<I> previous = std::move(m_current);
        // After a null replacement the next get() builds a new C; it does not bring back an
        // earlier object.
        m_current = std::move(replacement);
        return previous;
    }

private:
    QMutex m_mutex;
    std::shared_ptr<I> m_current;
};

using KnownFoldersSlot = Slot<IKnownFolders, CKnownFolders>;
using AutoStartSlot = Slot<IAutoStart, CAutoStart>;
using DefaultBrowserSlot = Slot<IDefaultBrowser, CDefaultBrowser>;
using ShellOpenSlot = Slot<IShellOpen, CShellOpen>;
using FileDialogsSlot = Slot<IFileDialogs, CFileDialogs>;
using OsFactsSlot = Slot<IOsFacts, COsFacts>;
using NetworkStateSlot = Slot<INetworkState, CNetworkState>;
using IdleTimeSlot = Slot<IIdleTime, CIdleTime>;
using FirewallSlot = Slot<IFirewall, CFirewallRecorder>;
using WindowFacilitySlot = Slot<IWindowFacility, CWindowFacility>;
using WindowMessagesSlot = Slot<IWindowMessages, CWindowMessages>;
using MessageBoxSlot = Slot<IMessageBox, CMessageBox>;

} // namespace

namespace KxPlatform {

std::shared_ptr<IKnownFolders> knownFolders()
{
    return KnownFoldersSlot::instance().get();
}
// ScopedOverride takes a pointer to a function of this shape as its Setter, so a changed signature
// would stop such overrides from compiling.
std::shared_ptr<IKnownFolders> setKnownFolders(std::shared_ptr<IKnownFolders> f)
{
    return KnownFoldersSlot::instance().set(std::move(f));
}

std::shared_ptr<IAutoStart> autoStart()
{
    return AutoStartSlot::instance().get();
}
std::shared_ptr<IAutoStart> setAutoStart(std::shared_ptr<IAutoStart> a)
{
    return AutoStartSlot::instance().set(std::move(a));
}

std::shared_ptr<IDefaultBrowser> defaultBrowser()
{
    return DefaultBrowserSlot::instance().get();
}
std::shared_ptr<IDefaultBrowser> setDefaultBrowser(std::shared_ptr<IDefaultBrowser> b)
{
    return DefaultBrowserSlot::instance().set(std::move(b));
}

std::shared_ptr<IShellOpen> shellOpen()
{
    return ShellOpenSlot::instance().get();
}
std::shared_ptr<IShellOpen> setShellOpen(std::shared_ptr<IShellOpen> s)
{
    return ShellOpenSlot::instance().set(std::move(s));
}

std::shared_ptr<IFileDialogs> fileDialogs()
{
    return FileDialogsSlot::instance().get();
}
std::shared_ptr<IFileDialogs> setFileDialogs(std::shared_ptr<IFileDialogs> d)
{
    return FileDialogsSlot::instance().set(std::move(d));
}

std::shared_ptr<IOsFacts> osFacts()
{
    return OsFactsSlot::instance().get();
}
std::shared_ptr<IOsFacts> setOsFacts(std::shared_ptr<IOsFacts> f)
{
    return OsFactsSlot::instance().set(std::move(f));
}

std::shared_ptr<INetworkState> networkState()
{
    return NetworkStateSlot::instance().get();
}
std::shared_ptr<INetworkState> setNetworkState(std::shared_ptr<INetworkState> n)
{
    return NetworkStateSlot::instance().set(std::move(n));
}

std::shared_ptr<IIdleTime> idleTime()
{
    return IdleTimeSlot::instance().get();
}
std::shared_ptr<IIdleTime> setIdleTime(std::shared_ptr<IIdleTime> i)
{
    return IdleTimeSlot::instance().set(std::move(i));
}

std::shared_ptr<IFirewall> firewall()
{
    return FirewallSlot::instance().get();
}
std::shared_ptr<IFirewall> setFirewall(std::shared_ptr<IFirewall> f)
{
    return FirewallSlot::instance().set(std::move(f));
}

std::shared_ptr<IWindowFacility> windowFacility()
{
    return WindowFacilitySlot::instance().get();
}
std::shared_ptr<IWindowFacility> setWindowFacility(std::shared_ptr<IWindowFacility> w)
{
    return WindowFacilitySlot::instance().set(std::move(w));
}

std::shared_ptr<IWindowMessages> windowMessages()
{
    return WindowMessagesSlot::instance().get();
}
std::shared_ptr<IWindowMessages> setWindowMessages(std::shared_ptr<IWindowMessages> w)
{
    return WindowMessagesSlot::instance().set(std::move(w));
}

std::shared_ptr<IMessageBox> messageBox()
{
    return MessageBoxSlot::instance().get();
}
// Returns null if messageBox() was never called before; handing that null back later simply
// restores creation on first use.
std::shared_ptr<IMessageBox> setMessageBox(std::shared_ptr<IMessageBox> m)
{
    return MessageBoxSlot::instance().set(std::move(m));
}

} // namespace KxPlatform
