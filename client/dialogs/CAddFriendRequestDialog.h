#pragma once

#include "foundation/CKxGeneralDialog.h"

#include <QString>

class CKxLabel;
class CKxPushButton;
class CUIComboBox;
class CUIPushButton;

// The small window in which the user picks the contact group a new contact goes into. The
// opener sets m_strJid right after construction and receives the choice by changeItem (the
// contact id, the contact-group id as decimal text); the new-group button names a new contact
// group on the spot. Deletes itself when closed. GUI thread.
class CAddFriendRequestDialog : public CKxGeneralDialog
{
    Q_OBJECT
public:
    explicit CAddFriendRequestDialog(QWidget *parent = nullptr);
    ~CAddFriendRequestDialog() override;

    // (Re)fills the contact groups from the roster, in its order; the first becomes current.
    void LoadContactGroups();

    void OnSkinChanged() override;

    CUIComboBox *groupBox() const { return m_pGroups; }
    CKxPushButton *newGroupButton() const { return m_pNewGroup; }
    CUIPushButton *okButton() const { return m_pOk; }
    CUIPushButton *cancelButton() const { return m_pCancel; }

    // The contact to be added.
    QString m_strJid;

signals:
    void changeItem(const QString &jid, const QString &groupId);

public slots:
    void OnclickClose();
    void OnclickOk();
    void OnNewContactsGroup();

private:
    void applyNewGroupColor();

    CKxLabel *m_pPrompt = nullptr;
    CUIComboBox *m_pGroups = nullptr;
    CKxPushButton *m_pNewGroup = nullptr;
    CUIPushButton *m_pOk = nullptr;
    CUIPushButton *m_pCancel = nullptr;
};
