#pragma once

#include "input/CExpressionDialogFrame.h"

class CKxLabel;
class CKxPushButton;
class QLineEdit;

// Asks the name of a new custom-expression group; OK hands the name on as typed and hides.
class CKxFaceCreategroupDlg : public CExpressionDialogFrame
{
    Q_OBJECT
public:
    CKxFaceCreategroupDlg(const QString &title, const QString &prompt, QWidget *parent);

    void ClearText();
    void RetranslateUi();

    QLineEdit *nameEdit() const { return m_pNameEdit; }
    CKxPushButton *okButton() const { return m_pOk; }
    CKxPushButton *cancelButton() const { return m_pCancel; }
    CKxLabel *promptLabel() const { return m_pPrompt; }

signals:
    void eventReturnText(const QString &strText);

public slots:
    void OnButtonConfirm();
    void OnButtonClose();

protected:
    void changeEvent(QEvent *event) override;

private:
    CKxLabel *m_pPrompt = nullptr;
    QLineEdit *m_pNameEdit = nullptr;
    CKxPushButton *m_pOk = nullptr;
    CKxPushButton *m_pCancel = nullptr;
};
