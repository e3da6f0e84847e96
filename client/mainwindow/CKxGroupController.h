/*
 * Declares the controller that shows teams and their members as rows of a tree. Calls name a team
 * by its id and, for member rows, add a user id and the parent index to work under. Member work is
 * packed into a job, which comes back to the class through buildJob. Apart from the chosen mute
 * action, the menu slots take no argument, so what they act on has to come from the state of the
 * controller or its tree.
 */
#pragma once

#include "mainwindow/CKxBasicController.h"

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>

class CKxMenu;
class CTeamParam;
class QAction;

// The teams: in the main window two sections (the user's own teams and the others') with the
// team rows under them; the members of one team (list modes 3 and 8, the base's current team
// id naming it); the found teams of the add-friend window (4) and the search box (5, 6).
class CKxGroupController : public CKxBasicController
{
    Q_OBJECT
public:
    static const QString MyGroupsJid;
    static const QString OtherGroupsJid;

    explicit CKxGroupController(QObject *parent = nullptr);
    ~CKxGroupController() override;

    bool expandItem(const QModelIndex &parent, bool force) override;
    // A reload is a forced expansion of the root; since expandItem is virtual, a subclass that
    // overrides it changes the reload too.
    void reloadRoot() override { expandItem(rootIndex(), true); }
    void prepareMenu(const QModelIndex &index) override;
    void createMenuActions() override;
    void retranslateMenu() override;
    virtual void reloadGroups();

    // Stores the flag and nothing more: this call does not touch rows that are already in the
    // tree.
    void setDirectoryNames(bool on) { m_directoryNames = on; }
    // The member is persistent and follows its row, but the caller gets a plain index. Use it at
    // once and fetch it again after rows change; it is invalid while there is no such row.
    QModelIndex myGroupsIndex() const { return m_myGroups; }
    QModelIndex otherGroupsIndex() const { return m_otherGroups; }
    int adminBlockSize() const { return m_adminBlock; }

    // Builds one team row from a record (id, name, portrait path) on the calling thread.
    void createGroupItem(CBasicControllerItem *record, const QModelIndex &parent, int row);
    void loadGroups(const QList<CTeamParam> &teams, const QModelIndex &parent);
    void loadGroupMembers(const QString &teamId, const QModelIndex &parent);
    void addGroupMember(const QString &teamId, const QString &uid, const QModelIndex &parent);
    void updateGroupMemberVCard(
        const QString &teamId, const QString &uid, const QModelIndex &parent);
    void updateMemberRole(const QString &teamId, const QString &uid, const QModelIndex &parent);
    void setMemberRoleIcon(
        const QString &teamId, const QString &uid, int role, const QModelIndex &parent);
    void moveGroupToTop(const QString &teamId);
    void updateGroupHeadPhoto(const QString &teamId, const QString &portraitPath);
    void removeGroupMember(const QString &teamId, const QString &uid);
    void showCreateGroupDialog(const QString &teamId);

    QAction *action(const char *slotName) const;
    CKxMenu *muteMenu() const { return m_muteMenu; }
    // Types 0 to 2 pick an entry; -1 or 3 gives null. The entries themselves start as null, so
    // check the result even for a type in range.
    QAction *muteAction(int type) const { return type >= 0 && type < 3 ? m_mute[type] : nullptr; }

signals:
    // The arguments are non-const references: the emitter needs named strings, and a directly
    // connected slot can change them.
    void atMember(QString &strUserID, QString &strUserName);

public slots:
    void actionInformation();
    void actionRefresh();
    void actionAdd();
    void actionRemove();
    void actionSearchGroup();
    void actionExitGroup();
    void actionChat();
    void actionHistory();
    void actionGroupAddMember();
    void actionGroupSetting();
    void actionAddFriend();
    void actionAtMember();
    void actionGroupMemberAdmin();
    void actionMuteSetting();
    void actionMuteGroup(QAction *pAction);

protected:
    void buildJob(const CGenDataJob &job) override;

private:
    struct MemberInputs;

    CTreeItemStyle teamStyle() const;
    void appendSection(const QString &jid, const QString &name, const QModelIndex &parent);
    void queueMember(
        int kind, const QString &teamId, const QString &uid, const QModelIndex &parent, int row);
    void buildMemberRow(const CGenDataJob &job);
    void buildGroupRow(const CBasicControllerItem *record, const QModelIndex &parent, int row,
        const CTreeItemStyle &style);
    int countAdmins(const QString &teamId) const;
    QString currentJid(QString *extra = nullptr) const;
    void leaveOrDismiss(const QString &textKey, bool dismiss);

    QPersistentModelIndex m_myGroups;
    QPersistentModelIndex m_otherGroups;
    bool m_directoryNames = false;
    int m_adminBlock = 0;
    QHash<QString, QAction *> m_actions;
    QAction *m_removeAdmin = nullptr;
    CKxMenu *m_muteMenu = nullptr;
    QAction *m_mute[3] = {};
};
