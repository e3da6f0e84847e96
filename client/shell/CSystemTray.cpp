/*
 * Shows the client in the notification area and turns clicks, hot keys and menu choices into
 * window switches, re-login, sign-out or program exit. The presence number and the account's
 * unread notices together decide the picture: setPresence and the notification callbacks both end
 * in updateNewMessageIcon, which weighs them. While something is unread, one timer blinks the icon
 * and another watches the pointer to show or hide the message pop-up. The window brought forward
 * is m_window, the login form at first and whatever setMainDialog names later. It and the pop-up
 * are guarded pointers, which turn null when the widget is deleted elsewhere.
 */
#include "shell/CSystemTray.h"

#include "controls/CKxMenu.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "input/NativeDialogList.h"
#include "models/IMJidType.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMConnectHandler.h"
#include "shell/CAppInstance.h"
#include "shell/FormLogin.h"
#include "shell/IMainDialog.h"
#include "shell/ShellLog.h"
#include "store/CMessageNotificationManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Shared by both timers: the picture changes every 500 ms, so a full blink takes one second, and
// the pointer is looked at twice a second.
constexpr int kFlashMs = 500;
// Hover checks with the pointer away before the pop-up hides.
constexpr int kHoverMissesToHide = 4;

QString text(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

// The result can be null, so callers test it before they ask for presence, login state or notices.
CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

} // namespace

// The old tray goes first, because its destructor still clears the application's pointer; done
// after the new one was stored, that would wipe the new entry. A null login form just removes the
// tray and gives false.
bool CAppInstance::createSystemTray(FormLogin *loginForm)
{
    delete m_systemTray;
    m_systemTray = loginForm ? new CSystemTray(loginForm) : nullptr;
    return m_systemTray != nullptr;
}

CSystemTray *CSystemTray::instance()
{
    return CAppInstance::GetInstance()->getSystemTray();
}

// The order matters: createActions makes the menu that the icon is given, and retranslateUi writes
// to the actions as well as to the icon's tool tip. Both are virtual, but called from here they
// run this class's versions, not an override in a derived class. Listening starts last, when the
// parts a notification touches exist.
CSystemTray::CSystemTray(FormLogin *loginForm)
    : m_window(loginForm)
    , m_loginForm(loginForm)
{
    m_offlineIcon = loadIcon("/trayicon/offline.png");
    m_onlineIcon = loadIcon("/trayicon/online.png");
    m_leaveIcon = loadIcon("/trayicon/leave.png");
    m_distortedIcon = loadIcon("/trayicon/distorted.png");
    m_busyIcon = loadIcon("/trayicon/busy.png");
    m_emptyIcon = loadIcon("/trayicon/empty.png");
    m_flashIcon = m_onlineIcon;
    createActions();
    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setContextMenu(m_menu);
    m_trayIcon->setIcon(m_offlineIcon);
    m_trayIcon->setVisible(true);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &CSystemTray::iconActivated);
    retranslateUi();
    CUIEventInstance::GetInstance()->addListener(this);
}

// Listening stops before anything is torn down, so no notification reaches a half-deleted tray.
// The application's pointer is cleared only if it still names this object. Menu, about box and
// pop-up are not children of the tray and need an explicit delete; the tray icon, actions and
// timers are children and go with the QObject base.
CSystemTray::~CSystemTray()
{
    CUIEventInstance::forgetListener(this);
    if (CAppInstance::GetInstance()->getSystemTray() == this)
        CAppInstance::GetInstance()->forgetSystemTray();
    delete m_aboutBox;
    delete m_menu;
    delete m_messagePopup;
}

QIcon CSystemTray::loadIcon(const char *file) const
{
    return QIcon(CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/trayicon"), QString::fromLatin1(file)));
}

// The tray starts at presence 0, so the menu first holds just show, about and quit. Update,
// sign-out and re-login are created here too, but setPresence puts them in and takes them out.
void CSystemTray::createActions()
{
    m_showAction = new QAction(this);
    connect(m_showAction, &QAction::triggered, this, &CSystemTray::showMainWindow);
    m_reLoginAction = new QAction(this);
    connect(m_reLoginAction, &QAction::triggered, this, &CSystemTray::reLogin);
    m_updateAction = new QAction(this);
    connect(m_updateAction, &QAction::triggered, this, &CSystemTray::SLOT_Update);
    m_aboutAction = new QAction(this);
    connect(m_aboutAction, &QAction::triggered, this, &CSystemTray::showAbout);
    m_logoutAction = new QAction(this);
    connect(m_logoutAction, &QAction::triggered, this, &CSystemTray::doLogout);
    m_quitAction = new QAction(this);
    connect(m_quitAction, &QAction::triggered, this, &CSystemTray::doExit);

    // Parented to the desktop: no window of the client owns it.
    m_menu = new CKxMenu(nullptr);
    m_menu->setBgImage(CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")));
    m_menu->addAction(m_showAction);
    m_menu->addAction(m_aboutAction);
    m_menu->addSeparator();
    m_menu->addAction(m_quitAction);
}

// Needs the actions and the tray icon to exist. The tool tip set here is the plain one; the user's
// name is added by updateToolTip.
void CSystemTray::retranslateUi()
{
    m_showAction->setText(text("IDS_TRAY_SHOW"));
    m_updateAction->setText(text("IDS_TRAY_UPDATE"));
    m_reLoginAction->setText(text("IDS_TRAYMENU_RELOGIN"));
    m_aboutAction->setText(text("IDS_TRAY_ABOUT"));
    m_logoutAction->setText(text("IDS_TRAY_LOGOUT"));
    m_quitAction->setText(text("IDS_TRAY_QUIT"));
    m_trayIcon->setToolTip(text("IDS_TRAY_TOOLTIP"));
}

void CSystemTray::updateToolTip(bool signedIn)
{
    QString tip = text("IDS_TRAY_TOOLTIP");
    CUserAccount *user = account();
    if (signedIn && user) {
        const QString name
            = CIMModels::GetInstance()->getDisplayNameByJID(user->getUserId(), JID_TYPE_USER);
        // Both values go into one arg call, so a "%1" or "%2" inside a display name stays text and
        // is not replaced.
        tip = QStringLiteral("%1: %2").arg(tip, name);
    }
    m_trayIcon->setToolTip(tip);
}

// The menu changes only when presence leaves or reaches 0. From 0 to 1 it becomes show, update,
// about, separator, sign-out, quit; from 1 back to 0 it becomes re-login, show, about, separator,
// quit. A change such as 1 to 5 touches just the icon. An unchanged value returns early, which
// keeps the menu and the account as they are.
void CSystemTray::setPresence(int presence)
{
    if (presence == m_presence)
        return;
    // The account must have the new value before updateNewMessageIcon runs below, because
    // hasUnread reads presence from the account and not from m_presence.
    if (CUserAccount *user = account())
        user->setUserPresenceStatus(presence);
    if (m_presence == 0) {
        m_menu->insertAction(m_quitAction, m_logoutAction);
        m_menu->insertAction(m_aboutAction, m_updateAction);
        m_menu->removeAction(m_reLoginAction);
    } else if (presence == 0) {
        m_menu->removeAction(m_logoutAction);
        m_menu->removeAction(m_updateAction);
        m_menu->insertAction(m_showAction, m_reLoginAction);
    }
    m_presence = presence;
    updateNewMessageIcon();
}

QIcon CSystemTray::statusIcon(int presence) const
{
    switch (presence) {
    case 1:
    case 3:
        return m_onlineIcon;
    case 2:
        return m_leaveIcon;
    case 4:
        return m_distortedIcon;
    case 5:
        return m_busyIcon;
    default:
        return m_offlineIcon;
    }
}

// An offline account counts as having nothing unread, even if notices are waiting, so the icon
// does not flash and a click opens the window.
bool CSystemTray::hasUnread() const
{
    CUserAccount *user = account();
    if (!user || user->getUserPresenceStatus() == 0)
        return false;
    CMessageNotificationManager *notices = user->getMessageNotificationManager();
    return notices && notices->checkNewMessageExist();
}

// Works out the whole icon state afresh, so it can be called after any change. With nothing unread
// it stops flashing and shows the presence; otherwise it picks the flashing picture from the first
// new message and starts the timers if they are not running.
void CSystemTray::updateNewMessageIcon()
{
    if (!hasUnread()) {
        m_flashSource.clear();
        // setFlashing(false) leaves the flashing picture on the icon, so the status icon has to be
        // set after it.
        setFlashing(false);
        m_trayIcon->setIcon(statusIcon(m_presence));
        return;
    }
    // No null test is needed here: hasUnread has just found both the account and its notice
    // manager.
    CMessageNotificationManager *notices = account()->getMessageNotificationManager();
    std::unique_ptr<CMessageNotificationItem> first(notices->getFirstNewMessage(-1, true, false));
    QString picture;
    if (first && first->m_nJIDType == JID_TYPE_USER) {
        if (CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel()) {
            std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(first->m_strJID, false));
            if (card && QFileInfo::exists(card->photo()))
                picture = card->photo();
        }
        if (picture.isEmpty())
            picture = CAppInstance::GetInstance()->getSkinPath(QStringLiteral(":/Contacts"),
                QStringLiteral("/contacts/default_headphoto_online_1.png"));
    }
    // Teams, discussions and portal services flash the online icon until their pictures are
    // at hand here.
    if (picture.isEmpty())
        m_flashIcon = m_onlineIcon;
    else if (picture != m_flashSource)
        m_flashIcon = QIcon(picture);
    // Remembering the path spares loading the same picture again for the next message from the
    // same sender. The path is cleared when nothing is unread, so a later message loads its
    // picture anew.
    m_flashSource = picture;
    // Timers that already run are left alone. Starting them again on each message would reset the
    // phase and delay the next blink.
    if (!isFlashing())
        setFlashing(true);
}

// Flashing is on exactly while m_flashTimer exists, which is what isFlashing tests; so both timers
// are deleted and nulled when it ends, not merely stopped.
void CSystemTray::setFlashing(bool on)
{
    if (on) {
        m_flashPhase = 0;
        delete m_flashTimer;
        delete m_hoverTimer;
        m_flashTimer = new QTimer(this);
        m_hoverTimer = new QTimer(this);
        connect(m_flashTimer, &QTimer::timeout, this, &CSystemTray::FlashIcon);
        connect(m_hoverTimer, &QTimer::timeout, this, &CSystemTray::checkMouseEnter);
        m_flashTimer->start(kFlashMs);
        m_hoverTimer->start(kFlashMs);
        return;
    }
    delete m_flashTimer;
    m_flashTimer = nullptr;
    delete m_hoverTimer;
    m_hoverTimer = nullptr;
    m_flashPhase = 1;
    m_trayIcon->setIcon(m_flashIcon);
}

// Phase 0 means the picture is showing and the empty icon comes next. Since setFlashing(true) sets
// phase 0, the first tick after 500 ms blanks the icon and the second brings the picture back.
void CSystemTray::FlashIcon()
{
    if (m_flashPhase == 0) {
        m_trayIcon->setIcon(m_emptyIcon);
        m_flashPhase = 1;
    } else {
        m_trayIcon->setIcon(m_flashIcon);
        m_flashPhase = 0;
    }
}

// Runs on the hover timer, thus only while the icon flashes. The pop-up is created on the first
// tick with a signed-in account, before the pointer is tested, and is kept for later ticks.
// Creating, placing and refreshing it go through hooks that may be unset, so each one is tested
// before its call.
void CSystemTray::checkMouseEnter()
{
    const KxShell::TrayPopupHooks &hooks = KxShell::trayPopupHooks();
    if (!m_messagePopup && hooks.create) {
        CUserAccount *user = account();
        if (user && user->getLogin())
            m_messagePopup = hooks.create();
    }
    if (!m_messagePopup)
        return;
    const QRect popup = m_messagePopup->frameGeometry();
    const QRect icon = getTrayGeometry();
    // The way from the icon to the pop-up, so crossing it does not count as leaving.
    QRect bridge = icon;
    if (!icon.isEmpty()) {
        // The icon's rectangle is stretched towards the pop-up, away from the taskbar. With the
        // bar at the bottom, an icon top of 1050 and a pop-up top of 700 give a strip as wide as
        // the icon that begins at 700.
        switch (KxPlatform::windowFacility()->taskbarPlace().edge) {
        case TaskbarPlace::Left:
            bridge.setRight(std::max(icon.right(), popup.right()));
            break;
        case TaskbarPlace::Top:
            bridge.setBottom(std::max(icon.bottom(), popup.bottom()));
            break;
        case TaskbarPlace::Right:
            bridge.setLeft(std::min(icon.left(), popup.left()));
            break;
        case TaskbarPlace::Bottom:
            bridge.setTop(std::min(icon.top(), popup.top()));
            break;
        }
    }
    const QPoint pointer = QCursor::pos();
    if (icon.contains(pointer)) {
        m_hoverMisses = 0;
        if (!m_messagePopup->isVisible() && hooks.showNearTray)
            hooks.showNearTray(m_messagePopup, icon, bridge);
        return;
    }
    if (popup.contains(pointer) || bridge.contains(pointer)) {
        m_hoverMisses = 0;
        return;
    }
    // A single miss does not hide the pop-up. Four misses in a row, at one check per 500 ms, do so
    // about two seconds after the pointer left; coming back in between starts the count again.
    if (++m_hoverMisses >= kHoverMissesToHide) {
        m_hoverMisses = 0;
        m_messagePopup->hide();
    }
}

void CSystemTray::hidePopup()
{
    if (m_messagePopup)
        m_messagePopup->hide();
}

void CSystemTray::OnMessageNotificationAdded(const CMessageNotificationItem *, const QString &)
{
    updateNewMessageIcon();
    const KxShell::TrayPopupHooks &hooks = KxShell::trayPopupHooks();
    if (m_messagePopup && m_messagePopup->isVisible() && hooks.refresh)
        hooks.refresh(m_messagePopup);
}

void CSystemTray::OnMessageNotificationRemoved(const QString &)
{
    updateNewMessageIcon();
}

void CSystemTray::OnMessageNotificationRead(const QString &)
{
    updateNewMessageIcon();
}

void CSystemTray::OnNotificationListChanged(bool, bool)
{
    updateNewMessageIcon();
}

// Reacts to a plain click only; the context menu is opened by the icon itself. Unread messages
// come first: the signal asks its receivers to open the first one, and the window is brought up
// only when there is none.
void CSystemTray::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger)
        return;
    if (hasUnread()) {
        emit firstNewMessageRead();
        hidePopup();
        return;
    }
    showMainWindow();
}

// With toggle set, the key hides the main dialog, but only if it is both the tray's current window
// and the active one. A dialog covered by another window is brought forward instead.
void CSystemTray::activateFromHotKey(bool toggle)
{
    if (hasUnread()) {
        emit firstNewMessageRead();
        return;
    }
    QWidget *mainDialog = m_loginForm ? m_loginForm->mainDialogWidget() : nullptr;
    if (toggle && mainDialog && m_window == mainDialog && mainDialog->isActiveWindow()) {
        mainDialog->hide();
        return;
    }
    showMainWindow();
}

void CSystemTray::showMainWindow()
{
    CAppInstance::GetInstance()->updateLastActiveTime();
    if (!m_window)
        return;
    IMainDialog *main = m_loginForm ? m_loginForm->mainDialog() : nullptr;
    // The main dialog is shown through its own method; the login form, or another window set here,
    // is simply restored. Raising and activating follow in both cases.
    if (main && main->widget() == m_window)
        main->ShowMainDialog();
    else
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

void CSystemTray::showAbout()
{
    // Only one about box exists at a time. The guarded pointer is null if the box has already
    // deleted itself, and deleting null does nothing.
    delete m_aboutBox;
    const bool isMain = m_loginForm && m_window && m_window == m_loginForm->mainDialogWidget();
    const QString body
        = QStringLiteral("<b>%1</b> <p>Version %2<p>Build %3 %4")
              .arg(text("IDS_TRAY_TOOLTIP"), CAppInstance::GetInstance()->getVersion(),
                  QStringLiteral(__DATE__), QStringLiteral(__TIME__));
    m_aboutBox = new CKxMessageBoxEx(text("IDS_TRAY_ABOUT"), body, isMain ? nullptr : m_window, 1,
        0, KxClient::scaled(344), KxClient::scaled(178), true);
    m_aboutBox->raise();
    m_aboutBox->ShowBox();
    m_aboutBox->activateWindow();
}

void CSystemTray::SLOT_Update()
{
    CAppInstance::GetInstance()->startUpdater(false, true, false);
}

void CSystemTray::reLogin()
{
    CIMBussHandlers::GetInstance()->GetConnectHandler()->forceReConnect();
}

void CSystemTray::doLogout()
{
    CIMBussHandlers::GetInstance()->GetConnectHandler()->LogOut();
}

// The login form is shown before the main dialog is closed, and m_window is switched last. If the
// form is already the current window, just the pop-up is hidden.
void CSystemTray::returnToLoginForm()
{
    hidePopup();
    if (m_loginForm && m_window != m_loginForm) {
        m_loginForm->showLoginForm(true);
        m_loginForm->closeMainDialog();
    }
    m_window = m_loginForm;
}

QRect CSystemTray::getTrayGeometry() const
{
    return m_trayIcon->geometry();
}

// The exit shared by the quit action and the login dialog's close button. The account's data is
// saved first, while the user still counts as signed in. quit() only tells the event loop to end,
// so this function returns normally and the objects are destroyed later.
void CSystemTray::doExit()
{
    qCInfo(lcKxShell, "the client ends");
    CUserAccount *user = account();
    if (user && user->getLogin())
        user->saveDB();
    m_trayIcon->hide();
    closeNativeDialogWindows();
    QCoreApplication::quit();
}
