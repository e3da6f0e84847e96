#include "store/CRecentSessionManager.h"

#include "models/IMJidType.h"
#include "runtime/CUtil.h"
#include "servicenumbers/CIMSNModel.h"
#include "store/CMessageHistoryManager.h"
#include "store/CMessageNotificationManager.h"
#include "store/CRecentSessionItem.h"
#include "store/CUserAccount.h"
#include "store/HistorySql.h"
#include "store/IUserAccountHost.h"
#include "store/StoreDbFile.h"
#include "store/messages/MessageItemContext.h"

CRecentSessionManager::CRecentSessionManager(CUserAccount *account)
    : m_pAccount(account)
{
}

CRecentSessionManager::~CRecentSessionManager()
{
    qDeleteAll(m_listSessions);
}

CDbConnection *CRecentSessionManager::db() const
{
    return m_pAccount ? m_pAccount->getMessageHistoryManager()->getDBConn() : nullptr;
}

QString CRecentSessionManager::helperJid(Helper helper)
{
    return helper == GroupHelper ? CRecentSessionItem::GroupHelperJID
                                 : CRecentSessionItem::ServiceNoHelperJID;
}

QString CRecentSessionManager::helperName(Helper helper)
{
    return msgctx::tr(
        helper == GroupHelper ? "IDS_TAB_TITLE_GROUPHELPER" : "IDS_TAB_TITLE_SNHELPER");
}

QString CRecentSessionManager::helperUnreadText(Helper helper, int count)
{
    return msgctx::tr(helper == GroupHelper ? "IDS_MESSAGE_GROUPHELPER_UNREADED"
                                            : "IDS_MESSAGE_SNHELPER_UNREADED")
        .arg(count);
}

bool CRecentSessionManager::isFolded(const CRecentSessionItem *item, Helper helper) const
{
    if (!m_pAccount)
        return false;
    if (helper == GroupHelper)
        return item->m_nType == JID_TYPE_GROUP && m_pAccount->GetGroupMuteType(item->m_strJID) == 2;
    return item->m_nType == JID_TYPE_SERVICE_NO
        && m_pAccount->GetServiceNoMuteType(item->m_strJID) == 2;
}

bool CRecentSessionManager::foldedName(Helper helper, const QString &jid, QString &name) const
{
    const IUserAccountHost *host = m_pAccount ? m_pAccount->getHost() : nullptr;
    if (helper == GroupHelper)
        return host && host->groupName(jid, name);
    const int sid = CIMSNModel::getSidFromJID(jid);
    name = host ? host->serviceNumberName(sid) : CIMSNModel::getServiceJID(sid);
    return true;
}

CRecentSessionItem *CRecentSessionManager::findSession(const QString &jid) const
{
    // Every message arriving asks: by the JID, not along the list.
    return m_sessionsByJid.value(jid);
}

void CRecentSessionManager::forgetSession(CRecentSessionItem *session)
{
    auto it = m_sessionsByJid.find(session->m_strJID);
    if (it != m_sessionsByJid.end() && it.value() == session)
        m_sessionsByJid.erase(it);
}

int CRecentSessionManager::unreadMessages(const QString &jid) const
{
    // Taken inside this manager's lock: the unread manager never waits for it.
    return m_pAccount ? m_pAccount->getMessageNotificationManager()->countJIDMessages(jid, true)
                      : 0;
}

void CRecentSessionManager::moveToFront(CRecentSessionItem *session)
{
    m_listSessions.removeOne(session);
    m_listSessions.prepend(session);
}

bool CRecentSessionManager::addRecentSession(CRecentSessionItem *item)
{
    if (!item)
        return false;
    enterCS();
    bool added = false;
    bool newlyMarked = false;
    if (!item->m_strContent.isEmpty()) {
        CRecentSessionItem *session = findSession(item->m_strJID);
        if (session) {
            session->m_strContent = item->m_strContent;
            session->m_strName = item->m_strName;
            session->m_time = item->m_time;
            session->m_strTime = item->m_strTime;
            session->m_nType = item->m_nType;
            if (!item->m_strExtra.isEmpty())
                session->m_strExtra = item->m_strExtra;
            if (session->m_nHelperUnreadCounts == 0) {
                session->m_nHelperUnreadCounts = 1;
                newlyMarked = true;
            }
            item->m_nHelperUnreadCounts = session->m_nHelperUnreadCounts;
            moveToFront(session);
        } else {
            session = new CRecentSessionItem();
            session->m_strJID = item->m_strJID;
            session->m_strName = item->m_strName;
            session->m_nType = item->m_nType;
            session->m_strContent = item->m_strContent;
            session->m_strExtra = item->m_strExtra;
            session->m_strTime = item->m_strTime;
            session->m_bTop = item->m_bTop;
            session->m_time = item->m_time;
            session->m_nUnreadCounts = item->m_nUnreadCounts;
            session->m_nHelperUnreadCounts = 1;
            item->m_nHelperUnreadCounts = 1;
            newlyMarked = true;
            m_listSessions.prepend(session);
            m_sessionsByJid.insert(session->m_strJID, session);
        }
        added = true;
    }
    QList<CRecentSessionItem> changed;
    if (added)
        changed << *m_listSessions.first();
    for (Helper kind : { GroupHelper, ServiceNoHelper }) {
        if (!isFolded(item, kind))
            continue;
        refreshHelper(kind, item, newlyMarked);
        if (const CRecentSessionItem *helper = findSession(helperJid(kind)))
            changed << *helper;
        break;
    }
    exitCS();
    // Written at once, or with the push that brought the message.
    for (const CRecentSessionItem &session : qAsConst(changed))
        addRecentSessionDB(&session);
    return added;
}

void CRecentSessionManager::refreshHelper(Helper kind, CRecentSessionItem *item, bool newlyMarked)
{
    CRecentSessionItem *helper = findSession(helperJid(kind));
    if (!helper) {
        helper = new CRecentSessionItem();
        if (kind == GroupHelper) {
            helper->m_strContent = item->m_strContent;
            helper->m_strExtra = item->m_strExtra;
            helper->m_strTime = item->m_strTime;
            helper->m_time = item->m_time;
        } else {
            helper->clone(item);
        }
        helper->m_strJID = helperJid(kind);
        helper->m_nType = CRecentSessionItem::HelperType;
        helper->m_nUnreadCounts = 0;
        helper->m_nHelperUnreadCounts = 0;
        helper->m_bTop = false;
        helper->m_strName = helperName(kind);
        m_listSessions.prepend(helper);
        m_sessionsByJid.insert(helper->m_strJID, helper);
    }
    if (newlyMarked)
        ++helper->m_nHelperUnreadCounts;
    if (helper->m_nHelperUnreadCounts > 0) {
        helper->m_strContent = helperUnreadText(kind, helper->m_nHelperUnreadCounts);
    } else {
        QString name;
        if (foldedName(kind, item->m_strJID, name))
            helper->m_strContent = name;
    }
    helper->m_time = item->m_time;
    helper->m_strTime = item->m_strTime;
    moveToFront(helper);

    item->m_strJID = helper->m_strJID;
    item->m_strName = helper->m_strName;
    item->m_nType = helper->m_nType;
    item->m_strContent = helper->m_strContent;
    item->m_strExtra = helper->m_strExtra;
    item->m_strTime = helper->m_strTime;
    item->m_bTop = helper->m_bTop;
    item->m_time = helper->m_time;
    item->m_nHelperUnreadCounts = helper->m_nHelperUnreadCounts;
    item->m_nUnreadCounts = helper->m_nHelperUnreadCounts;
}

QList<CRecentSessionItem *> CRecentSessionManager::getAllRecentSessions()
{
    QList<CRecentSessionItem *> result;
    enterCS();
    LoadFromDb();
    CRecentSessionItem *helpers[2] = { GetGroupHelperItem(), GetServiceNOHelperItem() };
    // The copies of the stored helpers in the result.
    CRecentSessionItem *helperCopies[2] = { nullptr, nullptr };
    int counters[2] = { 0, 0 };
    for (const CRecentSessionItem *session : qAsConst(m_listSessions)) {
        Helper kind = GroupHelper;
        if (isFolded(session, GroupHelper))
            kind = GroupHelper;
        else if (isFolded(session, ServiceNoHelper))
            kind = ServiceNoHelper;
        else {
            auto *copy = new CRecentSessionItem(*session);
            if (!copy->isHelper()) {
                copy->m_nUnreadCounts = unreadMessages(copy->m_strJID);
                if (copy->m_nUnreadCounts == 0)
                    copy->m_strExtra.clear();
            } else {
                helperCopies[session == helpers[GroupHelper] ? GroupHelper : ServiceNoHelper]
                    = copy;
            }
            result << copy;
            continue;
        }

        CRecentSessionItem *&helper = helpers[kind];
        if (!helper) {
            // Made for this list only; it stands where the first folded session was met.
            helper = new CRecentSessionItem();
            if (kind == GroupHelper) {
                *helper = *session;
                helper->m_nUnreadCounts = 0;
                helper->m_nHelperUnreadCounts = 0;
            } else {
                helper->clone(session);
                helper->m_nUnreadCounts = 0;
            }
            helper->m_strJID = helperJid(kind);
            helper->m_nType = CRecentSessionItem::HelperType;
            helper->m_bTop = false;
            helper->m_strName = helperName(kind);
            helper->m_strExtra.clear();
            result << helper;
        }
        QString name;
        if (kind == GroupHelper) {
            if (helper->m_time < session->m_time && foldedName(kind, session->m_strJID, name))
                helper->m_strContent = name;
        } else if (foldedName(kind, session->m_strJID, name)) {
            helper->m_strContent = name;
        }
        if (session->m_nHelperUnreadCounts > 0)
            ++counters[kind];
    }
    for (int kind : { GroupHelper, ServiceNoHelper }) {
        CRecentSessionItem *helper = helpers[kind];
        if (!helper)
            continue;
        if (counters[kind] > 0) {
            helper->m_nUnreadCounts = counters[kind];
            helper->m_nHelperUnreadCounts = counters[kind];
            helper->m_strContent = helperUnreadText(Helper(kind), counters[kind]);
        }
        // The list shows a stored helper as the walk left it, not as it was when reached.
        if (helperCopies[kind])
            *helperCopies[kind] = *helper;
    }
    exitCS();
    return result;
}

QList<CRecentSessionItem *> CRecentSessionManager::helperSessions(Helper kind)
{
    QList<CRecentSessionItem *> result;
    enterCS();
    for (const CRecentSessionItem *session : qAsConst(m_listSessions)) {
        if (!isFolded(session, kind))
            continue;
        auto *copy = new CRecentSessionItem(*session);
        copy->m_nUnreadCounts = unreadMessages(copy->m_strJID);
        result << copy;
    }
    exitCS();
    return result;
}

QList<CRecentSessionItem *> CRecentSessionManager::getGroupHelperRecentSessions()
{
    return helperSessions(GroupHelper);
}

QList<CRecentSessionItem *> CRecentSessionManager::getSNHelperRecentSessions()
{
    return helperSessions(ServiceNoHelper);
}

CRecentSessionItem *CRecentSessionManager::getRecentSession(const QString &jid)
{
    enterCS();
    CRecentSessionItem *copy = nullptr;
    if (const CRecentSessionItem *session = findSession(jid)) {
        copy = new CRecentSessionItem(*session);
        if (copy->isHelper()) {
            copy->m_nUnreadCounts = copy->m_nHelperUnreadCounts;
        } else {
            copy->m_nUnreadCounts = unreadMessages(jid);
            if (copy->m_nUnreadCounts == 0)
                copy->m_strExtra.clear();
        }
    }
    exitCS();
    return copy;
}

bool CRecentSessionManager::removeRecentSession(const QString &jid)
{
    enterCS();
    for (auto it = m_listSessions.begin(); it != m_listSessions.end();) {
        if ((*it)->m_strJID == jid) {
            forgetSession(*it);
            delete *it;
            it = m_listSessions.erase(it);
        } else {
            ++it;
        }
    }
    exitCS();
    return write(QStringLiteral("DELETE FROM RecentSessions WHERE JID=?"), { jid });
}

bool CRecentSessionManager::updateRecentSessionJIDName(const QString &jid, const QString &name)
{
    enterCS();
    CRecentSessionItem *session = findSession(jid);
    if (session)
        session->m_strName = name;
    exitCS();
    if (!checkRecentSessionExist(jid))
        return session != nullptr;
    return write(QStringLiteral("UPDATE RecentSessions SET Name=? WHERE JID=?"), { name, jid });
}

void CRecentSessionManager::clearAtMeFlag(QString jid)
{
    enterCS();
    for (auto it = m_listSessions.rbegin(); it != m_listSessions.rend(); ++it) {
        if ((*it)->m_strJID == jid) {
            (*it)->m_strExtra.clear();
            break;
        }
    }
    exitCS();
    write(QStringLiteral("UPDATE RecentSessions SET Extra=? WHERE JID=?"),
        { QString(QLatin1String("")), jid });
}

void CRecentSessionManager::clearUnreadCounts(const QString &jid)
{
    enterCS();
    if (CRecentSessionItem *session = findSession(jid)) {
        session->m_nUnreadCounts = 0;
        session->m_nHelperUnreadCounts = 0;
    }
    exitCS();
}

void CRecentSessionManager::clearHelperUnreaded(Helper kind)
{
    enterCS();
    QString firstContent;
    bool haveContent = false;
    for (CRecentSessionItem *session : qAsConst(m_listSessions)) {
        if (!isFolded(session, kind))
            continue;
        session->m_nHelperUnreadCounts = 0;
        if (!haveContent && !session->m_strContent.isEmpty()) {
            firstContent = session->m_strContent;
            haveContent = true;
        }
    }
    if (CRecentSessionItem *helper = findSession(helperJid(kind))) {
        helper->m_nUnreadCounts = 0;
        helper->m_nHelperUnreadCounts = 0;
        helper->m_strContent = firstContent;
    }
    exitCS();
}

void CRecentSessionManager::clearGroupHelperUnreaded()
{
    clearHelperUnreaded(GroupHelper);
}

void CRecentSessionManager::clearSNHelperUnreaded()
{
    clearHelperUnreaded(ServiceNoHelper);
}

void CRecentSessionManager::checkGroupRecentSessions(QStringList groupIds)
{
    enterCS();
    for (int i = m_listSessions.size() - 1; i >= 0; --i) {
        CRecentSessionItem *session = m_listSessions.at(i);
        const bool team
            = session->m_nType == JID_TYPE_GROUP || session->m_nType == JID_TYPE_DISCUSSION;
        if (team && !groupIds.contains(session->m_strJID)) {
            forgetSession(session);
            delete session;
            m_listSessions.removeAt(i);
        }
    }
    exitCS();
    QVariantList binds;
    for (const QString &id : qAsConst(groupIds))
        binds << id;
    write(QStringLiteral("DELETE FROM RecentSessions WHERE (Type=2 OR Type=3) AND JID NOT IN (%1)")
              .arg(storesql::placeholders(groupIds.size())),
        binds);
}

bool CRecentSessionManager::clearAllRecentSessions()
{
    return write(QStringLiteral("DELETE FROM RecentSessions"), {});
}

bool CRecentSessionManager::write(const QString &sql, const QVariantList &binds, const QString &key)
{
    // In the order they were made, after the writes still waiting in the history's file.
    CMessageHistoryManager *history = m_pAccount ? m_pAccount->getMessageHistoryManager() : nullptr;
    return history && history->getDBConn() && history->writeThrough(sql, binds, key);
}

bool CRecentSessionManager::checkRecentSessionExist(const QString &jid)
{
    storesql::Rows rows(
        db(), QStringLiteral("SELECT 1 FROM RecentSessions WHERE JID=? LIMIT 1"), { jid });
    return rows.next();
}

void CRecentSessionManager::addRecentSessionDB(const CRecentSessionItem *item)
{
    const QString content = storedb::toStoredText(item->m_strContent);
    const QString stamp = storedb::toStamp(item->m_time);
    const int top = item->m_bTop ? 1 : 0;
    // The row of the JID, or a new one: both statements, so that it holds whether or not a
    // statement still waiting has made it. A session written again in one batch is written once.
    write(QStringLiteral("UPDATE RecentSessions SET Name=?, Content=?, Extra=?, modifydate=?, "
                         "Top=?, Type=?, UnreadCounts=?, HelperUnreadCounts=? WHERE JID=?"),
        { item->m_strName, content, item->m_strExtra, stamp, top, item->m_nType,
            item->m_nUnreadCounts, item->m_nHelperUnreadCounts, item->m_strJID },
        QStringLiteral("recent-update:") + item->m_strJID);
    write(QStringLiteral("INSERT INTO RecentSessions (JID, Name, Type, Content, Extra, modifydate, "
                         "Top, UnreadCounts, HelperUnreadCounts) SELECT ?, ?, ?, ?, ?, ?, ?, ?, ? "
                         "WHERE NOT EXISTS (SELECT 1 FROM RecentSessions WHERE JID=?)"),
        { item->m_strJID, item->m_strName, item->m_nType, content, item->m_strExtra, stamp, top,
            item->m_nUnreadCounts, item->m_nHelperUnreadCounts, item->m_strJID },
        QStringLiteral("recent-insert:") + item->m_strJID);
}

void CRecentSessionManager::saveCacheToDB()
{
    CMessageHistoryManager *history = m_pAccount ? m_pAccount->getMessageHistoryManager() : nullptr;
    if (!history || !history->getDBConn())
        return;
    enterCS();
    QList<CRecentSessionItem> sessions;
    for (const CRecentSessionItem *session : qAsConst(m_listSessions))
        sessions << *session;
    exitCS();
    history->beginBatch();
    for (const CRecentSessionItem &session : qAsConst(sessions))
        addRecentSessionDB(&session);
    history->endBatch();
}

void CRecentSessionManager::clearCache()
{
    enterCS();
    qDeleteAll(m_listSessions);
    m_listSessions.clear();
    m_sessionsByJid.clear();
    m_bLoaded = false;
    exitCS();
}

void CRecentSessionManager::LoadFromDb()
{
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    storesql::Rows rows(db(),
        QStringLiteral("SELECT JID, Name, Type, Content, Extra, modifydate, Top, UnreadCounts, "
                       "HelperUnreadCounts FROM RecentSessions ORDER BY modifydate DESC"),
        {}, false);
    while (rows.next()) {
        const storesql::Rows &q = rows;
        const QString jid = q.value(0).toString();
        if (findSession(jid))
            continue;
        auto *session = new CRecentSessionItem();
        session->m_strJID = jid;
        session->m_strName = q.value(1).toString();
        session->m_nType = q.value(2).toInt();
        session->m_strContent = storedb::fromStoredText(q.value(3).toString());
        session->m_strExtra = q.value(4).toString();
        session->setTime(storedb::fromStamp(q.value(5).toString()));
        session->m_bTop = q.value(6).toInt() != 0;
        session->m_nUnreadCounts = q.value(7).toInt();
        session->m_nHelperUnreadCounts = q.value(8).toInt();
        m_listSessions.append(session);
        m_sessionsByJid.insert(jid, session);
    }
}

QStringList CRecentSessionManager::sortGroups(QStringList &groupIds)
{
    QStringList sorted;
    QVariantList binds;
    for (const QString &id : qAsConst(groupIds))
        binds << id;
    {
        storesql::Rows rows(db(),
            QStringLiteral("SELECT JID FROM RecentSessions WHERE JID IN (%1) ORDER BY modifydate "
                           "DESC")
                .arg(storesql::placeholders(groupIds.size())),
            binds, false);
        while (rows.next()) {
            const QString jid = rows.value(0).toString();
            sorted << jid;
            groupIds.removeOne(jid);
        }
    }
    return sorted + groupIds;
}
