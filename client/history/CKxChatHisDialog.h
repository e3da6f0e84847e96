#pragma once

#include "history/CKXBaseHistoryDialog.h"

#include <QString>

class CKxFriendHisMsg;
class CKxHistoryTab;

// The chat history window: the conversations stored on this machine, persons on tab 0 and
// groups and discussions on tab 1, each with its page of messages. One exists at a time: the
// main window creates it without parent, keeps it until sigDelete, and on every request shows
// it (ShowSession for a given conversation). Closing deletes it. GUI thread.
class CKxChatHisDialog : public CKXBaseHistoryDialog
{
    Q_OBJECT
public:
    enum { PersonTab = 0, GroupTab = 1, DiscussionTab = 2, NoticeTab = 3, PortalTab = 4 };

    explicit CKxChatHisDialog(QWidget *parent = nullptr);
    ~CKxChatHisDialog() override;

    // Shows and raises the window; on a tab with a page, makes it current, reloads its list and
    // selects the id once loaded. A tab without a page (2, 3, 4) changes nothing else.
    void ShowSession(int nTabIndex, const QString &strID);
    // Shows the window normal when it was minimised and brings it to the front.
    void raiseWindow();

    CKxHistoryTab *tabStrip() const { return m_pTab; }
    // Null for a tab without a page.
    CKxFriendHisMsg *page(int index) const;

    void OnSkinChanged() override;

public slots:
    void SLOT_TabChanged(int nIndex);
    void OnClose();

private:
    CKxHistoryTab *m_pTab = nullptr;
    CKxFriendHisMsg *m_pPages[2] = {};
};
