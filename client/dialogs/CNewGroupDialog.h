#pragma once

#include "dialogs/CMemberPickerDialog.h"

class CKxLabel;
class CUICheckBox;

// The member picker that creates a group (mode 0) or a discussion (mode 1), adds members to the
// group or discussion of an id (create off), or hands the chosen ids to another window (mode 2,
// `selectedMember`). OK hides the window; closing deletes it. GUI thread.
class CNewGroupDialog : public CMemberPickerDialog
{
    Q_OBJECT
public:
    // A group name has at most this many characters.
    static constexpr int MaxGroupNameLength = 15;

    CNewGroupDialog(QWidget *parent, int mode, bool create, const QString &groupId);
    ~CNewGroupDialog() override;

    // What the main window's showNewGroupDialog (mode 0) and showNewDiscussionDialog (mode 1)
    // do once they have closed their open picker of the mode: a new picker without parent,
    // preset with the members (the signed-in user first when addSelf and missing; the
    // contacts loaded), in mode 0 with the fixed members, and shown. The opener keeps it and
    // forgets it on sigDelete.
    static CNewGroupDialog *open(int mode, const QVector<QString> &members,
        const QVector<QString> &fixedMembers, bool create, const QString &groupId, bool addSelf);

    // People shown as already chosen (the signed-in user always among them); the selection is
    // left as it is.
    void SetFixedMembers(const QVector<QString> &ids);

    CKxInputEdit *nameInput() const { return nameEdit(); }
    CUICheckBox *everyoneOption() const { return m_pRadioEveryone; }
    CUICheckBox *verifyOption() const { return m_pRadioVerify; }
    CUICheckBox *notAllowOption() const { return m_pRadioNotAllow; }
    CUICheckBox *allowInviteBox() const { return m_pAllowInvite; }
    // The join mode the options give: 2 "rejectAll", 0 "needVerify", 1 "noVerify".
    int joinMode() const;

public slots:
    void OnclickCreate();
    void slot_radio1Toggled(bool checked);
    void slot_radio2Toggled(bool checked);
    void slot_radio3Toggled(bool checked);
    void slot_radio4Toggled(bool checked);

protected:
    void RetranslateUi() override;

private:
    QWidget *createGroupOptionsArea();
    QWidget *createDiscussionNameArea();
    void makeExclusive(CUICheckBox *option, bool checked);
    void createGroup();
    void createDiscussionOrInvite();
    void invite();

    CUICheckBox *m_pRadioEveryone = nullptr;
    CUICheckBox *m_pRadioVerify = nullptr;
    CUICheckBox *m_pRadioNotAllow = nullptr;
    CUICheckBox *m_pAllowInvite = nullptr;
    CKxLabel *m_pNameLabel = nullptr;
    CKxLabel *m_pVerifyLabel = nullptr;
    CKxLabel *m_pInviteLabel = nullptr;
    bool m_bRadioGuard = false;
};
