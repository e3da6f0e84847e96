#pragma once

#include "foundation/CUIEventListener.h"
#include "runtime/CIMEventHandler.h"
#include "shell/TrayPopupHooks.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>

class CKxMenu;
class CKxMessageBoxEx;
class FormLogin;
class QAction;
class QTimer;
class QWidget;

// The notification-area icon: the signed-in user's presence, flashing while something is
// unread, the tray menu (show, update, about, re-login, sign out, quit) and the program's one
// orderly exit. Made by the login form, deleted by it. GUI thread.
class CSystemTray : public QObject, public CIMEventHandler, public CUIEventListener
{
    Q_OBJECT
public:
    explicit CSystemTray(FormLogin *loginForm);
    ~CSystemTray() override;

    // The application's tray, null before the login form made it.
    static CSystemTray *instance();

    virtual void retranslateUi();
    virtual void createActions();

    void HandleEvent(CIMEvent *) override { }

    void setPresence(int presence);
    int presence() const { return m_presence; }
    void updateToolTip(bool signedIn);
    void updateNewMessageIcon();
    void setFlashing(bool on);
    bool isFlashing() const { return m_flashTimer != nullptr; }
    void activateFromHotKey(bool toggle);
    void returnToLoginForm();
    void setMainDialog(QWidget *mainDialog) { m_window = mainDialog; }
    QWidget *window() const { return m_window; }
    QRect getTrayGeometry() const;
    // The unread-message pop-up, null until the first hover while signed in.
    QWidget *messagePopup() const { return m_messagePopup; }

    // What the menu and icon show, for the tray's callers and tests.
    CKxMenu *menu() const { return m_menu; }
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    // The status icon of a presence (1 and 3 online, 2 leave, 4 distorted, 5 busy, else
    // offline).
    QIcon statusIcon(int presence) const;
    QAction *showAction() const { return m_showAction; }
    QAction *updateAction() const { return m_updateAction; }
    QAction *aboutAction() const { return m_aboutAction; }
    QAction *logoutAction() const { return m_logoutAction; }
    QAction *quitAction() const { return m_quitAction; }
    QAction *reLoginAction() const { return m_reLoginAction; }

    void OnMessageNotificationAdded(
        const CMessageNotificationItem *item, const QString &talkerId) override;
    void OnMessageNotificationRemoved(const QString &id) override;
    void OnMessageNotificationRead(const QString &id) override;
    void OnNotificationListChanged(bool first, bool second) override;

signals:
    void firstNewMessageRead();

public slots:
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void doLogout();
    void doExit();
    void FlashIcon();
    void showMainWindow();
    void showAbout();
    void checkMouseEnter();
    void SLOT_Update();
    void reLogin();

private:
    bool hasUnread() const;
    QIcon loadIcon(const char *file) const;

    void hidePopup();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_messagePopup;
    FormLogin *m_loginForm;
    QString m_flashSource;
    QIcon m_offlineIcon;
    QIcon m_onlineIcon;
    QIcon m_leaveIcon;
    QIcon m_distortedIcon;
    QIcon m_busyIcon;
    QIcon m_emptyIcon;
    QIcon m_flashIcon;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QTimer *m_flashTimer = nullptr;
    QTimer *m_hoverTimer = nullptr;
    int m_hoverMisses = 0;
    int m_flashPhase = 0;
    int m_presence = 0;
    CKxMenu *m_menu = nullptr;
    QAction *m_showAction = nullptr;
    QAction *m_updateAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_logoutAction = nullptr;
    QAction *m_quitAction = nullptr;
    QAction *m_reLoginAction = nullptr;
    QPointer<CKxMessageBoxEx> m_aboutBox;
};
