#pragma once

#include "dialogs/CChangeHeadphotoDialog.h"
#include "foundation/CKxGeneralDialog.h"
#include "runtime/CIMEventHandler.h"
#include "teams/CTeamParam.h"

#include <QPointer>
#include <QString>

#include <list>
#include <string>

class CKXClickLabel;
class CKxHeadPhoto;
class CKxLineEdit;
class CKxMenu;
class CKxRadioButton;
class CKxGroupController;
class CKxTabWidget;
class CKxTreelist;
class CUIPushButton;
class CUIPushButtonEx;
class QAction;
class QContextMenuEvent;
class QLabel;
class QModelIndex;

// One group shown to one of its members: the head area (photo, name, open-chat button), the
// information page (name edited in place, account, owner, creation time, QR code, exit or
// dismiss), the members page and the settings page saved with OK. Mode 0 opens the
// information page, 1 the members page, 2 and 3 the settings page with OK and Close shown.
// Not modal; deletes itself when closed. GUI thread.
class CGroupSettingDialog : public CKxGeneralDialog, public CIMEventHandler
{
    Q_OBJECT
public:
    CGroupSettingDialog(QWidget *parent, const QString &groupId, int mode);
    ~CGroupSettingDialog() override;

    void HandleEvent(CIMEvent *event) override;
    void OnSkinChanged() override;

    // The text the QR code of a group carries.
    static QString qrText(const QString &xIdentity, const QString &teamId, const QString &name);

    QString groupId() const { return m_strGroupId; }
    int mode() const { return m_nMode; }
    bool isOwner() const { return m_bOwner; }
    bool isAdmin() const { return m_bAdmin; }
    CKxTabWidget *tabs() const { return m_pTabs; }
    CUIPushButton *okButton() const { return m_pOk; }
    CUIPushButton *closeButton() const { return m_pClose; }
    CKxHeadPhoto *headPhoto() const { return m_pHeadPhoto; }
    QLabel *headName() const { return m_pHeadName; }
    CUIPushButton *openChatButton() const { return m_pOpenChat; }
    CKxLineEdit *nameEdit() const { return m_pNameEdit; }
    CKxLineEdit *accountEdit() const { return m_pAccountEdit; }
    CKxLineEdit *ownerEdit() const { return m_pOwnerEdit; }
    CKxLineEdit *createTimeEdit() const { return m_pCreateTimeEdit; }
    CUIPushButton *editButton() const { return m_pEdit; }
    CUIPushButton *cancelButton() const { return m_pCancel; }
    CKXClickLabel *qrLabel() const { return m_pQrLabel; }
    CUIPushButton *exitButton() const { return m_pExit; }
    CChangeGroupPhotoDialog *changePhotoDialog() const { return m_pChangePhotoDialog; }
    // The members page.
    QLabel *countLine() const { return m_pCountLine; }
    CKxTreelist *memberList() const { return m_pMemberList; }
    CUIPushButtonEx *addMemberButton() const { return m_pAddMember; }
    CUIPushButton *setAdminButton() const { return m_pSetAdmin; }
    CUIPushButton *transferButton() const { return m_pTransfer; }
    CUIPushButton *removeButton() const { return m_pRemove; }
    // The id of the member list's current row; empty without one.
    QString selectedMember() const;
    // The settings page's buttons: join mode by value (0, 1, 2), invite rule (admins,
    // members), notification by value (0, 1, 2).
    CKxRadioButton *joinModeButton(int value) const;
    CKxRadioButton *inviteButton(bool members) const
    {
        return members ? m_pInviteMembers : m_pInviteAdmins;
    }
    CKxRadioButton *muteButton(int value) const;

public slots:
    void OnclickOk();
    void OnclickClose();
    void OnclickEdit();
    void OnclickCancel();
    void OnclickExit();
    void OnOpenSession();
    void tabIndexChange(int index);
    void OnSetAdministrator();
    void OnTransferGroup();
    void OnDelGroupMember();
    void OnAddGroupMember();
    void listGroupClick(const QModelIndex &index);
    void slot_deleteChangeHeadPhoto();
    void OnclickHeadPhoto();
    void SLOT_ShowCopyMenu(QContextMenuEvent *event);
    void SLOT_CopyAction();

private:
    QWidget *initInformationPage();
    QWidget *initMemberPage();
    QWidget *initSettingPage();
    void initTabs(QWidget *information, QWidget *members, QWidget *settings);
    void retranslateTexts();
    void refreshMemberActions();
    void updateMemberCount();
    // Events 105, 106, 116, 117, 118 and 207; false for the others.
    bool handleMemberEvent(CIMEvent *event);
    void setManagerIcons(const QString &group, const std::list<std::string> &managers, int role);
    void openChangePhotoDialog();
    void setNameEditing(bool editing);
    void setNameBorder(int width);
    void setEditBorder(CKxLineEdit *edit, int width);
    // The group's record for a command: the model's as it is now, m_teamInfo without one.
    CTeamParam currentRecord() const;
    int notice(const QString &text);

    QString m_strGroupId;
    CTeamParam m_teamInfo;
    bool m_bOwner = false;
    bool m_bAdmin = false;
    int m_nMode = 0;
    QPointer<CChangeGroupPhotoDialog> m_pChangePhotoDialog;

    QLabel *m_pHead = nullptr;
    CKxHeadPhoto *m_pHeadPhoto = nullptr;
    QLabel *m_pHeadName = nullptr;
    CUIPushButton *m_pOpenChat = nullptr;
    CKxTabWidget *m_pTabs = nullptr;
    CUIPushButton *m_pOk = nullptr;
    CUIPushButton *m_pClose = nullptr;

    QList<QLabel *> m_captions;
    CKxLineEdit *m_pNameEdit = nullptr;
    CKxLineEdit *m_pAccountEdit = nullptr;
    CKxLineEdit *m_pOwnerEdit = nullptr;
    CKxLineEdit *m_pCreateTimeEdit = nullptr;
    CUIPushButton *m_pEdit = nullptr;
    CUIPushButton *m_pCancel = nullptr;
    CKXClickLabel *m_pQrLabel = nullptr;
    CKxMenu *m_pCopyMenu = nullptr;
    QAction *m_pCopyAction = nullptr;
    CUIPushButton *m_pExit = nullptr;

    QLabel *m_pCountLine = nullptr;
    CUIPushButtonEx *m_pAddMember = nullptr;
    QLabel *m_pMemberFrame = nullptr;
    CKxTreelist *m_pMemberList = nullptr;
    CKxGroupController *m_pMemberCtrl = nullptr;
    CUIPushButton *m_pSetAdmin = nullptr;
    CUIPushButton *m_pTransfer = nullptr;
    CUIPushButton *m_pRemove = nullptr;

    QList<QLabel *> m_settingTexts;
    CKxRadioButton *m_pJoinAll = nullptr;
    CKxRadioButton *m_pJoinVerify = nullptr;
    CKxRadioButton *m_pJoinNone = nullptr;
    CKxRadioButton *m_pInviteAdmins = nullptr;
    CKxRadioButton *m_pInviteMembers = nullptr;
    CKxRadioButton *m_pMuteNo = nullptr;
    CKxRadioButton *m_pMuteNoAlarm = nullptr;
    CKxRadioButton *m_pMuteHelper = nullptr;
};
