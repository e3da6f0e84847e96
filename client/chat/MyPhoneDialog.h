#pragma once

#include "foundation/CKxGeneralDialog.h"
#include "runtime/CIMEventHandler.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class CIMFileTaskParam;
class CKXEmotionToolbar;
class CKXWebView;
class CKxApkBarcode;
class CKxLabel;
class CKxMenu;
class CKxPushButton;
class CMessageItem;
class CMessageObj;
class CMyPhoneEdit;
class CUIPushButton;
class QAction;
class QContextMenuEvent;
class QMimeData;
class QTimer;
class QVBoxLayout;

// One transfer the own-phone window follows: an upload holds the body of the file message that
// waits for it (the objects belong to the entry until the sender takes them), a download none.
struct PhoneMsgItem
{
    QString strSessionId;
    QString strMsgId;
    bool bUpload = false;
    QList<CMessageObj *> listObjects;
};

// The conversation between the signed-in user's computer and the same user's phone: at most one
// window, its peer the user's own id (JID kind 14). It sends text, pictures and files as
// "p2p_mobile", shows what the phone sends ("p2p_pc", handed over by the main window), shows
// whether the phone is online, and follows its transfers as progress bars in the view.
// GUI thread.
class MyPhoneDialog : public CKxGeneralDialog, public CIMEventHandler
{
    Q_OBJECT
public:
    MyPhoneDialog(const QString &myId, const QString &sessionId, QWidget *parent = nullptr);
    ~MyPhoneDialog() override;

    // The window, made hidden on first use for the signed-in user.
    static MyPhoneDialog *GetInstance();
    static bool HasInstance();
    // Sign-out: the window goes without asking; its pending transfers end as a confirmed close
    // ends them.
    static void Release();

    void ShowDialog();
    void OnNewMessage(CMessageItem *item);
    void UpdatePhoneState();
    void HandleEvent(CIMEvent *event) override;

    // Sending (the phone is the peer of every message).
    void SendText(const QString &text);
    bool SendImage(const QString &path);
    void SendFile(const QString &path);
    void SendFiles(bool pick, const QStringList &files);
    bool HandleMimeData(const QMimeData *mime);
    void ClearPendingTransfers();
    void StartStateTimer();

    static CKxPushButton *CreateToolButton(const QString &normal, const QString &pressed,
        const QString &hover, const QString &toolTip, bool small, bool checkable);

    // What the tests read.
    CMyPhoneEdit *edit() const { return m_pEdit; }
    CKXWebView *view() const { return m_pWebView; }
    CKxLabel *stateLabel() const { return m_pStateLabel; }
    QWidget *bottomBar() const { return m_pBottomBar; }
    CKxApkBarcode *barcodePopup() const { return m_pBarcodePopup; }
    CKxMenu *editMenu() const { return m_pEditMenu; }
    QAction *pasteAction() const { return m_pPasteAction; }
    QTimer *stateTimer() const { return m_pStateTimer; }
    CKxPushButton *fileButton() const { return m_pFileButton; }
    CKxPushButton *captureButton() const { return m_pCaptureButton; }
    CUIPushButton *sendButton() const { return m_pSendButton; }
    const QMap<QString, PhoneMsgItem> &pending() const { return m_mapPending; }
    const QString &myId() const { return m_strMyId; }

public slots:
    void SLOT_CutAction();
    void SLOT_CopyAction();
    void SLOT_PasteAction();
    void SLOT_SelectAllAction();
    void SLOT_UndoAction();
    void SLOT_CloseBtnClick();
    void SLOT_ScreenCaptureBtnClick();
    void SLOT_SendFileBtnClick();
    void SLOT_SendBtnClick();
    void SLOT_ShowEditMenu(QContextMenuEvent *event);
    void SLOT_DeleteMessage(const QString &strMsgID);
    void SLOT_OnResendMessage(const QString &strMsgID);
    void SLOT_AddFavoriteMessage(const QString &strMsgID);
    void SLOT_RecvFile(const QString &strMsgID, bool bSaveAs);
    void SLOT_FileTaskFinished(const QString &sessionId, CIMFileTaskParam &taskInfo);
    void SLOT_FileTaskError(const QString &sessionId, CIMFileTaskParam &taskInfo);
    void FileStateTimer();
    // Shows the download barcode under the anchor (the window's state label).
    void SLOT_BarcodeBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool online();
    QString saveFolder(const char *name) const;
    void drawSent(QList<CMessageObj *> objects, const QString &localId, CMessageItem *item);
    void notice(const char *textKey);
    // Marks every pending upload failed (3) and stops every pending session, then frees them.
    void EndPendingTransfers();
    void removePending(const QString &sessionId);

    CMyPhoneEdit *m_pEdit = nullptr;
    QTimer *m_pStateTimer = nullptr;
    CKXEmotionToolbar *m_pEmotionToolbar = nullptr;
    CKxMenu *m_pEditMenu = nullptr;
    QAction *m_pCutAction = nullptr;
    QAction *m_pCopyAction = nullptr;
    QAction *m_pPasteAction = nullptr;
    QAction *m_pSelectAllAction = nullptr;
    QAction *m_pUndoAction = nullptr;
    CKxApkBarcode *m_pBarcodePopup = nullptr;
    CKxLabel *m_pStateLabel = nullptr;
    QMap<QString, PhoneMsgItem> m_mapPending;
    // The base's content layout holds the outer one.
    QVBoxLayout *m_pOuterLayout = nullptr;
    QVBoxLayout *m_pInnerLayout = nullptr;
    QWidget *m_pBottomBar = nullptr;
    CKXWebView *m_pWebView = nullptr;
    CKxPushButton *m_pFileButton = nullptr;
    CKxPushButton *m_pCaptureButton = nullptr;
    CUIPushButton *m_pSendButton = nullptr;
    QString m_strMyId;
    QString m_strSessionId;
};
