#pragma once

#include "platform/IAutoStart.h"
#include "platform/IDefaultBrowser.h"
#include "platform/IFileDialogs.h"
#include "platform/IFirewall.h"
#include "platform/IIdleTime.h"
#include "platform/IKnownFolders.h"
#include "platform/IMessageBox.h"
#include "platform/INetworkState.h"
#include "platform/IOsFacts.h"
#include "platform/IShellOpen.h"
#include "platform/IWindowFacility.h"
#include "platform/IWindowMessages.h"
#include "platform/KxPlatformGlobal.h"

#include <memory>

// The process-wide platform facilities. Each accessor creates the Linux implementation on first
// use; a setter installs another one (a fake in tests) and returns the one it replaces, and
// nullptr puts the Linux implementation back. The accessors may be called from any thread; a
// caller keeps the returned pointer for the duration of its call only.
namespace KxPlatform {

KXPLATFORM_EXPORT std::shared_ptr<IKnownFolders> knownFolders();
KXPLATFORM_EXPORT std::shared_ptr<IKnownFolders> setKnownFolders(std::shared_ptr<IKnownFolders> f);

KXPLATFORM_EXPORT std::shared_ptr<IAutoStart> autoStart();
KXPLATFORM_EXPORT std::shared_ptr<IAutoStart> setAutoStart(std::shared_ptr<IAutoStart> a);

KXPLATFORM_EXPORT std::shared_ptr<IDefaultBrowser> defaultBrowser();
KXPLATFORM_EXPORT std::shared_ptr<IDefaultBrowser> setDefaultBrowser(
    std::shared_ptr<IDefaultBrowser> b);

KXPLATFORM_EXPORT std::shared_ptr<IShellOpen> shellOpen();
KXPLATFORM_EXPORT std::shared_ptr<IShellOpen> setShellOpen(std::shared_ptr<IShellOpen> s);

// The dialogs run on the GUI thread only.
KXPLATFORM_EXPORT std::shared_ptr<IFileDialogs> fileDialogs();
KXPLATFORM_EXPORT std::shared_ptr<IFileDialogs> setFileDialogs(std::shared_ptr<IFileDialogs> d);

KXPLATFORM_EXPORT std::shared_ptr<IOsFacts> osFacts();
KXPLATFORM_EXPORT std::shared_ptr<IOsFacts> setOsFacts(std::shared_ptr<IOsFacts> f);

KXPLATFORM_EXPORT std::shared_ptr<INetworkState> networkState();
KXPLATFORM_EXPORT std::shared_ptr<INetworkState> setNetworkState(std::shared_ptr<INetworkState> n);

// Off X11 the Linux idle time watches the application's input; until an application object
// exists it reports 0 (not idle).
KXPLATFORM_EXPORT std::shared_ptr<IIdleTime> idleTime();
KXPLATFORM_EXPORT std::shared_ptr<IIdleTime> setIdleTime(std::shared_ptr<IIdleTime> i);

KXPLATFORM_EXPORT std::shared_ptr<IFirewall> firewall();
KXPLATFORM_EXPORT std::shared_ptr<IFirewall> setFirewall(std::shared_ptr<IFirewall> f);

// Called on the GUI thread only, like the windows it acts on.
KXPLATFORM_EXPORT std::shared_ptr<IWindowFacility> windowFacility();
KXPLATFORM_EXPORT std::shared_ptr<IWindowFacility> setWindowFacility(
    std::shared_ptr<IWindowFacility> w);

// Window messages between the programs of the user (any thread; a window's messages arrive on
// the thread that opened it).
KXPLATFORM_EXPORT std::shared_ptr<IWindowMessages> windowMessages();
KXPLATFORM_EXPORT std::shared_ptr<IWindowMessages> setWindowMessages(
    std::shared_ptr<IWindowMessages> w);

// The system's message box (GUI thread).
KXPLATFORM_EXPORT std::shared_ptr<IMessageBox> messageBox();
KXPLATFORM_EXPORT std::shared_ptr<IMessageBox> setMessageBox(std::shared_ptr<IMessageBox> m);

// Installs a facility for the lifetime of a scope and puts the previous one back after it.
template <class I> class ScopedOverride
{
public:
    using Setter = std::shared_ptr<I> (*)(std::shared_ptr<I>);
    ScopedOverride(Setter setter, std::shared_ptr<I> replacement)
        : m_setter(setter)
        , m_previous(setter(std::move(replacement)))
    {
    }
    ~ScopedOverride() { m_setter(std::move(m_previous)); }
    ScopedOverride(const ScopedOverride &) = delete;
    ScopedOverride &operator=(const ScopedOverride &) = delete;

private:
    Setter m_setter;
    std::shared_ptr<I> m_previous;
};

} // namespace KxPlatform
