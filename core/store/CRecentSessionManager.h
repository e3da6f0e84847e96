#pragma once

#include "runtime/KxCore2Global.h"
#include "store/CBaseManager.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class CDbConnection;
class CRecentSessionItem;
class CUserAccount;

// The signed-in user's conversation list, newest first. Groups and service numbers the user has
// folded away (mute setting 2) are gathered under two helper sessions. The sessions live in
// memory; a session a message adds or refreshes is written through to RecentSessions at once (in
// the batch of the push that brought it), the account's flush writes them all, and the table is
// read at the first getAllRecentSessions. Every item handed out is a copy the caller owns.
class KXCORE2_EXPORT CRecentSessionManager : public CBaseManager
{
public:
    // The account whose mute settings, unread messages and history the sessions use (not owned;
    // may be null).
    explicit CRecentSessionManager(CUserAccount *account = nullptr);
    ~CRecentSessionManager() override;

    // Adds or refreshes the item's conversation; a folded one also refreshes its helper, and the
    // item is then rewritten into the helper. True when the item has content.
    bool addRecentSession(CRecentSessionItem *item);
    QList<CRecentSessionItem *> getAllRecentSessions();
    QList<CRecentSessionItem *> getGroupHelperRecentSessions();
    QList<CRecentSessionItem *> getSNHelperRecentSessions();
    CRecentSessionItem *getRecentSession(const QString &jid);
    bool removeRecentSession(const QString &jid);
    bool updateRecentSessionJIDName(const QString &jid, const QString &name);
    void clearAtMeFlag(QString jid);
    void clearUnreadCounts(const QString &jid);
    void clearGroupHelperUnreaded();
    void clearSNHelperUnreaded();
    // Removes the group and discussion sessions of groups not in the list.
    void checkGroupRecentSessions(QStringList groupIds);
    bool clearAllRecentSessions();
    void saveCacheToDB();
    // Drops the sessions unwritten (another user's database comes next).
    void clearCache();
    // The ids with a stored session, most recent first, then the others; the ids found leave
    // the given list.
    QStringList sortGroups(QStringList &groupIds);

private:
    enum Helper { GroupHelper, ServiceNoHelper };

    CDbConnection *db() const;
    bool isFolded(const CRecentSessionItem *item, Helper helper) const;
    CRecentSessionItem *findSession(const QString &jid) const;
    CRecentSessionItem *GetGroupHelperItem() const { return findSession(helperJid(GroupHelper)); }
    CRecentSessionItem *GetServiceNOHelperItem() const
    {
        return findSession(helperJid(ServiceNoHelper));
    }
    static QString helperJid(Helper helper);
    static QString helperName(Helper helper);
    static QString helperUnreadText(Helper helper, int count);
    // The name a helper shows for the folded conversation jid; false when it is not known.
    bool foldedName(Helper helper, const QString &jid, QString &name) const;
    void refreshHelper(Helper helper, CRecentSessionItem *item, bool newlyMarked);
    void clearHelperUnreaded(Helper helper);
    QList<CRecentSessionItem *> helperSessions(Helper helper);
    int unreadMessages(const QString &jid) const;
    void moveToFront(CRecentSessionItem *session);

    void LoadFromDb();
    void addRecentSessionDB(const CRecentSessionItem *item);
    bool write(const QString &sql, const QVariantList &binds, const QString &key = QString());
    bool checkRecentSessionExist(const QString &jid);

    void forgetSession(CRecentSessionItem *session);

    CUserAccount *m_pAccount;
    QList<CRecentSessionItem *> m_listSessions;
    // The session of each JID in the list (a JID has one).
    QHash<QString, CRecentSessionItem *> m_sessionsByJid;
    bool m_bLoaded = false;
};
