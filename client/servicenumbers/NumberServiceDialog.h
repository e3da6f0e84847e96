#pragma once

#include "foundation/CKxGeneralDialog.h"
#include "runtime/CIMEventHandler.h"
#include "servicenumbers/CSNRecords.h"
#include "servicenumbers/CSNResults.h"

#include <QString>
#include <QTimer>
#include <QUrl>

class CKXBubblePopup;
class CKXEmotionToolbar;
class CKXNumberServiceWebView;
class CKxLabel;
class CKxMenu;
class CKxPushButton;
class CKxPushButtonEx;
class CKxSNInfoPopDlg;
class CKxSNMenu;
class CMessageItem;
class CUIPushButton;
class QAction;
class QContextMenuEvent;
class QFrame;
class QMimeData;
class CMyPhoneEdit;

// The one window in which the user talks to a subscribed service number: its history and new
// pushes in the service-number view, keywords sent to its reply service with the replies shown
// in the same view, and its custom menu bar in a menu row. Switching to another service number
// reloads the window in place. A service number with a menu opens in menu mode; the send row's
// menu button switches back to it. Replies and menus are not filtered by service number: one
// that arrives after a switch is shown in the current one. GUI thread.
class NumberServiceDialog : public CKxGeneralDialog, public CIMEventHandler
{
    Q_OBJECT
public:
    // The window, made on first use (no parent) for that service-number JID; later calls
    // ignore the argument.
    static NumberServiceDialog *GetInstance(const QString &jid);
    static bool IsCreated();
    // At sign-out, kick-out and the program's end: the window goes with the user it belongs to.
    static void Release();
    ~NumberServiceDialog() override;

    // Shows the window for the service number; a new one clears the view, asks for its menu
    // and loads its stored history.
    void SetServiceNumber(int sid);
    // A new message of the current service number (the caller keeps it).
    void AppendMessage(CMessageItem *item);
    // The input's text as the user's keyword: shown, stored, asked of the reply service.
    void SendKeywordText(const QString &text);
    void ShowKeywordReply(const CSNKeywordReplyResult &reply);
    // Pasted or dropped data: an emotion picture of the picker is sent as its emoji, another
    // picture is saved; false when there is no picture to take.
    bool HandleMimeData(const QMimeData *data);

    void HandleEvent(CIMEvent *pEvent) override;
    void UpdateSkinColors() override;

    int currentSid() const { return m_nSid; }
    const CSNListItemInfo &serviceNumberInfo() const { return m_snInfo; }
    CKXNumberServiceWebView *view() const { return m_pView; }
    CMyPhoneEdit *input() const { return m_pInput; }
    QWidget *sendRow() const { return m_pSendRow; }
    QFrame *menuRow() const { return m_pMenuRow; }
    CKxSNMenu *menuBar() const { return m_pMenuBar; }
    CKxLabel *titleLabel() const { return m_pSNTitleLabel; }
    CKxPushButton *arrowButton() const { return m_pArrowButton; }
    CKxPushButtonEx *menuModeButton() const { return m_pMenuModeButton; }
    CKxPushButtonEx *openChatButton() const { return m_pOpenChatButton; }
    CKxPushButtonEx *captureButton() const { return m_pCaptureButton; }
    CUIPushButton *sendButton() const { return m_pSendButton; }
    CKxMenu *editMenu() const { return m_pEditMenu; }
    CKxSNInfoPopDlg *infoPopup() const { return m_pInfoPopup; }
    // Where pasted pictures are saved: the user's local save path and "/captures".
    static QString capturesFolder();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

public slots:
    void SLOT_CutAction();
    void SLOT_CopyAction();
    void SLOT_PasteAction();
    void SLOT_SelectAllAction();
    void SLOT_UndoAction();
    void SLOT_CloseBtnClick();
    void SLOT_ScreenCaptureBtnClick();
    void SLOT_SendBtnClick();
    void SLOT_BarcodeBtnClick();
    void SLOT_TimerSetInfoDlgCloseFlag();
    void SLOT_CloseChatDialogBtnClick();
    void SLOT_OpenChatDialogBtnClick();
    void SLOT_PopupClosed(CKXBubblePopup *pDialog);
    void SLOT_ShowEditMenu(QContextMenuEvent *event);
    void SLOT_OnSNMenuClicked(CSNMenuItem &menuInfo);
    void SLOT_ViewHistoryClicked();
    void SLOT_linkClicked(const QUrl &link);

private:
    explicit NumberServiceDialog(const QString &jid);

    QLayout *BuildTitleBar();
    QWidget *BuildContent();
    void BuildEditMenu();
    void LoadServiceHistory();
    void SetArrowImage(const QString &file);
    void CreateInfoPopup();
    void SetInfoPopup();
    // "file:///" and the icon path of the sid with "/" separators, or empty without the file.
    static QString IconUrl(int sid);
    static QString OwnPhotoUrl(const QString &userId);

    static NumberServiceDialog *s_pInstance;

    QString m_strCreationJid;
    QString m_strUserId;
    int m_nSid = 0;
    CSNListItemInfo m_snInfo;
    CKXNumberServiceWebView *m_pView = nullptr;
    CMyPhoneEdit *m_pInput = nullptr;
    QWidget *m_pSendRow = nullptr;
    QFrame *m_pMenuRow = nullptr;
    CKxSNMenu *m_pMenuBar = nullptr;
    CKxLabel *m_pSNTitleLabel = nullptr;
    CKxPushButton *m_pArrowButton = nullptr;
    CKxPushButtonEx *m_pMenuModeButton = nullptr;
    CKxPushButtonEx *m_pOpenChatButton = nullptr;
    CKxPushButtonEx *m_pCaptureButton = nullptr;
    CUIPushButton *m_pSendButton = nullptr;
    CKxSNInfoPopDlg *m_pInfoPopup = nullptr;
    bool m_bInfoPopupOpen = false;
    QTimer m_timerInfoClosed;
    CKxMenu *m_pEditMenu = nullptr;
    QAction *m_pCutAction = nullptr;
    QAction *m_pCopyAction = nullptr;
    QAction *m_pPasteAction = nullptr;
    QAction *m_pSelectAllAction = nullptr;
    QAction *m_pUndoAction = nullptr;
    CKXEmotionToolbar *m_pEmotionToolbar = nullptr;
};
