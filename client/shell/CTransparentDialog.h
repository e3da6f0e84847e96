#pragma once

#include "foundation/CKxStickyDialog.h"
#include "runtime/CIMEventHandler.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>

class CDialogManager;
class CKxCheckBox;
class CKxHeadPhoto;
class CKxInputEdit;
class CKxLabel;
class CKxPushButton;
class CLoginAccountItem;
class CUIPushButton;
class QLabel;
class QLineEdit;
class QVariantAnimation;
class QTimer;
class QVariant;
class QWidget;

// The visible login: account and password with the saved logins of this installation, the
// remember-password and automatic-login boxes, the busy view while a login runs, the caps-lock
// hint and the server pane with its connection test. It lies over the login form as the last
// of its sticky companions; the login's result reaches the login form (event 50). GUI thread.
class CTransparentDialog : public CKxStickyDialog, public CIMEventHandler
{
    Q_OBJECT
public:
    // Message kinds of showMessage: a new message of a kind replaces the open one of that kind.
    enum MessageKind { InputMessage = 16, LoginFailedMessage = 17 };

    explicit CTransparentDialog(QWidget *parent);
    ~CTransparentDialog() override;

    void setLoggingIn(bool busy);
    void setAnimationRunning(bool on);
    // Fills the most recent saved login; with allow set, one with automatic login starts.
    void loadLastAccount(bool allowAutoLogin);
    void showMessage(const QString &text, int kind);
    void setHeadPhoto(const QString &file);

    void HandleEvent(CIMEvent *event) override;

    // Where the caps-lock state comes from (the keyboard's indicator by default).
    void setCapsLockSource(std::function<bool()> source) { m_capsLock = std::move(source); }

    // The account and password of the last login attempt.
    QString loginAccount() const { return m_strAccount; }
    QString loginPassword() const { return m_strPassword; }
    bool isLoggingIn() const { return m_bBusy; }
    bool isRememberPassword() const;
    bool isAutoLogin() const;

    CKxInputEdit *accountEdit() const { return m_pAccountEdit; }
    CKxInputEdit *passwordEdit() const { return m_pPasswordEdit; }
    CKxCheckBox *rememberBox() const { return m_pRememberBox; }
    CKxCheckBox *autoLoginBox() const { return m_pAutoLoginBox; }
    CUIPushButton *loginButton() const { return m_pLoginButton; }
    CUIPushButton *cancelButton() const;
    CKxPushButton *passwordLink() const { return m_pPasswordLink; }
    CKxPushButton *settingButton() const { return m_pSettingButton; }
    CKxHeadPhoto *headPhoto() const { return m_pHeadPhoto; }
    QLabel *busyLabel() const;
    QLabel *capsLockHint() const;
    QWidget *loginPage() const { return m_pLoginPage; }
    QWidget *serverPane() const { return m_pServerPane; }
    QLineEdit *domainEdit() const { return m_pDomainEdit; }
    QLineEdit *portEdit() const { return m_pPortEdit; }
    CDialogManager *dialogManager() const { return m_pDialogManager; }
    QString passwordHref() const { return m_strPasswordHref; }

    // How long the account lookup waits after typing, and how long the caps-lock hint stays.
    static constexpr int kAccountLookupMs = 500;
    static constexpr int kCapsLockCheckMs = 500;
    static constexpr int kCapsLockHintMs = 2000;

signals:
    // Once, when the login is first on the screen: what waits for the start-up to be over
    // (the embedded browser) starts then.
    void firstPainted();

public slots:
    void SLOT_MinBtnClick();
    void SLOT_CloseBtnClick();
    void OnclickLogin();
    void OnclickCancel();
    void changeUserAccount(CLoginAccountItem *item);
    void OnclickForgotPassword();
    void nameEditFocus();
    void pwdEditFocus();
    void pwdEditFocusOut();
    void slot_InputNameChanged(const QString &text);
    void slot_ChangeHeadphoto();
    void slot_timerAnimation();
    void slot_HeadMovingValueChange(const QVariant &value);
    void slot_rememberPwdToggled(bool checked);
    void slot_autoLoginToggled(bool checked);
    void slot_openSetting();
    void slot_closeSetting();
    void slot_TestNetWork();
    void slot_timerHideCaplock();
    void slot_timerHandleCapkey();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildParts();
    // Made when first needed: the login's first show need not style and polish them.
    void buildBusyParts() const;
    void buildCapsLockHint() const;
    void buildServerPane();
    void retranslateUi();
    void showCapsLockHint(bool show);
    void slideFinished();
    QString tr2(const char *key) const;
    static int px(double value);

    CKxHeadPhoto *m_pHeadPhoto = nullptr;
    CKxInputEdit *m_pAccountEdit = nullptr;
    CKxInputEdit *m_pPasswordEdit = nullptr;
    CKxCheckBox *m_pRememberBox = nullptr;
    CKxCheckBox *m_pAutoLoginBox = nullptr;
    CKxPushButton *m_pPasswordLink = nullptr;
    CUIPushButton *m_pLoginButton = nullptr;
    mutable QLabel *m_pBusyLabel = nullptr;
    mutable CUIPushButton *m_pCancelButton = nullptr;
    mutable QLabel *m_pCapsLockHint = nullptr;
    CKxPushButton *m_pSettingButton = nullptr;
    QWidget *m_pLoginPage = nullptr;
    QWidget *m_pServerPane = nullptr;
    QLabel *m_pPaneTitle = nullptr;
    QLabel *m_pDomainLabel = nullptr;
    QLabel *m_pPortLabel = nullptr;
    QLineEdit *m_pDomainEdit = nullptr;
    QLineEdit *m_pPortEdit = nullptr;
    CUIPushButton *m_pTestButton = nullptr;
    CUIPushButton *m_pBackButton = nullptr;
    CDialogManager *m_pDialogManager = nullptr;
    QVariantAnimation *m_pSlide = nullptr;
    QTimer *m_pBusyTimer = nullptr;
    QPointer<QTimer> m_pLookupTimer;

    QString m_strAccount;
    QString m_strPassword;
    QString m_strPasswordHref;
    QString m_strBusyText;
    int m_nDots = 0;
    bool m_bBusy = false;
    bool m_bPainted = false;
    QElapsedTimer m_capsShown;
    std::function<bool()> m_capsLock;
};
