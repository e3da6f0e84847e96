#pragma once

#include "foundation/CKxGeneralDialog.h"

#include <QString>

class CKxTextEdit;
class CUIPushButton;

// The small modal editor in which a group member writes a new bulletin for a group. Confirm
// publishes the text through the core's bulletin handler exactly as typed, as long as it holds
// at most 150 characters (line breaks count), and ends the run with QMessageBox::Ok; a longer
// text shows the limit box and stays. Cancel ends with QMessageBox::Cancel and sends nothing.
// The initial text is plain text. GUI thread.
class CBulletinEditDlg : public CKxGeneralDialog
{
    Q_OBJECT
public:
    static constexpr int MaxLength = 150;

    CBulletinEditDlg(const QString &groupJid, const QString &text, QWidget *parent = nullptr);
    ~CBulletinEditDlg() override;

    QString groupJid() const { return m_strGroupJid; }
    CKxTextEdit *editor() const { return m_pEdit; }
    CUIPushButton *confirmButton() const { return m_pConfirm; }
    CUIPushButton *closeButton() const { return m_pClose; }

    // The characters a text counts against the limit: its code points, line breaks included.
    static int textLength(const QString &text);

public slots:
    void OnButtonConfirm();
    void OnButtonClose();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateButtons();

    QString m_strGroupJid;
    CKxTextEdit *m_pEdit = nullptr;
    CUIPushButton *m_pConfirm = nullptr;
    CUIPushButton *m_pClose = nullptr;
};
