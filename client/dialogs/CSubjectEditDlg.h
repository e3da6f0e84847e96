#pragma once

#include "foundation/CKxGeneralDialog.h"

#include <QString>

class CKxInputEdit;
class CUILabel;
class CUIPushButton;

// A prompt, one line of text, OK and Cancel. Kind 0 renames a discussion (InitDiscussionSubject,
// shown without being modal, OK sends the new subject); any other kind names a new contact
// group (InitGroupName, run modally by its caller, OK has the main window add the group). OK
// emits OnOK before the dialog closes as accepted, so what is connected to it runs before a
// modal run returns. The window is not deleted on close; its owner deletes it. GUI thread.
class CSubjectEditDlg : public CKxGeneralDialog
{
    Q_OBJECT
public:
    // text is not used; width and height are already multiplied by the UI factor.
    CSubjectEditDlg(QWidget *parent, const QString &text, const QString &initialText, int kind,
        int width, int height);
    ~CSubjectEditDlg() override;

    // Renames the discussion of the id: nothing happens, and the window stays hidden, when the
    // group model does not hold it.
    void InitDiscussionSubject(const QString &id);
    // Proposes a free contact-group name: the default name, with "_1" appended while a contact
    // group has it. Does not show the window.
    void InitGroupName();
    // The edit's text, untrimmed.
    QString GetText() const;

    void OnSkinChanged() override;

    int kind() const { return m_nKind; }
    QString subjectId() const { return m_strSubjectId; }
    QString startText() const { return m_strStartText; }
    CUILabel *prompt() const { return m_pPrompt; }
    CKxInputEdit *edit() const { return m_pEdit; }
    CUIPushButton *okButton() const { return m_pOk; }
    CUIPushButton *cancelButton() const { return m_pCancel; }

signals:
    void OnOK();

public slots:
    void OnclickCancel();
    void OnclickOk();
    void OnDiscussionSubjectEdited();
    void OnGroupNameEdited();

private:
    QString m_strSubjectId;
    QString m_strStartText;
    int m_nKind = 0;
    CUILabel *m_pPrompt = nullptr;
    CKxInputEdit *m_pEdit = nullptr;
    CUIPushButton *m_pOk = nullptr;
    CUIPushButton *m_pCancel = nullptr;
};
