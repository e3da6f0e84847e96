#pragma once

#include "history/CKXBaseHistoryDialog.h"

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QString>

class CHistoryItemData;
class CKXChatHistory;
class CKXHistoryDialogTab;
class CKXHistorySelectedWidget;
class CKxHistoryController;
class CKxPushButtonEx;
class CKxTreelist;
class CMessageItem;
class CMessageNotificationItem;

// The unread-message box: what is still unread, by conversation (tab 0, grouped under a header
// per kind) and by notice (tab 1), the selected row's messages in a view, and buttons that open
// or drop one row or all of them. It reads and changes the store's unread list, hands opening
// to the main window and tells every window of reads and removals by the UI broadcasts; its own
// rows change only in the broadcast callbacks. Deleted when closed. GUI thread.
class CKXMessageHistoryDialog : public CKXBaseHistoryDialog
{
    Q_OBJECT
public:
    enum { MessagesTab = 0, NoticesTab = 1 };

    explicit CKXMessageHistoryDialog(QWidget *parent = nullptr);
    ~CKXMessageHistoryDialog() override;

    // Makes the tab current; with both strings the notice of that sender and message id is
    // selected at the next end of loading. Then shows the box.
    void ShowWithTab(int tab, const QString &a, const QString &b);
    void RetranslateUi();

    // The untranslated key of the header row of a conversation kind.
    static QString KindHeaderKey(int kind);

    CKXHistoryDialogTab *tabStrip() const { return m_pTab; }
    CKxTreelist *messageList() const { return m_pMessageList; }
    CKxTreelist *noticeList() const { return m_pNoticeList; }
    CKxHistoryController *messageController() const { return m_pMessageController; }
    CKxHistoryController *noticeController() const { return m_pNoticeController; }
    CKXHistorySelectedWidget *selectedStrip() const { return m_pSelected; }
    CKXChatHistory *messageView() const { return m_pView; }
    CKxPushButtonEx *openAllButton() const { return m_pOpenAllBtn; }
    CKxPushButtonEx *omitAllButton() const { return m_pOmitAllBtn; }
    CKxPushButtonEx *openButton() const { return m_pOpenBtn; }
    CKxPushButtonEx *replyButton() const { return m_pReplyBtn; }
    CKxPushButtonEx *omitButton() const { return m_pOmitBtn; }
    QString selectedKey() const { return m_strSelectedKey; }
    QString pendingKey() const { return m_strPendingKey; }

public slots:
    void SLOT_TabChanged(int nIndex);
    void SLOT_OpenAllBtnClick();
    void SLOT_OmitAllBtnClick();
    void SLOT_OpenBtnClick();
    void SLOT_ReplyBtnClick();
    void SLOT_OmitBtnClick();
    void listMessageClick(const QModelIndex &index);
    void listNoticeClick(const QModelIndex &index);
    void loadListFinish();
    void OnClose();

protected:
    void OnMessageNotificationAdded(
        const CMessageNotificationItem *item, const QString &talkerId) override;
    void OnMessageNotificationRemoved(const QString &id) override;
    void OnMessageNotificationRead(const QString &id) override;
    void OnNotificationListChanged(bool first, bool second) override;
    void OnSkinChanged() override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *CreateMessagePage();
    QWidget *CreateNoticePage();
    QWidget *createPage(bool messages, CKxHistoryController *&controller, CKxTreelist *&list);
    CKxPushButtonEx *createButton(
        const char *textKey, const QString &iconStem, int textSize, QSize size, QSize iconSize);
    CHistoryItemData *messageRow(const CMessageNotificationItem *entry);
    CHistoryItemData *noticeRow(const CMessageItem *message);
    bool AddKindHeader(int kind, int row);
    void AddNoticeRow(const CMessageItem *message);
    void ShowSelectedSession(int kind);
    // The row of the key under the list's root; invalid when there is none.
    QModelIndex rowOf(CKxTreelist *list, const QString &key) const;
    static QString rowKey(const QModelIndex &index);
    static bool isHeaderKey(const QString &key);
    // The visible list; null when neither list is visible.
    CKxTreelist *visibleList() const;
    struct VisibleList
    {
        CKxTreelist *list;
        CKxHistoryController *controller;
    };
    // Every list that is visible, with its controller.
    QList<VisibleList> visibleLists() const;
    void openRow(CKxTreelist *list, const QModelIndex &index);

    CKXHistoryDialogTab *m_pTab = nullptr;
    CKxPushButtonEx *m_pOpenAllBtn = nullptr;
    CKxPushButtonEx *m_pOmitAllBtn = nullptr;
    CKxPushButtonEx *m_pOpenBtn = nullptr;
    CKxPushButtonEx *m_pReplyBtn = nullptr;
    CKxPushButtonEx *m_pOmitBtn = nullptr;
    CKXChatHistory *m_pView = nullptr;
    QWidget *m_pMessagePage = nullptr;
    QWidget *m_pNoticePage = nullptr;
    CKxHistoryController *m_pMessageController = nullptr;
    CKxTreelist *m_pMessageList = nullptr;
    CKxHistoryController *m_pNoticeController = nullptr;
    CKxTreelist *m_pNoticeList = nullptr;
    QString m_strSelectedKey;
    QString m_strPendingKey;
    CKXHistorySelectedWidget *m_pSelected = nullptr;
    // What the main window opens a conversation row with (a portal service's link text).
    QHash<QString, QString> m_extras;
};
