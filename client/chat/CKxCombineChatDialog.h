#pragma once

#include "chat/CChatDialog.h"
#include "foundation/CKxGeneralDialog.h"
#include "mainwindow/IMainWindowFactory.h"
#include "runtime/CIMEventHandler.h"

#include <QMap>
#include <QModelIndex>
#include <QString>

class CKxContactsController;
class CKxTreelist;
class QFrame;
class QSplitter;
class QStackedLayout;
class QVBoxLayout;

// One frameless window hosting several chat windows as pages, with the list of the hosted
// conversations on its left (shown from two on). The main window creates it while the user's
// combine setting is on, puts every chat window it opens into it and takes them out again (a
// row dragged out or double-clicked asks for that through RestoreChatDialog). A conversation
// with a new message moves to the top of the list with an unread badge. The chat windows are
// never owned. GUI thread.
class CKxCombineChatDialog : public CKxGeneralDialog,
                             public CIMEventHandler,
                             public ICombinedChatWindow
{
    Q_OBJECT
public:
    // width and height are already multiplied by the UI factor.
    CKxCombineChatDialog(QWidget *parent, int width, int height);
    ~CKxCombineChatDialog() override;

    // Hosts a chat window; one already hosted under the JID is only brought to the front.
    // Returns true.
    bool AddChatDialog(const QString &jid, CChatDialog *chat);
    // Gives a hosted chat window back as a window of its own. Returns true, also for a JID
    // not hosted.
    bool RemoveChatDialog(const QString &jid);
    CChatDialog *chatDialog(const QString &jid) const { return m_mapChatDialogs.value(jid); }
    // The widest extra width over its base panel that a hosted chat window needs for the side
    // panels it has open; 0 without hosted windows.
    int MaxSidePanelWidth() const;

    // ICombinedChatWindow (and the window's own operations of the same names).
    QWidget *widget() override { return this; }
    void AddChatDialog(const QString &jid, IChatWindow *chat, bool select) override;
    void RemoveChatDialog(IChatWindow *chat) override;
    bool HasChatDialog(const QString &jid) const override;
    int ChatDialogCount() const override { return m_mapChatDialogs.size(); }
    // The page in front, or null.
    CChatDialog *CurrentChatDialog() const override;
    // When hosted: clears the row's badge and brings the page to the front.
    void ShowChatDialog(const QString &jid) override;
    // A new message of a hosted conversation.
    void NotifyNewMessage(const QString &jid, bool atMe) override;
    void OnMessageNotificationRemoved(const QString &jid) override;
    void OnNotificationListChanged(bool first, bool second) override;
    void OnSkinChanged() override;

    // CIMEventHandler.
    void HandleEvent(CIMEvent *event) override;

    // What the tests read.
    CKxTreelist *treeList() const { return m_pTreeList; }
    CKxContactsController *controller() const { return m_pController; }
    QFrame *listFrame() const { return m_pListFrame; }
    QWidget *separator() const { return m_pSeparator; }
    QStackedLayout *pageStack() const { return m_pPageStack; }
    bool isClosing() const { return m_bClosing; }
    // The JIDs in list order, top first.
    QStringList rowJids() const;
    // The row's unread count, -1 for a JID without a row.
    int rowMessageCount(const QString &jid) const;
    QString rowTip(const QString &jid) const;
    QString rowName(const QString &jid) const;
    // Whether the row shows a photo of its own (not the default picture).
    bool rowHasPhoto(const QString &jid) const;

signals:
    // The conversation is to leave the combined window (the main window takes it out).
    void RestoreChatDialog(QWidget *chat);

public slots:
    void SLOT_DialogCloseBtnClick();
    void SLOT_DialogCloseAllBtnClick();
    void SLOT_CustomMaxRestore();
    void SLOT_resizeDialog(int width);
    void SLOT_CloseBtnClick(const QModelIndex &index);
    void listCombineClick(const QModelIndex &index);
    void listCombineDClick(const QModelIndex &index);
    void slot_dragCombineListItem(const QString &source, const QString &destination);
    void slot_dragOutCombineListItem(const QString &jid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The row's unread count to 0, repainted.
    void SelectItem(const QString &jid);
    // The hosted page in front (not while closing all).
    void ShowPage(const QString &jid);
    void UpdateListVisibility(const QString &jid, bool added);
    QModelIndex rowIndex(const QString &jid) const;
    QString jidOfIndex(const QModelIndex &index) const;
    // Shows the conversation `step` rows below the current one (wrapping); nothing with
    // fewer than two.
    void showNeighbour(int step);
    void loadUserPhoto(const QString &uid, const QString &photoPath);
    void repaintRow(const QModelIndex &index);

    QMap<QString, CChatDialog *> m_mapChatDialogs;
    bool m_bClosing = false;
    QSplitter *m_pSplitter = nullptr;
    QFrame *m_pListFrame = nullptr;
    QVBoxLayout *m_pListLayout = nullptr;
    QFrame *m_pPageFrame = nullptr;
    QStackedLayout *m_pPageStack = nullptr;
    CKxTreelist *m_pTreeList = nullptr;
    CKxContactsController *m_pController = nullptr;
    QWidget *m_pSeparator = nullptr;
    // A hosted window's own flags, given back when it leaves.
    QMap<CChatDialog *, Qt::WindowFlags> m_windowFlags;
};
