#pragma once

#include "foundation/CKxGeneralDialog.h"
#include "input/IKXEmotionToolbar.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class CKXChatEdit;
class CKXEmotionToolbar;
class CKXTextToolbar;
class CKxLabel;
class CKxLineEdit;
class CKxMessageBoxEx;
class CKxPushButton;
class CKxPushButtonEx;
class CMainDialog;
class CMessageTextObj;
class CUICheckBox;
class CUIPushButton;
class QFrame;
class QTextCharFormat;
class QTextDocument;

// Composes a notice: a subject and a formatted content for picked members. Mode 0 picks the
// targets with the member picker, mode 1 has them fixed, mode 2 has one fixed target (the text).
// Its send step checks the input and builds the content's text runs and the target list; the
// client has no notice transport, so a valid send says that nothing was sent and the dialog
// stays open. Non-modal, deleted when closed. GUI thread.
class CSendMsgDialog : public CKxGeneralDialog, public IKXEmotionToolbar
{
    Q_OBJECT
public:
    // The most characters a notice's content may have (its line breaks not counted).
    static constexpr int MaxContentCharacters = 3000;

    CSendMsgDialog(CMainDialog *opener, int mode, const QStringList &targets, const QString &text,
        QWidget *parent = nullptr);
    ~CSendMsgDialog() override;

    // The content's text runs, block by block, each in the toolbar's format; pictures are no
    // part of them. Line breaks between laid-out blocks go to the run before them. Returns the
    // characters of the runs' own texts (the line breaks not counted); the caller frees the runs.
    static int BuildTextRuns(
        QTextDocument *document, const QTextCharFormat &format, QList<CMessageTextObj *> &runs);

    // IKXEmotionToolbar.
    void InsertEmotion(const QString &url) override;
    void InsertExpression(const QString &url) override;
    void SetEmotionButtonChecked(bool checked) override;

    // What the tests read.
    int mode() const { return m_nMode; }
    CKxPushButtonEx *targetButton() const { return m_pTargetButton; }
    CKxLineEdit *targetEdit() const { return m_pTargetEdit; }
    CKxLineEdit *subjectEdit() const { return m_pSubjectEdit; }
    CKXChatEdit *contentEdit() const { return m_pContentEdit; }
    CUICheckBox *receiptCheck() const { return m_pReceiptCheck; }
    CUIPushButton *sendButton() const { return m_pSendButton; }
    CUIPushButton *closeButton() const { return m_pCloseBtn; }
    QFrame *toolFrame() const { return m_pToolFrame; }
    CKxMessageBoxEx *noticeBox() const;
    // The targets and the runs' texts of the last send step that passed its checks.
    const QStringList &lastTargets() const { return m_lastTargets; }
    const QStringList &lastRunTexts() const { return m_lastRunTexts; }
    // The refusal text of the last send step, empty when it passed.
    const QString &lastRefusal() const { return m_lastRefusal; }

public slots:
    void SLOT_FontSetBtnClick();
    void SLOT_ExpressionBtnClick();
    void SLOT_ImageBtnClick();
    void SLOT_ScreenCaptureBtnClick();
    void SLOT_AccountBtnClick();
    void SLOT_CloseBtnClick();
    void SLOT_SendBtnClick();
    void SLOT_SelectedMember(QVector<QString> listJID);

private:
    void refuse(QWidget *field, const QString &text);

    CKxPushButton *m_pFontButton = nullptr;
    CKxPushButton *m_pExpressionButton = nullptr;
    CKxPushButton *m_pImageButton = nullptr;
    CKxPushButton *m_pCaptureButton = nullptr;
    CUICheckBox *m_pReceiptCheck = nullptr;
    CKxPushButtonEx *m_pTargetButton = nullptr;
    CKxLineEdit *m_pTargetEdit = nullptr;
    CKxLabel *m_pSubjectLabel = nullptr;
    CKxLineEdit *m_pSubjectEdit = nullptr;
    CKXChatEdit *m_pContentEdit = nullptr;
    CUIPushButton *m_pSendButton = nullptr;
    // The bottom close button (the base holds the frame's own as m_pCloseButton).
    CUIPushButton *m_pCloseBtn = nullptr;
    QFrame *m_pToolFrame = nullptr;
    CMainDialog *m_pOpener = nullptr;
    CKXTextToolbar *m_pTextToolbar = nullptr;
    CKXEmotionToolbar *m_pEmotionToolbar = nullptr;
    QString m_strImagePath;
    int m_nMode = 0;
    QString m_strText;
    QStringList m_listTargets;
    // Null again once the box is gone.
    QPointer<CKxMessageBoxEx> m_pNoticeBox;
    QStringList m_lastTargets;
    QStringList m_lastRunTexts;
    QString m_lastRefusal;
};
