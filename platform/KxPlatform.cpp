#include "KxPlatform.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

template <class I> class Slot
{
public:
    using Factory = std::shared_ptr<I> (*)();
    explicit Slot(Factory factory)
        : m_factory(factory)
    {
    }

    std::shared_ptr<I> get()
    {
        QMutexLocker lock(&m_mutex);
        if (!m_current)
            m_current = m_factory();
        return m_current;
    }

    std::shared_ptr<I> set(std::shared_ptr<I> replacement)
    {
        QMutexLocker lock(&m_mutex);
        std::shared_ptr<I> previous = std::move(m_current);
        m_current = std::move(replacement);
        return previous;
    }

private:
    QMutex m_mutex;
    Factory m_factory;
    std::shared_ptr<I> m_current;
};

Slot<IKnownFolders> &knownFoldersSlot()
{
    static Slot<IKnownFolders> slot(
        [] { return std::shared_ptr<IKnownFolders>(std::make_shared<CKnownFolders>()); });
    return slot;
}

Slot<IAutoStart> &autoStartSlot()
{
    static Slot<IAutoStart> slot(
        [] { return std::shared_ptr<IAutoStart>(std::make_shared<CAutoStart>()); });
    return slot;
}

Slot<IDefaultBrowser> &defaultBrowserSlot()
{
    static Slot<IDefaultBrowser> slot(
        [] { return std::shared_ptr<IDefaultBrowser>(std::make_shared<CDefaultBrowser>()); });
    return slot;
}

Slot<IOsFacts> &osFactsSlot()
{
    static Slot<IOsFacts> slot(
        [] { return std::shared_ptr<IOsFacts>(std::make_shared<COsFacts>()); });
    return slot;
}

Slot<INetworkState> &networkStateSlot()
{
    static Slot<INetworkState> slot(
        [] { return std::shared_ptr<INetworkState>(std::make_shared<CNetworkState>()); });
    return slot;
}

Slot<IIdleTime> &idleTimeSlot()
{
    static Slot<IIdleTime> slot(
        [] { return std::shared_ptr<IIdleTime>(std::make_shared<CIdleTime>()); });
    return slot;
}

Slot<IFirewall> &firewallSlot()
{
    static Slot<IFirewall> slot(
        [] { return std::shared_ptr<IFirewall>(std::make_shared<CFirewallRecorder>()); });
    return slot;
}

} // namespace

namespace KxPlatform {

std::shared_ptr<IKnownFolders> knownFolders()
{
    return knownFoldersSlot().get();
}
std::shared_ptr<IKnownFolders> setKnownFolders(std::shared_ptr<IKnownFolders> f)
{
    return knownFoldersSlot().set(std::move(f));
}

std::shared_ptr<IAutoStart> autoStart()
{
    return autoStartSlot().get();
}
std::shared_ptr<IAutoStart> setAutoStart(std::shared_ptr<IAutoStart> a)
{
    return autoStartSlot().set(std::move(a));
}

std::shared_ptr<IDefaultBrowser> defaultBrowser()
{
    return defaultBrowserSlot().get();
}
std::shared_ptr<IDefaultBrowser> setDefaultBrowser(std::shared_ptr<IDefaultBrowser> b)
{
    return defaultBrowserSlot().set(std::move(b));
}

std::shared_ptr<IOsFacts> osFacts()
{
    return osFactsSlot().get();
}
std::shared_ptr<IOsFacts> setOsFacts(std::shared_ptr<IOsFacts> f)
{
    return osFactsSlot().set(std::move(f));
}

std::shared_ptr<INetworkState> networkState()
{
    return networkStateSlot().get();
}
std::shared_ptr<INetworkState> setNetworkState(std::shared_ptr<INetworkState> n)
{
    return networkStateSlot().set(std::move(n));
}

std::shared_ptr<IIdleTime> idleTime()
{
    return idleTimeSlot().get();
}
std::shared_ptr<IIdleTime> setIdleTime(std::shared_ptr<IIdleTime> i)
{
    return idleTimeSlot().set(std::move(i));
}

std::shared_ptr<IFirewall> firewall()
{
    return firewallSlot().get();
}
std::shared_ptr<IFirewall> setFirewall(std::shared_ptr<IFirewall> f)
{
    return firewallSlot().set(std::move(f));
}

} // namespace KxPlatform
