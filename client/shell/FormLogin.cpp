/*
 * Carries the client from the login through the signed-in session and back. Login results and
 * disconnects arrive at HandleEvent, which hands them to onLoginSucceeded or onLoggedOut: the
 * first makes or refreshes the main window and hides the login form, the second decides whether
 * the session is kept for a reconnection or ended. Both work on m_mainDialog and m_signedIn, and
 * being signed in without a main window is a valid state with its own branch. Window messages from
 * other programs and desktop hot keys come in through separate handlers.
 */
#include "shell/FormLogin.h"

#include "directory/org/CIMOrgHandler.h"
#include "foundation/CDialogManager.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "input/NativeDialogList.h"
#include "messageview/CKXCalendar.h"
#include "models/hub/CIMModels.h"
#include "platform/CGlobalHotKeys.h"
#include "platform/CSessionLockWatcher.h"
#include "platform/IWindowMessages.h"
#include "platform/KxPlatform.h"
#include "runtime/CSettingItem.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "runtime/CUtil.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMConnectHandler.h"
#include "session/command/CIMDisconnectEvent.h"
#include "session/command/CIMLoginResultEvent.h"
#include "session/user/UserEvents.h"
#include "shell/CAppInstance.h"
#include "shell/CFlashWidget.h"
#include "shell/CSsoTokenClient.h"
#include "shell/CSystemTray.h"
#include "shell/CTransparentDialog.h"
#include "shell/IMainDialog.h"
#include "shell/ShellLog.h"
#include "store/CAccountManager.h"
#include "store/CUserAccount.h"

#include <QKeySequence>
#include <QTimer>

FormLogin *FormLogin::s_instance = nullptr;

namespace {

constexpr int kMainDialogDeleteMs = 100;
// The open-a-chat copy data.
constexpr quint64 kOpenChatData = 1;

QString text(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

} // namespace

FormLogin::FormLogin(QWidget *parent)
    : CKxStickyDialog(0, parent, KxClient::scaled(438), KxClient::scaled(338),
        CAppInstance::GetInstance()->getSkinPath(
            QStringLiteral(":/Login"), QStringLiteral("/login/bg.png")))
{
    s_instance = this;
    CAppInstance::GetInstance()->setLoginForm(this);
    if (CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings())
        SetHideOnClose(settings->isMinimizeWhenClose());
    SetShowTitle(false);
    setWindowTitle(windowTitleText());

    m_middlePanel = new CFlashWidget(this, QString());
    // The form has the panel as its companion and the panel has the login dialog, so the three
    // make one chain with the login dialog at its end.
    m_pCompanion = m_middlePanel;
    m_loginDialog = new CTransparentDialog(m_middlePanel);
    m_middlePanel->setCompanion(m_loginDialog);

    CAppInstance::GetInstance()->createSystemTray(this);

    m_checkUpdateTimer = new QTimer(this);
    connect(m_checkUpdateTimer, &QTimer::timeout, this, &FormLogin::slot_checkNewVersion);
    m_checkUpdateTimer->start(kCheckUpdateIntervalMs);

    if (std::shared_ptr<IWindowMessages> messages = KxPlatform::windowMessages()) {
        m_endpoint = messages->openEndpoint(windowTitleText(),
            [this](const WindowMessage &message) { return handleWindowMessage(message); });
        // A window id of 0 counts as no endpoint: the updater is then given no window to write to,
        // and the form runs on without it.
        if (!m_endpoint || m_endpoint->windowId() == 0)
            qCWarning(lcKxShell, "the login form cannot be reached by other programs");
        else
            CAppInstance::GetInstance()->setUpdaterWindowId(m_endpoint->windowId());
    }

    // Made before the settings are read, because registerOpenLogHotKey uses it at once.
    m_hotKeys = new CGlobalHotKeys(this);
    connect(m_hotKeys, &CGlobalHotKeys::hotKeyPressed, this, &FormLogin::onHotKey);
    if (CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings()) {
        if (settings->isOpenLogHotKey())
            registerOpenLogHotKey();
    }

    // Subscribed last, so the first event already finds the login dialog, the tray and the hot
    // keys in place.
    subscribeEvent(IMEVENT_LOGIN_RESULT);
    subscribeEvent(IMEVENT_DISCONNECT);
    subscribeEvent(IMEVENT_USER_PORTRAIT_UPLOADED);
    subscribeEvent(IMEVENT_USER_MAM_LOGIN);
}

FormLogin::~FormLogin()
{
    // The program ends signed in: what sign-out releases goes first, while the core runs.
    CAppInstance::releaseAtSignOut();
    delete m_lockWatcher;
    m_lockWatcher = nullptr;
    if (m_captureHotKeyId)
        m_hotKeys->unregisterHotKey(m_captureHotKeyId);
    if (m_openDialogHotKeyId)
        m_hotKeys->unregisterHotKey(m_openDialogHotKeyId);
    // The endpoint's handler holds this form and reads m_mainDialog, so it goes before the main
    // window is deleted.
    m_endpoint.reset();
    // A deletion still waiting is carried out now. It leaves m_mainDialog null, and the delete
    // that follows then does nothing.
    if (m_deleteTimer)
        slot_TimerDeleteMainDialog();
    delete m_mainDialog;
    m_mainDialog = nullptr;
    // The shared pop-ups go with the form.
    CKXCalendar::Release();
    CAppInstance::GetInstance()->createSystemTray(nullptr);
    CAppInstance::GetInstance()->setLoginForm(nullptr);
    // The constructor overwrites s_instance, so it belongs to the newest form; an older form that
    // ends later must not clear it.
    if (s_instance == this)
        s_instance = nullptr;
}

FormLogin *FormLogin::instance()
{
    return s_instance;
}

quint32 FormLogin::windowId() const
{
    return m_endpoint ? m_endpoint->windowId() : 0;
}

QWidget *FormLogin::mainDialogWidget() const
{
    return m_mainDialog ? m_mainDialog->widget() : nullptr;
}

void FormLogin::HandleEvent(CIMEvent *event)
{
    if (auto *result = dynamic_cast<CIMLoginResultEvent *>(event)) {
        if (result->getErrorCode() == LOGIN_RESULT_SUCCESS) {
            onLoginSucceeded(result->getIsReconnecting());
            // Once in the life of the form: later logins and reconnections skip this. The user
            // name is handed over first, so that it is known when the updater starts.
            if (!m_updaterStarted) {
                if (m_loginDialog)
                    CAppInstance::GetInstance()->setUserName(m_loginDialog->loginAccount());
                CAppInstance::GetInstance()->startUpdater(true, false, false);
                m_updaterStarted = true;
            }
            return;
        }
        if (CSystemTray *tray = CSystemTray::instance())
            tray->updateToolTip(false);
        QString message;
        switch (result->getErrorCode()) {
        // One code, two texts: with an internet connection the host is named as the cause, without
        // one the network. A code that has no case of its own shows the message the result
        // carries, and an empty message shows nothing.
        case LOGIN_RESULT_UNREACHABLE:
            message = CUtil::isInternetConnected() ? text("IDS_MEMBER_LOGIN_FAILED_HOST")
                                                   : text("IDS_MEMBER_LOGIN_FAILED_NETWORK");
            break;
        case LOGIN_RESULT_REFUSED:
            message = text("IDS_MEMBER_LOGIN_FAILED_ACCOUNT");
            break;
        default:
            message = QString::fromStdString(result->getErrorMsg());
            break;
        }
        qCInfo(lcKxShell) << "the login failed with code" << result->getErrorCode();
        if (m_loginDialog) {
            m_loginDialog->setLoggingIn(false);
            m_loginDialog->setAnimationRunning(false);
            if (!message.isEmpty())
                m_loginDialog->showMessage(message, CTransparentDialog::LoginFailedMessage);
            // Fills in the saved login with automatic login not allowed. Otherwise a saved login
            // that is refused would start itself again after each failure.
            m_loginDialog->loadLastAccount(false);
        }
        // A failed login also takes the way of a sign-out. On a first attempt there is no main
        // window and m_signedIn is false, so no window opens or closes here. A failed reconnection
        // passes true and keeps the main window.
        onLoggedOut(EVENT_DISCONNECT_LOGOUT, result->getIsReconnecting());
        return;
    }
    if (auto *lost = dynamic_cast<CIMDisconnectEvent *>(event)) {
        onLoggedOut(lost->getDisconnectType(), lost->getIsReconnecting());
        return;
    }
    if (auto *photo = dynamic_cast<CIMUserPortraitUploadedEvent *>(event)) {
        if (photo->getErrorCode() == 0 && !photo->getPortraiPath().isEmpty() && m_loginDialog)
            m_loginDialog->setHeadPhoto(photo->getPortraiPath());
    }
}

void FormLogin::onLoginSucceeded(bool reconnecting)
{
    CUserAccount *user = account();
    CSystemTray *tray = CSystemTray::instance();
    if (m_loginDialog) {
        m_loginDialog->setAnimationRunning(false);
        const bool remember = m_loginDialog->isRememberPassword();
        const bool autoLogin = m_loginDialog->isAutoLogin();
        CAccountManager *accounts = CIMModels::GetInstance()->getAccountManager();
        // A login the core made by itself (a reconnection) has no typed account to save.
        if (accounts && !m_loginDialog->loginAccount().isEmpty()
            && !accounts->addLoginAccount(m_loginDialog->loginAccount(),
                m_loginDialog->loginPassword(), remember, autoLogin, 1,
                user ? user->getUserId() : QString()))
            qCWarning(lcKxShell) << "the login of" << m_loginDialog->loginAccount()
                                 << "was not saved";
    }
    // Set whether or not a main window can be made: without a factory this flag alone tells
    // onLoggedOut that there is a session to end.
    m_signedIn = true;
    if (tray && user)
        tray->setPresence(user->getUserPresenceStatus());
    registerUserHotKeys();
    if (m_loginDialog)
        m_loginDialog->dialogManager()->closeAllDialogs();

    // A main window still waiting out its deletion goes now: the new login gets a new one.
    if (m_deleteTimer)
        slot_TimerDeleteMainDialog();
    if (!m_mainDialog) {
        if (const KxShell::MainDialogFactory &factory = KxShell::mainDialogFactory())
            m_mainDialog = factory(parentWidget());
    } else {
        m_mainDialog->updateMyHeadPhoto();
    }
    // A reconnection leaves the main window as the user has it. Only a new login fills it with the
    // user's data and brings it up, even when the window itself is an older one.
    if (m_mainDialog && !reconnecting) {
        m_mainDialog->initUserInfo();
        m_mainDialog->ShowMainDialog();
    }
    if (m_mainDialog && tray)
        tray->setMainDialog(m_mainDialog->widget());
    showLoginForm(false);
    if (tray)
        tray->updateToolTip(true);
    // The lock and unlock of the desktop session, for this log-on only.
    if (!m_lockWatcher) {
        m_lockWatcher = new CSessionLockWatcher(this);
        connect(
            m_lockWatcher, &CSessionLockWatcher::lockChanged, this, &FormLogin::onSessionLocked);
    }
}

void FormLogin::onLoggedOut(int reason, bool reconnecting)
{
    CSystemTray *tray = CSystemTray::instance();
    if (tray)
        tray->updateToolTip(false);
    if (m_loginDialog) {
        m_loginDialog->setAnimationRunning(false);
        m_loginDialog->setLoggingIn(false);
    }
    // A lost connection, or any reason while reconnecting, keeps the session: the presence drops
    // to 0 but the windows stay. EVENT_DISCONNECT_KICKED with reconnecting false gives keep =
    // false, so the native dialogs close and the login form comes back.
    const bool keep = reason == EVENT_DISCONNECT_LOST || reconnecting;
    if (m_mainDialog) {
        CIMOrgHandler::setDestroy(true);
        if (CUserAccount *user = account())
            user->setUserPresenceStatus(0);
        if (tray)
            tray->setPresence(0);
        m_mainDialog->updateMyHeadPhoto();
        if (!keep) {
            closeNativeDialogWindows();
            if (tray)
                tray->returnToLoginForm();
        }
    } else if (m_signedIn) {
        // Without a main window the signed-in client is the hidden login form and the tray.
        if (tray)
            tray->setPresence(0);
        if (!keep) {
            closeNativeDialogWindows();
            showLoginForm(true);
        }
    }
    // A kept session leaves m_signedIn set. A sign-out that follows a lost connection therefore
    // still enters the branch for a client without a main window.
    if (!keep) {
        CAppInstance::releaseAtSignOut();
        m_signedIn = false;
    }
    if (reason == EVENT_DISCONNECT_KICKED && m_loginDialog)
        m_loginDialog->showMessage(text("IDS_MEMBER_KICKED"), CTransparentDialog::InputMessage);
    // A user who signs in later in this process never gets the tokens of this one.
    if (CSsoTokenClient *tokens = CAppInstance::GetInstance()->getSsoTokenClient())
        tokens->clearToken();
}

void FormLogin::showLoginMessage(const QString &message, int kind)
{
    if (m_loginDialog)
        m_loginDialog->showMessage(message, kind);
}

void FormLogin::showLoginForm(bool show)
{
    if (show) {
        showNormal();
        raise();
        activateWindow();
        return;
    }
    // Hiding also ends the busy view, so that the form shows its input fields when it next comes
    // up.
    hide();
    if (m_loginDialog)
        m_loginDialog->setLoggingIn(false);
}

// Closes the main window now and deletes it 100 ms later, which lets calls still running on it
// return first. Until then m_mainDialog stays set, so check m_deleteTimer to tell a closing window
// from a live one. A second call within that time starts the 100 ms anew.
void FormLogin::closeMainDialog()
{
    if (!m_mainDialog)
        return;
    m_mainDialog->deleteDialogManager();
    m_mainDialog->widget()->close();
    if (!m_deleteTimer) {
        m_deleteTimer = new QTimer(this);
        m_deleteTimer->setSingleShot(true);
        connect(m_deleteTimer, &QTimer::timeout, this, &FormLogin::slot_TimerDeleteMainDialog);
    }
    m_deleteTimer->start(kMainDialogDeleteMs);
}

// Reached from the timer, from a new login and from the destructor; the last two cut the wait
// short.
void FormLogin::slot_TimerDeleteMainDialog()
{
    if (m_deleteTimer) {
        m_deleteTimer->stop();
        // deleteLater and not delete, because the timer may be the sender of the very call that is
        // running.
        m_deleteTimer->deleteLater();
        m_deleteTimer = nullptr;
    }
    IMainDialog *old = m_mainDialog;
    // Cleared before the delete, so that whatever the window's destructor calls back into finds no
    // main window instead of a half-destroyed one.
    m_mainDialog = nullptr;
    delete old;
}

void FormLogin::slot_checkNewVersion()
{
    CUserAccount *user = account();
    // The timer runs from the form's start, on the login screen too; the updater is asked only
    // while the account is logged in.
    if (user && user->getLogin())
        CAppInstance::GetInstance()->startUpdater(false, false, true);
}

// Returns 1 for a message it acted on and 0 for one it does not know or cannot serve now, such as
// a chat request without a main window.
qint64 FormLogin::handleWindowMessage(const WindowMessage &message)
{
    if (message.kind == WindowMessage::CopyData) {
        if (message.wParam != kOpenChatData || !m_mainDialog || message.data.size() <= 1)
            return 0;
        // The data is UTF-16 text, two bytes a unit, and need not end in a null. An odd last byte
        // is dropped: 7 bytes give 3 units. The id ends at the first null, if there is one.
        const int units = message.data.size() / 2;
        QString id = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(message.data.constData()), units);
        const int end = id.indexOf(QChar(0));
        if (end >= 0)
            id.truncate(end);
        if (!id.isEmpty())
            m_mainDialog->openChat(id);
        return 1;
    }
    if (message.name == QLatin1String("notify_app_quit")) {
        qCInfo(lcKxShell, "the updater asks the client to end");
        CAppInstance::GetInstance()->forgetUpdaterProcess();
        if (CSystemTray *tray = CSystemTray::instance())
            tray->doExit();
        return 1;
    }
    if (message.name == QLatin1String("notify_check_update")) {
        CUserAccount *user = account();
        CUserSettings *settings = user ? user->getUserSettings() : nullptr;
        if (!settings)
            return 0;
        settings->setCheckUpdateOnStartup(message.lParam != 0);
        if (!settings->saveSettings())
            qCWarning(lcKxShell, "the update-check setting was not saved");
        // Answers 1 even when saving failed: the new value is already set in the settings object,
        // and the failure is only logged.
        return 1;
    }
    return 0;
}

// Turns a shortcut's text into the modifiers and key code that registerHotKey takes. Text that
// gives no key returns false and leaves both outputs untouched, so callers must test the result
// first.
bool FormLogin::convertHotKey(const QString &text, int *modifiers, int *keyCode)
{
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::NativeText);
    // Only the first combination of a sequence counts: "Ctrl+K, Ctrl+C" is taken as Ctrl+K.
    const int combination = sequence.isEmpty() ? 0 : sequence[0];
    if (combination == 0)
        return false;
    // Qt packs modifiers and key into one number. Ctrl+Shift+A is 0x06000041: the mask takes out
    // 0x06000000, Control and Shift, and leaves the key 0x41.
    const int qtModifiers = combination & 0x1E000000;
    int key = combination & ~0x1E000000;
    // Qt's F1 to F30 become the desktop's key codes from 0x70.
    if (key > 0x100002F && key <= 0x100004D)
        key = 0x70 + (key - Qt::Key_F1);
    int mods = 0;
    if (qtModifiers & Qt::ControlModifier)
        mods |= CGlobalHotKeys::ModControl;
    if (qtModifiers & Qt::AltModifier)
        mods |= CGlobalHotKeys::ModAlt;
    if (qtModifiers & Qt::ShiftModifier)
        mods |= CGlobalHotKeys::ModShift;
    *modifiers = mods;
    *keyCode = key;
    return true;
}

void FormLogin::registerOpenLogHotKey()
{
    CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings();
    int modifiers = 0;
    int key = 0;
    // Returns before the old key is released, so a shortcut that cannot be read leaves an earlier
    // registration in force.
    if (!settings || !convertHotKey(settings->getOpenLogHotKey(), &modifiers, &key))
        return;
    if (m_openLogHotKeyId)
        m_hotKeys->unregisterHotKey(m_openLogHotKeyId);
    m_openLogHotKeyId
        = int(IWindowMessages::registerMessage(QStringLiteral("RivodAvuvezizuZidOviDuviDiz")));
    if (!m_hotKeys->registerHotKey(m_openLogHotKeyId, modifiers, key))
        qCInfo(lcKxShell) << "the open-log hot key" << settings->getOpenLogHotKey() << "is taken";
}

bool FormLogin::registerCaptureHotKey(int modifiers, int keyCode)
{
    // The old registration goes first, so a shortcut changed between two logins replaces the
    // former one.
    if (m_captureHotKeyId)
        m_hotKeys->unregisterHotKey(m_captureHotKeyId);
    m_captureHotKeyId
        = int(IWindowMessages::registerMessage(QStringLiteral("ZuvidOdivurevaZuvAruDeduvod")));
    return m_hotKeys->registerHotKey(m_captureHotKeyId, modifiers, keyCode);
}

bool FormLogin::registerOpenDialogHotKey(int modifiers, int keyCode)
{
    if (m_openDialogHotKeyId)
        m_hotKeys->unregisterHotKey(m_openDialogHotKeyId);
    m_openDialogHotKeyId
        = int(IWindowMessages::registerMessage(QStringLiteral("VeklaConnectorHotKeyOpenDialog")));
    return m_hotKeys->registerHotKey(m_openDialogHotKeyId, modifiers, keyCode);
}

// Runs at each successful login, reconnections included, since the shortcuts belong to the user's
// settings. A key that is taken is logged and does not stop the login or the other shortcut.
void FormLogin::registerUserHotKeys()
{
    CUserAccount *user = account();
    CUserSettings *settings = user ? user->getUserSettings() : nullptr;
    if (!settings)
        return;
    int modifiers = 0;
    int key = 0;
    if (CSettingItem *open = settings->getShortcutItem(SHORTCUT_OPENSESSION)) {
        if (convertHotKey(open->getValue(), &modifiers, &key)
            && !registerOpenDialogHotKey(modifiers, key))
            qCInfo(lcKxShell) << "the hot key" << open->getValue() << "is taken";
    }
    if (CSettingItem *capture = settings->getShortcutItem(SHORTCUT_SCREENCAPTURE)) {
        if (convertHotKey(capture->getValue(), &modifiers, &key)
            && !registerCaptureHotKey(modifiers, key))
            qCInfo(lcKxShell) << "the hot key" << capture->getValue() << "is taken";
    }
}

void FormLogin::onHotKey(int id)
{
    // An id member of 0 means that nothing was registered; without this test an id of 0 would
    // match the first such member.
    if (id == 0)
        return;
    if (id == m_openDialogHotKeyId) {
        if (CSystemTray *tray = CSystemTray::instance())
            tray->activateFromHotKey(true);
    } else if (id == m_openLogHotKeyId) {
        // A toggle: each press turns the log on or off.
        CIMBussHandlers::SetLogOpen(!CIMBussHandlers::GetLogOpen());
    } else if (id == m_captureHotKeyId) {
        // The screen capture answers it once its window exists; nothing without a main window.
        if (m_screenCapturing || !m_mainDialog)
            return;
        qCInfo(lcKxShell, "the screen-capture hot key waits for the capture window");
    }
}

void FormLogin::onSessionLocked(bool locked)
{
    // Before a connect handler exists the change is dropped, not stored for later.
    if (CIMConnectHandler *connect = CIMBussHandlers::GetInstance()->GetConnectHandler())
        connect->OnSystemLocked(locked);
}
