#pragma once

#include "foundation/CKxStickyDialog.h"
#include "runtime/CIMEventHandler.h"
#include "shell/CTransparentDialog.h"

#include <QPointer>

#include <memory>

class CFlashWidget;
class CGlobalHotKeys;
class CSessionLockWatcher;
class IMainDialog;
class IWindowEndpoint;
class QTimer;
struct WindowMessage;

// The client's long-lived top-level window: the login background under the login dialog, the
// owner of the main window, the turn of the core's login and disconnect events into "signed
// out" (the login form shown) and "signed in" (the main window shown), and the window other
// programs and the updater send their messages to ("VelkaConnect_login_form"). GUI thread.
class FormLogin : public CKxStickyDialog, public CIMEventHandler
{
    Q_OBJECT
public:
    static constexpr int kCheckUpdateIntervalMs = 3600000;

    explicit FormLogin(QWidget *parent);
    ~FormLogin() override;

    // The application's login form, null before it is made and after it is gone.
    static FormLogin *instance();
    static QString windowTitleText() { return QStringLiteral("VelkaConnect_login_form"); }

    void HandleEvent(CIMEvent *event) override;

    void showLoginMessage(const QString &text, int kind);
    void showLoginForm(bool show);
    void closeMainDialog();
    void setScreenCapturing(bool capturing) { m_screenCapturing = capturing; }

    // A key text of the settings ("Ctrl+Alt+P") as the desktop's hot key: the modifiers
    // (Control 2, Alt 1, Shift 4; Meta dropped) and the key code (F1 to F30 as 0x70 up, any
    // other key as Qt gives it). False for an empty text.
    static bool convertHotKey(const QString &text, int *modifiers, int *keyCode);

    void registerOpenLogHotKey();
    bool registerCaptureHotKey(int modifiers, int keyCode);
    bool registerOpenDialogHotKey(int modifiers, int keyCode);
    void registerUserHotKeys();
    int captureHotKeyId() const { return m_captureHotKeyId; }
    int openDialogHotKeyId() const { return m_openDialogHotKeyId; }
    int openLogHotKeyId() const { return m_openLogHotKeyId; }
    // A registered hot key was pressed.
    void onHotKey(int id);
    // The desktop session was locked or unlocked.
    void onSessionLocked(bool locked);
    CSessionLockWatcher *lockWatcher() const { return m_lockWatcher; }

    // What other programs send to this window; returns the answer of a sent message.
    qint64 handleWindowMessage(const WindowMessage &message);
    // The id other programs reach this window by; 0 when it has none.
    quint32 windowId() const;

    CTransparentDialog *loginDialog() const { return m_loginDialog; }
    CFlashWidget *middlePanel() const { return m_middlePanel; }
    IMainDialog *mainDialog() const { return m_mainDialog; }
    QWidget *mainDialogWidget() const;
    bool isMainDialogDeletePending() const { return m_deleteTimer != nullptr; }
    bool isUpdaterStarted() const { return m_updaterStarted; }
    // Signed in: the last login result was a success and no sign-out followed.
    bool isSignedIn() const { return m_signedIn; }
    QTimer *checkUpdateTimer() const { return m_checkUpdateTimer; }

public slots:
    void slot_TimerDeleteMainDialog();
    void slot_checkNewVersion();

private:
    void onLoginSucceeded(bool reconnecting);
    void onLoggedOut(int reason, bool reconnecting);

    static FormLogin *s_instance;

    QTimer *m_deleteTimer = nullptr;
    IMainDialog *m_mainDialog = nullptr;
    QTimer *m_checkUpdateTimer = nullptr;
    CFlashWidget *m_middlePanel = nullptr;
    QPointer<CTransparentDialog> m_loginDialog;
    bool m_screenCapturing = false;
    bool m_updaterStarted = false;
    bool m_signedIn = false;
    std::unique_ptr<IWindowEndpoint> m_endpoint;
    CGlobalHotKeys *m_hotKeys = nullptr;
    CSessionLockWatcher *m_lockWatcher = nullptr;
    int m_captureHotKeyId = 0;
    int m_openDialogHotKeyId = 0;
    int m_openLogHotKeyId = 0;
};
