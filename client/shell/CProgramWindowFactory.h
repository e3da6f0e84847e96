#pragma once

#include "mainwindow/IMainWindowFactory.h"

class IMainDialog;

// The program's window factory: the windows of this build and the tray's operations. Entries
// whose windows are not in this build keep the base's answer (logged, null).
class CProgramWindowFactory : public IMainWindowFactory
{
public:
    IChatWindow *createChatWindow(
        QWidget *parent, int type, const QString &jid, const QString &peer) override;
    bool cacheOnlineFileTask(CMessageItem *item) override;
    CKxGeneralDialog *createAddFriendDialog(int tab) override;
    CKxGeneralDialog *createNewGroupDialog(int mode, bool restricted, const QString &text,
        const QStringList &members, const QStringList &fixedMembers) override;
    CKxGeneralDialog *createChangeHeadPhotoDialog(const QString &path) override;
    CKxGeneralDialog *createSubjectEditDialog(const QString &jid) override;
    CKxGeneralDialog *createChatHistoryDialog() override;
    void chatHistoryShowSession(CKxGeneralDialog *dialog, int tab, const QString &jid) override;
    CKxGeneralDialog *createGroupSystemNoticeDialog() override;
    void groupSystemNoticeAdd(CKxGeneralDialog *dialog, CMessageItem *item) override;
    CKxGeneralDialog *createMessageConfirmDialog(const QString &msgId) override;
    CKxGeneralDialog *createGroupSettingDialog(const QString &groupId, int tab) override;
    CKxGeneralDialog *createAddFriendRequestDialog(const QString &jid) override;
    void reloadAddFriendRequestGroups(CKxGeneralDialog *dialog) override;
    ICombinedChatWindow *createCombinedChatWindow() override;
    bool openServiceNumberWindow(const QString &serviceId) override;
    bool serviceNumberWindowAppend(const QString &serviceId, CMessageItem *item) override;

    bool showSettings() override;
    void closeSettings() override;
    bool showServiceDesk() override;

    void exitProgram() override;
    void checkForUpdate() override;
    void showAbout() override;
    void logout() override;
    QRect trayGeometry() override;
    void setTrayMainWindow(QWidget *window) override;
    void refreshTrayIcon() override;
    void refreshTrayToolTip() override;
};

// The main window with this factory: what the main window's module makes at a login.
IMainDialog *createProgramMainDialog(QWidget *parent);
