#pragma once

#include "runtime/CIMEventHandler.h"

#include <QFrame>
#include <QHash>
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <vector>

class CKxDiscusstionController;
class CKxGroupController;
class CKxLabel;
class CKxLineEdit;
class CKxPushButton;
class CKxTabWidget;
class CKxTreelist;
class QLabel;
class QTimer;

// The member panel in the side area of a team or discussion chat window: a title with the member
// count, for a team a search row, and the member rows, which the main window's list controllers
// build (their look, order and context menu). It follows membership, manager and owner changes
// of its own team, applies queued presence changes one member per tick and asks for the cards
// of the rows on screen. GUI thread.
class CKXMemberList : public QFrame, public CIMEventHandler
{
    Q_OBJECT
public:
    // The intervals the panel runs on; tests shorten them.
    struct Timings
    {
        int statusAddDelayMs = 2000; // follow the members' presence this long after construction
        int presenceTickMs = 100; // one queued member update per tick
        int searchDelayMs = 300; // typing pause before a search runs
        int vcardCheckMs = 2000; // card check of the rows on screen
    };
    // What panels built from now on use; the chat window's panels take these.
    static void setDefaultTimings(const Timings &timings);
    static Timings defaultTimings();

    CKXMemberList(bool bIsGroup, QWidget *parent, const QString &strGroupId);
    ~CKXMemberList() override;

    void updateMemberCount();
    // Hands the presence model exactly the accounts this panel added, once; none when the add
    // has not run yet, and the pending add is then dropped.
    void removeMembersFromStatusUpdateList();
    void queueGroupMemberUpdate(const QString &groupId, const QString &memberId, int code);
    void queueDiscussionMemberUpdate(const QString &groupId, const QString &memberId, int code);
    void updateMemberInfo(const QString &memberId);
    void applySkinColors();
    void HandleEvent(CIMEvent *pEvent) override;

    // Runs the search of the text (group mode); whether at least one member was found.
    bool searchMembers(const QString &text);
    void reloadGroupMembers(const QString &groupId);
    void reloadDiscussionMembers(const QString &groupId);

    bool isGroup() const { return m_bIsGroup; }
    QString groupId() const { return m_strGroupId; }
    CKxGroupController *groupController() const { return m_pGroupController; }
    CKxGroupController *groupSearchController() const { return m_pGroupSearchController; }
    CKxDiscusstionController *discussionController() const { return m_pDiscussionController; }
    CKxDiscusstionController *discussionSearchController() const
    {
        return m_pDiscussionSearchController;
    }
    QFrame *titleFrame() const { return m_pTitleFrame; }
    CKxLabel *titleLabel() const { return m_pTitleLabel; }
    CKxPushButton *searchButton() const { return m_pSearchBtn; }
    QFrame *searchFrame() const { return m_pSearchFrame; }
    CKxLineEdit *searchEdit() const { return m_pSearchEdit; }
    CKxTreelist *memberTree() const { return m_pMemberTree; }
    CKxTreelist *searchTree() const { return m_pSearchTree; }
    QLabel *noResultLabel() const { return m_pNoResultLabel; }
    CKxTabWidget *pages() const { return m_pPages; }
    int currentPage() const;
    // Member id -> pending update code.
    const QHash<QString, int> &pendingUpdates() const { return m_pendingUpdates; }
    bool searchDelayRunning() const { return m_pSearchTimer != nullptr; }
    // The accounts handed to the presence model and not yet taken back.
    QStringList statusAccounts() const { return m_statusAccounts; }

public slots:
    void SLOT_OnTextSearchBtnClick();
    void SLOT_OnTextStartSearchBtnClick();
    void OnEditFocusOut();
    void OnEditFocus();
    void slot_OnEditChanged(const QString &text);
    void addMembersToStatusUpdateList();
    void slot_UpdateMemberVcard();
    void slot_UpdateMemberPresence();
    void listGroupClick(const QModelIndex &index);
    void listDiscussionClick(const QModelIndex &index);
    void searchListGroupClick(const QModelIndex &index);
    void searchListDiscussionClick(const QModelIndex &index);
    void listGroupDoubleClick(const QModelIndex &index);
    void searchListGroupDoubleClick(const QModelIndex &index);
    void listDiscussionDoubleClick(const QModelIndex &index);
    void searchListDiscussionDoubleClick(const QModelIndex &index);
    void listGroupRClick(const QModelIndex &index);
    void searchListGroupRClick(const QModelIndex &index);
    void listDiscussionRClick(const QModelIndex &index);
    void searchListDiscussionRClick(const QModelIndex &index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildGroupTitle();
    void buildDiscussionTitle();
    void buildTrees();
    void buildPages();
    void queueUpdate(const QString &memberId, int code);
    void restartSearchDelay();
    void stopSearchDelay();
    void showPage(int page);
    void retranslate();

    // The rows found on screen at the last card check, shared by every panel.
    static std::vector<QModelIndex> s_lastVisibleIndexes;

    bool m_bIsGroup = true;
    QString m_strGroupId;
    Timings m_timings;
    QFrame *m_pTitleFrame = nullptr;
    CKxLabel *m_pTitleLabel = nullptr;
    CKxPushButton *m_pSearchBtn = nullptr;
    QFrame *m_pSearchFrame = nullptr;
    CKxLineEdit *m_pSearchEdit = nullptr;
    CKxTreelist *m_pMemberTree = nullptr;
    CKxTreelist *m_pSearchTree = nullptr;
    QLabel *m_pNoResultLabel = nullptr;
    CKxTabWidget *m_pPages = nullptr;
    CKxGroupController *m_pGroupController = nullptr;
    CKxGroupController *m_pGroupSearchController = nullptr;
    CKxDiscusstionController *m_pDiscussionController = nullptr;
    CKxDiscusstionController *m_pDiscussionSearchController = nullptr;
    QTimer *m_pVcardTimer = nullptr;
    QTimer *m_pPresenceTimer = nullptr;
    QTimer *m_pSearchTimer = nullptr;
    QTimer *m_pStatusAddTimer = nullptr;
    QHash<QString, int> m_pendingUpdates;
    QStringList m_statusAccounts;
    bool m_statusListClosed = false;
};
