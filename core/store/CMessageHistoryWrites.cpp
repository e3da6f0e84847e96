// Changes to stored messages and JIDs. One message by id: the cached copy when it is cached,
// else one statement. Many messages: the cache is flushed, then one statement.
#include "store/CMessageHistoryManager.h"

#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CPortalServiceJids.h"
#include "store/CJIDItem.h"
#include "store/StoreDbFile.h"
#include "store/messages/CMessageItem.h"

namespace {

// The id is bound last, after the values of the assignments, so each list of binds must end with
// it.
const QLatin1String kMessageById("UPDATE HistoryMessages SET %1 WHERE MsgID=?");

QString updateById(const char *assignments)
{
    return QString(kMessageById).arg(QLatin1String(assignments));
}

} // namespace

// Changes a message in one place: in the cache when it is there, otherwise in the table. The
// change runs under the lock and gets the iterator instead of the item, so it can also remove or
// re-key the entry. For a cached message no statement runs, and true means the cached copy was
// changed.
template <class Change>
bool CMessageHistoryManager::changeOneMessage(
    const QString &msgId, Change change, const QString &sql, const QVariantList &binds)
{
    if (!onOwnThread("a change of one message"))
        return false;
    enterCS();
    auto it = m_mapCachedMessages.find(msgId);
    if (it != m_mapCachedMessages.end() && it.value()->m_strMsgID == msgId) {
        change(it);
        exitCS();
        return true;
    }
    exitCS();
    // No statement means that only a cached message could have been changed, and this one isn't
    // cached.
    if (sql.isEmpty())
        return false;
    return storesql::run(getDBConn(), sql, binds, true);
}

bool CMessageHistoryManager::updateMessageState(const QString &msgId, int state)
{
    return changeOneMessage(msgId, [state](auto it) { it.value()->m_nMsgState = state; },
        updateById("MsgState=?"), { state, msgId });
}

bool CMessageHistoryManager::updateMessageCancelState(const QString &msgId, int flag)
{
    return changeOneMessage(msgId, [flag](auto it) { it.value()->m_nCancelFlag = flag; },
        updateById("CancelFlag=?"), { flag, msgId });
}

bool CMessageHistoryManager::updateMessageFileName(const QString &msgId, const QString &fileName)
{
    return changeOneMessage(msgId, [&fileName](auto it) { it.value()->m_strFileName = fileName; },
        updateById("FileName=?"), { fileName, msgId });
}

// A null item has nothing to write: a cached message then stays as it is and the call still
// returns true, while one not cached gives false.
bool CMessageHistoryManager::updateMessageContent(const QString &msgId, CMessageItem *item)
{
    const QString sql = item ? updateById("Body=?") : QString();
    // Only the table holds the stored form of the text; the cached item keeps the plain body.
    const QVariantList binds
        = item ? QVariantList { storedb::toStoredText(item->m_strBody), msgId } : QVariantList();
    return changeOneMessage(
        msgId,
        [item](auto it) {
            if (item)
                it.value()->m_strBody = item->m_strBody;
        },
        sql, binds);
}

// The cache keeps the members as a list, the table as one string in stored form, so both forms are
// prepared from the same argument.
bool CMessageHistoryManager::updateReadedMembers(const QString &msgId, const QStringList &members)
{
    return changeOneMessage(msgId,
        [&members](auto it) { it.value()->m_listReadedMembers = members; },
        updateById("MsgReadedMembers=?"),
        { storedb::toStoredText(CMessageItem::getAtIdsString(members)), msgId });
}

bool CMessageHistoryManager::setMessageNotificationRead(const QString &msgId)
{
    return changeOneMessage(
        msgId, [](auto it) { it.value()->m_nReceipt = 2; }, updateById("Receipt=2"), { msgId });
}

bool CMessageHistoryManager::setMessageHistoryItemDeleteFlag(const QString &msgId, bool deleted)
{
    const int flag = deleted ? 1 : 0;
    return changeOneMessage(msgId, [flag](auto it) { it.value()->m_nDeleteFlag = flag; },
        updateById("DeleteFlag=?"), { flag, msgId });
}

// Sets the send state and moves the message to a new id. With an item, the statement also stores
// its body and stamp. The old id goes last in the binds, since it selects the row.
bool CMessageHistoryManager::updateMessageSendStatus(
    const QString &msgId, int state, const QString &newMsgId, CMessageItem *item)
{
    QString sql;
    QVariantList binds;
    if (item) {
        sql = updateById("MsgID=?, MsgState=?, Body=?, Stamp=?");
        binds
            = { newMsgId, state, storedb::toStoredText(item->m_strBody), item->m_strStamp, msgId };
    } else {
        sql = updateById("MsgID=?, MsgState=?");
        binds = { newMsgId, state, msgId };
    }
    return changeOneMessage(
        msgId,
        [&](QHash<QString, CMessageItem *>::iterator it) {
            CMessageItem *cached = it.value();
            cached->m_strMsgID = newMsgId;
            cached->m_nMsgState = state;
            if (item)
                cached->m_strStamp = item->m_strStamp;
            // With an unchanged id the entry is already under the right key, and the lookup below
            // would find this same message and drop it.
            if (newMsgId == msgId)
                return;
            // The iterator is dead after this, so the item was fetched from it beforehand. The
            // insert comes last, once a message under the new id has been dropped, so that
            // dropping it can't take the new entry along.
            m_mapCachedMessages.erase(it);
            // One entry per id: a message cached under the new id already gives way.
            auto other = m_mapCachedMessages.find(newMsgId);
            if (other != m_mapCachedMessages.end())
                forgetCached(other.value());
            m_mapCachedMessages.insert(newMsgId, cached);
        },
        sql, binds);
}

// A cached message is dropped through forgetCached without a DELETE; otherwise its row is removed,
// not just marked.
bool CMessageHistoryManager::removeMessageHistoryItem(const QString &msgId)
{
    return changeOneMessage(msgId,
        [this](QHash<QString, CMessageItem *>::iterator it) { forgetCached(it.value()); },
        QStringLiteral("DELETE FROM HistoryMessages WHERE MsgID=?"), { msgId });
}

// Sets the flag on the cached messages and skips the statement if that covered every id. If a is
// cached and b is not, a is changed in memory and the statement then names both.
bool CMessageHistoryManager::updateMessageReadedState(QStringList msgIds, int flag)
{
    if (!onOwnThread("updateMessageReadedState"))
        return false;
    enterCS();
    bool allCached = !m_mapCachedMessages.isEmpty();
    for (const QString &id : qAsConst(msgIds)) {
        auto it = m_mapCachedMessages.find(id);
        if (it != m_mapCachedMessages.end() && it.value()->m_strMsgID == id)
            it.value()->m_nReadedFlag = flag;
        else
            allCached = false;
    }
    exitCS();
    if (allCached)
        return true;
    QVariantList binds { flag };
    for (const QString &id : qAsConst(msgIds))
        binds << id;
    // The number of ids varies: not worth keeping prepared.
    return storesql::run(getDBConn(),
        QStringLiteral("UPDATE HistoryMessages SET ReadedFlag=? WHERE MsgID IN (%1)")
            .arg(storesql::placeholders(msgIds.size())),
        binds, false);
}

// Works on both places without a flush: cached messages are changed one by one, stored ones by the
// statement. The cached receivers are compared without regard to case.
bool CMessageHistoryManager::updateMessageReadedStateByJID(const QString &jid, int flag)
{
    if (!onOwnThread("updateMessageReadedStateByJID"))
        return false;
    enterCS();
    for (CMessageItem *item : qAsConst(m_mapCachedMessages)) {
        if (item->m_strToJID.compare(jid, Qt::CaseInsensitive) == 0)
            item->m_nReadedFlag = flag;
    }
    exitCS();
    return storesql::run(getDBConn(),
        QStringLiteral("UPDATE HistoryMessages SET ReadedFlag=? WHERE ToJID=?"), { flag, jid },
        true);
}

// Selects what a bulk change of a conversation touches, going by the JID alone. With days above 0
// only rows at least that old are taken: 30 means stamps up to 30 days ago. With 0 or less there
// is no age limit.
SqlCond CMessageHistoryManager::conversationRows(const QString &jid, int days)
{
    const QString me = userId();
    SqlCond rows;
    if (jid == me) {
        // The user's own devices.
        rows = SqlCond(QStringLiteral("(Scene='p2p_pc' OR Scene='p2p_mobile') "
                                      "AND (FromJID=? OR ToJID=?)"),
            { me, me });
    } else if (!CIMSNModel::isServiceJID(jid) && getJidType(jid) == JID_TYPE_USER) {
        // A person: only the one-to-one conversation, not the person's group messages.
        rows = SqlCond(QStringLiteral("((FromJID=? AND ToJID=?) OR (FromJID=? AND ToJID=?)) "
                                      "AND Scene='p2p'"),
            { jid, me, me, jid });
    } else {
        // Groups and services: everything from or to the JID, in any scene. Services are tested
        // before the type, so none of them is treated as a person.
        rows = SqlCond(QStringLiteral("FromJID=? OR ToJID=?"), { jid, jid });
    }
    if (days > 0)
        rows.andWith(SqlCond(QStringLiteral("Stamp<=?"), { storedb::stampAfterDays(-days) }));
    return rows;
}

// Marks or unmarks the rows without removing them. The list reads pass over marked rows, while a
// read by id still finds them. If the flush fails, nothing is changed.
bool CMessageHistoryManager::setMessageHistoryItemsDeleteFlag(
    const QString &jid, int days, bool deleted)
{
    // Cached messages of the conversation would be written after the change and escape it.
    if (!saveCacheToDB())
        return false;
    const SqlCond rows = conversationRows(jid, days);
    return storesql::run(getDBConn(),
        QStringLiteral("UPDATE HistoryMessages SET DeleteFlag=? WHERE ") + rows.text,
        QVariantList { deleted ? 1 : 0 } + rows.binds, true);
}

// Removes the rows for good. The flush has to come first, or cached messages would be written back
// after the DELETE.
bool CMessageHistoryManager::removeMessageHistoryItems(const QString &jid, int days)
{
    if (!saveCacheToDB())
        return false;
    const SqlCond rows = conversationRows(jid, days);
    return storesql::run(getDBConn(),
        QStringLiteral("DELETE FROM HistoryMessages WHERE ") + rows.text, rows.binds, true);
}

// Covers Type=2 messages of all conversations, with the same age rule as conversationRows.
bool CMessageHistoryManager::removeNotificationItems(int days)
{
    if (!saveCacheToDB())
        return false;
    SqlCond rows(QStringLiteral("Type=2"));
    if (days > 0)
        rows.andWith(SqlCond(QStringLiteral("Stamp<=?"), { storedb::stampAfterDays(-days) }));
    return storesql::run(getDBConn(),
        QStringLiteral("DELETE FROM HistoryMessages WHERE ") + rows.text, rows.binds, true);
}

bool CMessageHistoryManager::removeServiceItems(int days)
{
    if (!saveCacheToDB())
        return false;
    const QStringList services = CPortalServiceJids::allServiceJIDs();
    // Ends before an IN list without entries is built; the result is false, though the flush has
    // been done.
    if (services.isEmpty())
        return false;
    QVariantList binds;
    for (const QString &jid : services)
        binds << jid;
    SqlCond rows(
        QStringLiteral("FromJID IN (%1)").arg(storesql::placeholders(services.size())), binds);
    // The stamp's question mark follows the JID list, so its bind must be added after the JIDs.
    if (days > 0)
        rows.andWith(SqlCond(QStringLiteral("Stamp<=?"), { storedb::stampAfterDays(-days) }));
    return storesql::run(getDBConn(),
        QStringLiteral("DELETE FROM HistoryMessages WHERE ") + rows.text, rows.binds, false);
}

// Moves messages stamped more than a day ahead of now to 30 days ago, so they stop sorting as the
// newest. Stamps up to one day ahead are left alone. Only the table is changed; cached messages
// are not.
bool CMessageHistoryManager::changeHistoryTimes()
{
    return storesql::run(getDBConn(),
        QStringLiteral("UPDATE HistoryMessages SET Stamp=? WHERE Stamp>?"),
        { storedb::stampAfterDays(-30), storedb::stampAfterDays(1) }, false);
}

// A pending JID is renamed in the list and no statement runs; otherwise the stored row is changed.
bool CMessageHistoryManager::updateJIDName(const QString &jid, const QString &name)
{
    if (!onOwnThread("updateJIDName"))
        return false;
    enterCS();
    for (CJIDItem *item : qAsConst(m_listPendingJIDs)) {
        if (item->m_strJid == jid) {
            item->m_strName = name;
            exitCS();
            return true;
        }
    }
    exitCS();
    return storesql::run(
        getDBConn(), QStringLiteral("UPDATE JIDs SET Name=? WHERE Jid=?"), { name, jid }, true);
}
