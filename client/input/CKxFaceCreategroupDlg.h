/*
 * Declares a reusable question for a group name, whose answer arrives by eventReturnText and not
 * as a return value.
 */
#pragma once

#include "foundation/CKxGeneralDialog.h"

class CKxLabel;
class CKxLineEdit;
class CUIPushButton;

// Asks the name of a new custom-expression group; OK hands the name on as typed and hides.
class CKxFaceCreategroupDlg : public CKxGeneralDialog
{
    Q_OBJECT
public:
    CKxFaceCreategroupDlg(const QString &title, const QString &prompt, QWidget *parent);

    // Call it before showing the dialog again, as hiding keeps the last name in the field.
    void ClearText();
    void RetranslateUi();

    CKxLineEdit *nameEdit() const { return m_pNameEdit; }
    CUIPushButton *okButton() const { return m_pOk; }
    CUIPushButton *cancelButton() const { return m_pCancel; }
    CKxLabel *promptLabel() const { return m_pPrompt; }

signals:
    // Comes after the dialog has hidden; the text may be empty or hold path separators.
    void eventReturnText(const QString &strText);

public slots:
    void OnButtonConfirm();
    void OnButtonClose();

protected:
    void changeEvent(QEvent *event) override;

private:
    CKxLabel *m_pPrompt = nullptr;
    CKxLineEdit *m_pNameEdit = nullptr;
    CUIPushButton *m_pOk = nullptr;
    CUIPushButton *m_pCancel = nullptr;
};
