/*
 * Keeps an account's new-message entries in memory, adding new ones at the front, and mirrors them
 * in the NewMessages table. Adding, marking as read and removing by JID or id change the list
 * under the lock and send the matching statement once it is released; while no file is open the
 * statement is skipped. loadFromDB brings stored entries into the list, and saveCacheToDB later
 * rewrites the table from it. For display, entries are copied and merged by JID, and fillData
 * completes the copies with names and texts from the host and the message history.
 */
#include "store/CMessageNotificationManager.h"

#include "runtime/CKxClock.h"
#include "runtime/CUserSettings.h"
#include "runtime/CUtil.h"
#include "store/CJIDItem.h"
#include "store/CMessageHistoryManager.h"
#include "store/CRecentSessionManager.h"
#include "store/CUserAccount.h"
#include "store/HistorySql.h"
#include "store/IUserAccountHost.h"
#include "store/StoreDbFile.h"
#include "store/StoreLog.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QSet>

CMessageNotificationManager::CMessageNotificationManager(CUserAccount *account)
    : m_pAccount(account)
{
}

CMessageNotificationManager::~CMessageNotificationManager()
{
    qDeleteAll(m_listItems);
}

// Bit 2 of the mask admits notices and bit 1 everything else, so 3 takes both and 0 takes none.
bool CMessageNotificationManager::passesMask(const CMessageNotificationItem *item, int kindMask)
{
    return isMessageNotice(item->m_nMsgType) ? (kindMask & 2) != 0 : (kindMask & 1) != 0;
}

// The flag asks for ordinary messages: true matches entries that are not notices, false matches
// notices.
bool CMessageNotificationManager::isKind(const CMessageNotificationItem *item, bool messages)
{
    return isMessageNotice(item->m_nMsgType) != messages;
}

// Finds the entry for a JID and message id; the callers hold the lock. The key set rules out
// unknown pairs without walking the list. Entries without an id are never found, so they don't
// count as duplicates.
CMessageNotificationItem *CMessageNotificationManager::findEntry(
    const QString &jid, const QString &msgId) const
{
    if (msgId.isEmpty() || !m_entryKeys.contains(entryKey(jid, msgId)))
        return nullptr;
    for (CMessageNotificationItem *item : m_listItems) {
        if (item->m_strMsgId == msgId && item->m_strJID == jid)
            return item;
    }
    return nullptr;
}

// Callers release this manager's lock before coming here, as the history does the writing.
void CMessageNotificationManager::write(const QString &sql, const QVariantList &binds)
{
    CMessageHistoryManager *history = m_pAccount ? m_pAccount->getMessageHistoryManager() : nullptr;
    // Without an open file the list is the only copy until the next saveCacheToDB.
    if (history && history->getDBConn())
        history->writeThrough(sql, binds);
}

// Stores a copy, so the caller keeps its own item. If the pair of JID and message id is already
// listed, only the prompt and at-me flags are taken over; its place, time and read state stay.
bool CMessageNotificationManager::addNewMessage(CMessageNotificationItem *item)
{
    if (!item)
        return false;
    enterCS();
    CMessageNotificationItem *known = findEntry(item->m_strJID, item->m_strMsgId);
    if (known) {
        known->m_nPromptFlag = item->m_nPromptFlag;
        known->m_bAtMe = item->m_bAtMe;
        // Values are copied while the lock is held, because the entry may be deleted as soon as it
        // is released.
        const QVariantList binds { known->m_nPromptFlag, known->m_bAtMe ? 1 : 0, known->m_strJID,
            known->m_strMsgId };
        exitCS();
        write(QStringLiteral("UPDATE NewMessages SET PromptFlag=?, AtMeFlag=? WHERE JID=? AND "
                             "MsgID=?"),
            binds);
        return false;
    }
    auto *copy = new CMessageNotificationItem(*item);
    CMessageHistoryManager *history = m_pAccount ? m_pAccount->getMessageHistoryManager() : nullptr;
    // Entries added during a batch of the history share the batch's time; outside one, the clock
    // is read.
    const QDateTime batch = history ? history->batchTime() : QDateTime();
    copy->m_time = batch.isValid() ? batch : CKxClock::now();
    m_listItems.prepend(copy);
    noteEntry(copy);
    // The insert works from this copy, since the listed entry can disappear after the unlock.
    const CMessageNotificationItem row = *copy;
    exitCS();
    addNewMessageDB(&row);
    return false;
}

// Adds stored entries behind those already in the list. Rows are read newest first and appended,
// which keeps the list's order. Without an open file the list stays as it is.
void CMessageNotificationManager::loadFromDB()
{
    CMessageHistoryManager *history = m_pAccount ? m_pAccount->getMessageHistoryManager() : nullptr;
    CDbConnection *db = history ? history->getDBConn() : nullptr;
    if (!db)
        return;
    enterCS();
    {
        storesql::Rows rows(db,
            QStringLiteral("SELECT JID, MsgId, MsgType, MsgSubType, modifydate, ReadFlag, "
                           "PromptFlag, AtMeFlag FROM NewMessages ORDER BY modifydate DESC"),
            {}, false);
        while (rows.next()) {
            const storesql::Rows &q = rows;
            // A sign-in again as the same user finds its entries in the list already.
            if (findEntry(q.value(0).toString(), q.value(1).toString()))
                continue;
            auto *item = new CMessageNotificationItem();
            item->m_strJID = q.value(0).toString();
            item->m_strMsgId = q.value(1).toString();
            item->m_nMsgType = q.value(2).toInt();
            item->m_nMsgSubType = q.value(3).toInt();
            item->m_time = storedb::fromStamp(q.value(4).toString());
            item->m_nReadFlag = q.value(5).toInt();
            item->m_nPromptFlag = q.value(6).toInt();
            item->m_bAtMe = q.value(7).toInt() != 0;
            // The table has no column for the JID type, so the history works it out. Name and text
            // aren't stored either; fillData supplies them when an entry is asked for.
            item->m_nJIDType = history->getJidType(item->m_strJID);
            qCDebug(lcKxStore, "loadFromDB:%d", item->m_nPromptFlag);
            m_listItems.append(item);
            noteEntry(item);
        }
    }
    exitCS();
}

// A plain insert with no test for an existing row: addNewMessage lets only new pairs through, and
// saveCacheToDB empties the table first.
void CMessageNotificationManager::addNewMessageDB(const CMessageNotificationItem *item)
{
    static const QString sql = QStringLiteral(
        "INSERT INTO NewMessages (JID, MsgId, MsgType, MsgSubType, modifydate, ReadFlag, "
        "PromptFlag, AtMeFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    write(sql,
        { item->m_strJID, item->m_strMsgId, item->m_nMsgType, item->m_nMsgSubType,
            storedb::toStamp(item->m_time), item->m_nReadFlag,
            item->m_nPromptFlag, item->m_bAtMe ? 1 : 0 });
}

// Replaces the whole table with the list, so an empty list leaves an empty table. The rows are
// copied under the lock and written after it, with the delete and the inserts in one batch of the
// history.
void CMessageNotificationManager::saveCacheToDB()
{
    CMessageHistoryManager *history = m_pAccount ? m_pAccount->getMessageHistoryManager() : nullptr;
    if (!history || !history->getDBConn())
        return;
    enterCS();
    QList<CMessageNotificationItem> rows;
    // Oldest first, so that the table's order of insertion follows the list's.
    for (auto it = m_listItems.crbegin(); it != m_listItems.crend(); ++it)
        rows << **it;
    exitCS();
    // Writes that could not be made when they came (no file then) are made now.
    history->beginBatch();
    write(QStringLiteral("DELETE FROM NewMessages"), {});
    for (const CMessageNotificationItem &row : qAsConst(rows)) {
        addNewMessageDB(&row);
        qCDebug(lcKxStore, "addNewMessageDB:%d", row.m_nPromptFlag);
    }
    history->endBatch();
}

// Empties only the memory; the stored entries stay and can be loaded again. List and keys must be
// cleared together, as findEntry relies on the keys to know what is listed.
void CMessageNotificationManager::clearCache()
{
    enterCS();
    qDeleteAll(m_listItems);
    m_listItems.clear();
    m_entryKeys.clear();
    exitCS();
}

// The separator keeps pairs apart that would otherwise join to the same text, such as "ab" with
// "c" and "a" with "bc".
QString CMessageNotificationManager::entryKey(const QString &jid, const QString &msgId)
{
    return jid + QChar(0x1F) + msgId;
}

// Must be called for each entry put into the list, or a repeat of it would be added as new.
// Entries without an id are left out, in line with findEntry.
void CMessageNotificationManager::noteEntry(const CMessageNotificationItem *item)
{
    if (!item->m_strMsgId.isEmpty())
        m_entryKeys.insert(entryKey(item->m_strJID, item->m_strMsgId));
}

// The key is built from the item, so this has to come before the item is deleted.
void CMessageNotificationManager::forgetEntry(const CMessageNotificationItem *item)
{
    m_entryKeys.remove(entryKey(item->m_strJID, item->m_strMsgId));
}

bool CMessageNotificationManager::checkNewMessageExist(
    const QString &jid, bool messages, bool onlyUnread)
{
    enterCS();
    bool found = false;
    for (const CMessageNotificationItem *item : qAsConst(m_listItems)) {
        if (item->m_strJID == jid && isKind(item, messages)
            && !(onlyUnread && item->isReadFlag())) {
            found = true;
            break;
        }
    }
    exitCS();
    return found;
}

// Looks for an entry that is both unread and marked for a prompt, across all JIDs.
bool CMessageNotificationManager::checkNewMessageExist()
{
    enterCS();
    bool found = false;
    for (const CMessageNotificationItem *item : qAsConst(m_listItems)) {
        if (!item->isReadFlag() && item->isPromptFlag()) {
            found = true;
            break;
        }
    }
    exitCS();
    return found;
}

int CMessageNotificationManager::countNewMessage()
{
    enterCS();
    int n = 0;
    for (const CMessageNotificationItem *item : qAsConst(m_listItems)) {
        if (!item->isReadFlag())
            ++n;
    }
    exitCS();
    return n;
}

int CMessageNotificationManager::countJIDMessages(const QString &jid, bool messages)
{
    enterCS();
    int n = 0;
    for (const CMessageNotificationItem *item : qAsConst(m_listItems)) {
        if (item->m_strJID == jid && isKind(item, messages) && !item->isReadFlag())
            ++n;
    }
    exitCS();
    return n;
}

// Asks for the merged entry of ordinary messages, mask 1, with read ones included. The merged
// entry is a copy and must be deleted here.
bool CMessageNotificationManager::hasAtMeNewMessage(const QString &jid)
{
    CMessageNotificationItem *merged = getNewMessage(jid, 1, false);
    const bool atMe = merged && merged->m_bAtMe;
    delete merged;
    return atMe;
}

// Merges entries by JID for display. The first entry of a JID supplies name, text and types; later
// ones only raise the count and can set the at-me flag. Three unread entries of one JID give one
// item with count 3, while a first entry that is already read keeps the count at 0.
void CMessageNotificationManager::addItemList(
    QList<CMessageNotificationItem *> &list, const CMessageNotificationItem *item, int kindMask)
{
    if (!passesMask(item, kindMask))
        return;
    for (CMessageNotificationItem *merged : qAsConst(list)) {
        if (merged->m_strJID == item->m_strJID) {
            // The merged entry counts its own unread state, not the added entry's.
            if (merged->m_nReadFlag != 1)
                ++merged->m_nCount;
            if (item->m_bAtMe)
                merged->m_bAtMe = true;
            return;
        }
    }
    auto *copy = new CMessageNotificationItem();
    copy->clone(item);
    // Runs on the first entry of each JID only, which saves lookups for the rest. It can replace
    // the message types, which is why the mask is tested before it.
    fillData(copy);
    copy->m_nCount = copy->m_nReadFlag == 1 ? 0 : 1;
    list.append(copy);
}

// Completes a copy for display. The name comes from the host if it knows one, otherwise from the
// JIDs of the history. When the message can't be found, the text, types and at-me flag keep the
// values copied from the entry.
void CMessageNotificationManager::fillData(CMessageNotificationItem *item)
{
    CMessageHistoryManager *history = m_pAccount ? m_pAccount->getMessageHistoryManager() : nullptr;
    const IUserAccountHost *host = m_pAccount ? m_pAccount->getHost() : nullptr;
    bool named = false;
    if (host) {
        if (item->m_nJIDType == JID_TYPE_USER || item->m_nJIDType == JID_TYPE_MYDEVICE)
            named = host->userCardName(item->m_strJID, true, item->m_strName);
        else if (item->m_nJIDType == JID_TYPE_GROUP || item->m_nJIDType == JID_TYPE_DISCUSSION)
            named = host->groupName(item->m_strJID, item->m_strName);
    }
    if (!history)
        return;
    if (!named) {
        if (CJIDItem *jid = history->getJidItem(item->m_strJID)) {
            item->m_strName = jid->m_strName;
            delete jid;
        }
    }
    CMessageItem *message = history->getMessageHistoryItem(item->m_strMsgId);
    if (!message)
        return;
    // A withdrawn message shows its cancel text in place of the content.
    item->m_strText = message->m_nCancelFlag == 1 ? message->getCanceledText()
                                                  : message->getMessageSimpleText();
    item->m_nMsgType = message->m_nType;
    item->m_nMsgSubType = message->m_nSubType;
    item->m_bAtMe = message->hasMessageAtMe();
    delete message;
}

// Only entries of one JID are merged, so the result has at most one item. The caller owns it; null
// means nothing matched.
CMessageNotificationItem *CMessageNotificationManager::getNewMessage(
    const QString &jid, int kindMask, bool onlyUnread)
{
    QList<CMessageNotificationItem *> merged;
    enterCS();
    for (const CMessageNotificationItem *item : qAsConst(m_listItems)) {
        if (item->m_strJID != jid || (onlyUnread && item->isReadFlag()))
            continue;
        addItemList(merged, item, kindMask);
    }
    exitCS();
    return merged.isEmpty() ? nullptr : merged.first();
}

// Takes the first entry that fits, without merging others of the same JID. The copy is made under
// the lock and completed after it; the caller must delete it.
CMessageNotificationItem *CMessageNotificationManager::getFirstNewMessage(
    int kindMask, bool onlyUnread, bool onlyPrompt)
{
    CMessageNotificationItem *copy = nullptr;
    enterCS();
    for (const CMessageNotificationItem *item : qAsConst(m_listItems)) {
        if (!passesMask(item, kindMask) || (onlyUnread && item->isReadFlag())
            || (onlyPrompt && !item->isPromptFlag()))
            continue;
        copy = new CMessageNotificationItem();
        copy->clone(item);
        break;
    }
    exitCS();
    if (copy)
        fillData(copy);
    return copy;
}

// Merges all matching entries into one item per JID, owned by the caller. The limit counts JIDs,
// not entries.
QList<CMessageNotificationItem *> CMessageNotificationManager::getAllNewMessages(
    bool limit, int kindMask, bool onlyUnread, bool onlyPrompt)
{
    const int popupCount
        = limit && m_pAccount ? m_pAccount->getUserSettings()->getNotifyPopupCount() : 0;
    QList<CMessageNotificationItem *> merged;
    enterCS();
    for (const CMessageNotificationItem *item : qAsConst(m_listItems)) {
        if ((onlyUnread && item->isReadFlag()) || (onlyPrompt && !item->isPromptFlag()))
            continue;
        addItemList(merged, item, kindMask);
        // Tested after each entry, so the walk stops once enough JIDs are gathered, and entries
        // further back no longer add to the counts.
        if (limit && merged.size() >= popupCount)
            break;
    }
    exitCS();
    return merged;
}

// Copies the list but not the entries. They still belong to this manager, and a pointer is good
// only until its entry is removed.
QList<CMessageNotificationItem *> CMessageNotificationManager::getAllNewMessageItems()
{
    enterCS();
    const QList<CMessageNotificationItem *> items = m_listItems;
    exitCS();
    return items;
}

// Walks from the back, so the messages come oldest first. Only the ids are gathered under the
// lock; the history is read afterwards.
QList<CMessageItem *> CMessageNotificationManager::getJIDMessages(
    const QString &jid, bool messages, bool ownDevice)
{
    QStringList ids;
    enterCS();
    for (auto it = m_listItems.crbegin(); it != m_listItems.crend(); ++it) {
        const CMessageNotificationItem *item = *it;
        if (item->m_strJID == jid && isKind(item, messages)
            && (!ownDevice || item->m_nJIDType == JID_TYPE_MYDEVICE))
            ids << item->m_strMsgId;
    }
    exitCS();
    return storedMessages(ids);
}

// Keeps the order of the ids and skips those without a message, so the result can be shorter than
// the list of ids. The caller owns the messages.
QList<CMessageItem *> CMessageNotificationManager::storedMessages(const QStringList &ids)
{
    QList<CMessageItem *> found;
    CMessageHistoryManager *history = m_pAccount ? m_pAccount->getMessageHistoryManager() : nullptr;
    if (!history)
        return found;
    for (const QString &id : ids) {
        if (CMessageItem *message = history->getMessageHistoryItem(id))
            found << message;
    }
    return found;
}

// Collects the notices of all JIDs in list order, from the front, the opposite way to
// getJIDMessages.
QList<CMessageItem *> CMessageNotificationManager::getAllNotificationItems()
{
    QStringList ids;
    enterCS();
    for (const CMessageNotificationItem *item : qAsConst(m_listItems)) {
        if (isMessageNotice(item->m_nMsgType))
            ids << item->m_strMsgId;
    }
    exitCS();
    // Outside the lock: the history takes its own.
    return storedMessages(ids);
}

// Marks all entries of the JID, ordinary messages and notices alike. They stay in the list and
// only stop counting as unread.
void CMessageNotificationManager::setReadByJid(const QString &jid)
{
    enterCS();
    for (CMessageNotificationItem *item : qAsConst(m_listItems)) {
        if (item->m_strJID == jid)
            item->m_nReadFlag = 1;
    }
    exitCS();
    write(QStringLiteral("UPDATE NewMessages SET ReadFlag=1 WHERE JID=?"), { jid });
}

// Takes in the JID's notices too, as setReadByJid doesn't ask for the kind; setNewNotificationRead
// likewise takes in its messages.
void CMessageNotificationManager::setNewMessageRead(const QString &jid)
{
    setReadByJid(jid);
}

void CMessageNotificationManager::setNewNotificationRead(const QString &jid)
{
    setReadByJid(jid);
}

// The text lives only in memory, as NewMessages has no column for it, so nothing is written.
void CMessageNotificationManager::setNewNotificationSubject(
    const QString &msgId, const QString &text)
{
    enterCS();
    for (CMessageNotificationItem *item : qAsConst(m_listItems)) {
        if (item->m_strMsgId == msgId)
            item->m_strText = text;
    }
    exitCS();
}

void CMessageNotificationManager::clearAtMeFlags(const QStringList &jids)
{
    // Called without this manager's lock: the recent sessions count here under theirs.
    if (!m_pAccount)
        return;
    CRecentSessionManager *sessions = m_pAccount->getRecentSessionManager();
    for (const QString &jid : jids)
        sessions->clearAtMeFlag(jid);
}

// Removes one kind of entry for a JID from list and table. The JID is noted only when an entry was
// found, so the session's at-me flag is left alone if the list held none.
bool CMessageNotificationManager::removeNewMessage(const QString &jid, bool messages)
{
    QStringList cleared;
    enterCS();
    for (auto it = m_listItems.begin(); it != m_listItems.end();) {
        CMessageNotificationItem *item = *it;
        if (item->m_strJID == jid && isKind(item, messages)) {
            if (!cleared.contains(item->m_strJID))
                cleared << item->m_strJID;
            forgetEntry(item);
            delete item;
            it = m_listItems.erase(it);
        } else {
            ++it;
        }
    }
    exitCS();
    // The statement has to match isKind. In SQL, a NULL type fails MsgType<>8, so it is named
    // separately; such a row loads as type 0 and counts as a message.
    write(messages ? QStringLiteral("DELETE FROM NewMessages WHERE JID=? AND (MsgType IS NULL OR "
                                    "MsgType<>8)")
                   : QStringLiteral("DELETE FROM NewMessages WHERE JID=? AND MsgType=8"),
        { jid });
    clearAtMeFlags(cleared);
    return true;
}

// The same message id may be listed under several JIDs, so the walk goes on after a match, and the
// DELETE doesn't name a JID either.
bool CMessageNotificationManager::removeNewMessageByID(const QString &msgId)
{
    enterCS();
    for (auto it = m_listItems.begin(); it != m_listItems.end();) {
        if ((*it)->m_strMsgId == msgId) {
            forgetEntry(*it);
            delete *it;
            it = m_listItems.erase(it);
        } else {
            ++it;
        }
    }
    exitCS();
    write(QStringLiteral("DELETE FROM NewMessages WHERE MsgID=?"), { msgId });
    return true;
}

// Notes each JID once before its entries are deleted, because the at-me flags of the sessions are
// cleared only after the lock is released.
bool CMessageNotificationManager::clearAllNewMessages()
{
    QStringList cleared;
    enterCS();
    for (CMessageNotificationItem *item : qAsConst(m_listItems)) {
        if (!cleared.contains(item->m_strJID))
            cleared << item->m_strJID;
        delete item;
    }
    m_listItems.clear();
    m_entryKeys.clear();
    exitCS();
    write(QStringLiteral("DELETE FROM NewMessages"), {});
    clearAtMeFlags(cleared);
    return false;
}
