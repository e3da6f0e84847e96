#pragma once

#include "mainwindow/CKxBasicController.h"
#include "runtime/CIMEventHandler.h"

class CKxMenu;
class CRecentSessionItem;
class QAction;
class QTimer;

// The conversation list: the user's recent sessions, one row each, in the recent-session
// manager's order. Its list key (the base's current team id) picks the sessions: the group
// helper's ("group_helper_notice"), the service-number helper's ("serviceNo_helper_notice"),
// or all of them with each helper as one row.
class CKxConversationController : public CKxBasicController, public CIMEventHandler
{
    Q_OBJECT
public:
    explicit CKxConversationController(QObject *parent = nullptr);
    ~CKxConversationController() override;

    // Rebuilds the list; true when at least one session was queued.
    bool loadSessions();
    // Rebuilds one session's row at the top.
    void placeSession(const QString &jid);
    // Refreshes counts, texts and mute marks in place; an empty jid refreshes every row.
    void updateSession(const QString &jid);
    // Job 8: the jid's row takes the session's current display name.
    void refreshSessionName(const QString &jid);
    void updateGroupHeadPhoto(const QString &groupJid, const QString &headInformation);
    // One refresh of every row after the refresh interval, unless one is pending.
    void scheduleRefresh();
    bool refreshPending() const { return m_refreshPending; }
    // The interval of scheduleRefresh (2000 ms); tests shorten it.
    void setRefreshInterval(int ms) { m_refreshIntervalMs = ms; }

    void reloadRoot() override { loadSessions(); }
    void prepareMenu(const QModelIndex &index) override;
    void createMenuActions() override;
    void retranslateMenu() override;
    void HandleEvent(CIMEvent *event) override;

    // The mute rule of the rows: a service number or team of mute type 1, and the helpers.
    static bool isMuted(const QString &jid);

    QAction *chatAction() const { return m_chat; }
    QAction *historyAction() const { return m_history; }
    QAction *informationAction() const { return m_information; }
    QAction *addFriendAction() const { return m_addFriend; }
    QAction *removeFromRecentAction() const { return m_delFromRecently; }
    QAction *exitDiscussionAction() const { return m_exitDiscussion; }
    QAction *exitGroupAction() const { return m_exitGroup; }
    QAction *dismissGroupAction() const { return m_removeGroup; }
    QAction *renameDiscussionAction() const { return m_renameDiscussion; }
    CKxMenu *muteMenu() const { return m_muteMenu; }
    QAction *muteNoAction() const { return m_muteNo; }
    QAction *muteNoAlarmAction() const { return m_muteNoAlarm; }
    QAction *muteHelperAction() const { return m_muteHelper; }

public slots:
    void actionChat();
    void actionHistory();
    void actionInformation();
    void actionDelFromRecently();
    void actionExitDiscussion();
    void actionExitGroup();
    void actionRemoveGroup();
    void actionRenameDiscussion();
    void actionAddFriend();
    void actionTop() { }
    void actionMuteGroup(QAction *action);
    void refreshList();

protected:
    void buildJob(const CGenDataJob &job) override;

private:
    struct SessionInputs;

    void queueSession(CRecentSessionItem *session, int kind);
    void buildSessionRow(const CGenDataJob &job);
    QString currentJid() const;
    void leaveOrDismiss(const QString &textKey, bool dismiss);

    QAction *m_chat = nullptr;
    QAction *m_history = nullptr;
    QAction *m_information = nullptr;
    QAction *m_addFriend = nullptr;
    QAction *m_top = nullptr;
    QAction *m_delFromRecently = nullptr;
    QAction *m_exitDiscussion = nullptr;
    QAction *m_exitGroup = nullptr;
    CKxMenu *m_muteMenu = nullptr;
    QAction *m_muteNo = nullptr;
    QAction *m_muteNoAlarm = nullptr;
    QAction *m_muteHelper = nullptr;
    QAction *m_removeGroup = nullptr;
    QAction *m_renameDiscussion = nullptr;
    bool m_refreshPending = false;
    int m_refreshIntervalMs = 2000;
};
