#pragma once

#include "foundation/CKxGeneralDialog.h"
#include "runtime/CIMEventHandler.h"

#include <QString>

class CKXLinkLabel;
class CKxHeadPhoto;
class CKxLineEdit;
class CKxPushButton;
class CKxTextEdit;
class CUIPushButton;
class QLabel;

// One user's card: photo, name, account, sex, signature and the directory fields. For the
// signed-in user it changes the own photo and signature; for anyone else it starts a
// conversation and adds the friend. Kept current from the core's events. GUI thread.
class CInformationDialog : public CKxGeneralDialog, public CIMEventHandler
{
    Q_OBJECT
public:
    // The directory rows, top to bottom.
    enum InfoRow {
        JobNumber,
        Position,
        Department,
        Email,
        WorkPhone,
        Sip,
        Mobile,
        VelkaNumber,
        WorkAddress,
        InfoRowCount
    };
    static constexpr int MaxSignLength = 30;

    CInformationDialog(const QString &jid, QWidget *parent = nullptr);
    ~CInformationDialog() override;

    // Shows a user: the own user's window when jid is the signed-in user's id. Asks the core
    // for a fresh card and fills the window from the cached one meanwhile.
    void showUser(const QString &jid);
    // Fills the window from the cached card of jid; without one only the name and photo.
    void fillFromCard(const QString &jid);

    void HandleEvent(CIMEvent *event) override;
    void UpdateSkinColors() override;

    QString jid() const { return m_strJid; }
    bool isOwnUser() const { return m_bSelf; }
    CKxHeadPhoto *headPhoto() const { return m_pHeadPhoto; }
    CKxPushButton *changePhotoButton() const { return m_pChangePhotoButton; }
    CKxLineEdit *nameField() const { return m_pName; }
    CKxLineEdit *accountField() const { return m_pAccount; }
    QLabel *sexIcon() const { return m_pSexIcon; }
    // The skin path of the sex icon shown.
    QString sexIconPath() const { return m_strSexIcon; }
    CKxTextEdit *signature() const { return m_pSign; }
    CKxPushButton *signButton() const { return m_pSignButton; }
    CKxLineEdit *label(InfoRow row) const { return m_pLabels[row]; }
    CKxLineEdit *value(InfoRow row) const { return m_pValues[row]; }
    CUIPushButton *conversationButton() const { return m_pConversationButton; }
    CUIPushButton *friendButton() const { return m_pFriendButton; }
    bool isSignEditing() const { return m_bSignEditing; }

public slots:
    void onUpdate();
    void onHeadphotoClick();
    void onRefresh();
    void OnOpenSession();
    void Slot_anchorClicked(const QString &strText);
    void SLOT_OnsignEditBtnClick();
    void EditCancel(CKxTextEdit *pEdit);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void retranslate();
    void showDefaultPhoto();
    void showPhotoFile(const QString &path);
    void setFriendAdded();
    QString ownUserId() const;

    QString m_strJid;
    bool m_bSelf = false;
    // Set by the signature button: only an edit it started is committed, once.
    bool m_bSignEditing = false;
    QString m_strSignBeforeEdit;
    QString m_strSexIcon;
    CKxHeadPhoto *m_pHeadPhoto = nullptr;
    CKxPushButton *m_pChangePhotoButton = nullptr;
    CKxLineEdit *m_pName = nullptr;
    QLabel *m_pSexIcon = nullptr;
    CKxLineEdit *m_pAccount = nullptr;
    CKxTextEdit *m_pSign = nullptr;
    CKxPushButton *m_pSignButton = nullptr;
    CKxLineEdit *m_pLabels[InfoRowCount] = {};
    CKxLineEdit *m_pValues[InfoRowCount] = {};
    CUIPushButton *m_pConversationButton = nullptr;
    CUIPushButton *m_pFriendButton = nullptr;
};
