// Reads of the message history: one message, pages of a conversation or a box, dates and JIDs.
#include "store/CMessageHistoryManager.h"

#include "models/CIMJid.h"
#include "runtime/CKxClock.h"
#include "runtime/CUtil.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CPortalServiceJids.h"
#include "store/CJIDItem.h"
#include "store/CMessageHistoryItems.h"
#include "store/StoreDbFile.h"
#include "store/StoreLog.h"
#include "store/messages/CMessageItem.h"

#include <QReadLocker>

namespace {

// The columns a message is read from, in this order; a single read adds ID.
const QLatin1String kItemColumns(
    "MsgID, Scene, FromJID, FromName, ToJID, ToName, Type, SubType, Body, Object, Setting, Push, "
    "Stamp, FileName, Receipt, MsgState, MsgAtMembers, MsgReadedMembers, DeleteFlag, CancelFlag, "
    "ReadedFlag");

// Notices of type 3 that a conversation shows: online files finished, cancelled, gone offline,
// and an offline file received.
const QLatin1String kFileNotices("(Type=3 AND (SubType=100 OR SubType=101 OR SubType=102 OR "
                                 "SubType=6))");

// ID breaks ties between messages of the same stamp, so pages don't shift between reads. The
// continuation test on (Stamp, ID) further down holds only under this order.
const QLatin1String kNewestFirst("Stamp DESC, ID DESC");

// Builds a message from a row by position, so the indexes must move together with kItemColumns.
// The 21 columns take 0 to 20; a SELECT that adds ID finds it at 21 and the caller reads it there.
// The new item belongs to the caller.
CMessageItem *itemFromRow(const storesql::Rows &q)
{
    auto *item = new CMessageItem();
    item->m_strMsgID = q.value(0).toString();
    item->m_strScene = q.value(1).toString();
    // The JID type has no column of its own; it is worked out from the scene.
    item->m_nJidType = CMessageItem::getJIDType(item->m_strScene);
    item->m_strFromJID = q.value(2).toString();
    item->m_strFromName = q.value(3).toString();
    item->m_strToJID = q.value(4).toString();
    item->m_strToName = q.value(5).toString();
    item->m_nType = q.value(6).toInt();
    item->m_nSubType = q.value(7).toInt();
    item->m_strBody = storedb::fromStoredText(q.value(8).toString());
    item->m_strObject = q.value(9).toString();
    item->m_strSetting = q.value(10).toString();
    item->m_strPush = q.value(11).toString();
    // The item keeps the display form of the time. Code that needs the stored stamp, such as the
    // paging position, must take it from the row.
    item->m_strStamp = CMessageItem::getDisplayTime(q.value(12).toString());
    item->m_strFileName = q.value(13).toString();
    item->m_nReceipt = q.value(14).toInt();
    item->m_nMsgState = q.value(15).toInt();
    item->setAtIdString(storedb::fromStoredText(q.value(16).toString()));
    item->setReadedIdsString(storedb::fromStoredText(q.value(17).toString()));
    item->m_nDeleteFlag = q.value(18).toInt();
    item->m_nCancelFlag = q.value(19).toInt();
    item->m_nReadedFlag = q.value(20).toInt();
    return item;
}

// Kinds for a condition that tests none itself. With true, Type=1 rows come as well; with false,
// only Type=2 rows and the file notices are left.
SqlCond kindFilter(bool withGroupNotices)
{
    if (withGroupNotices)
        return SqlCond(QStringLiteral("Type=1 OR Type=2 OR ") + kFileNotices);
    return SqlCond(QStringLiteral("Type=2 OR ") + kFileNotices);
}

// An empty condition gives no WHERE at all, so the statement then covers the whole table.
QString whereClause(const SqlCond &filter)
{
    return filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter.text;
}

} // namespace

// Looks in the cache first, then in the table. The result is a new item the caller must delete,
// also when it comes from the cache. The flag behind failed tells a read that broke from a message
// that isn't there, as both return null.
CMessageItem *CMessageHistoryManager::getMessageHistoryItem(const QString &msgId, bool *failed)
{
    QReadLocker swap(&m_swapLock);
    if (failed)
        *failed = false;
    if (msgId.isEmpty())
        return nullptr;
    enterCS();
    auto it = m_mapCachedMessages.constFind(msgId);
    // The key alone is not enough: the item must carry the same id, otherwise the table is asked.
    if (it != m_mapCachedMessages.constEnd() && it.value()->m_strMsgID == msgId) {
        auto *copy = new CMessageItem();
        copy->clone(it.value());
        // A message taken from the cache goes out with row id 0; one read from the table gets its
        // ID below.
        copy->m_nID = 0;
        exitCS();
        return copy;
    }
    // The cache lock is given up before the database is read, so a slow query doesn't hold up
    // users of the cache.
    exitCS();

    static const QString sql
        = QStringLiteral("SELECT %1, ID FROM HistoryMessages WHERE MsgID=? LIMIT 1")
              .arg(kItemColumns);
    storesql::Rows rows(readConn(), sql, { msgId });
    if (!rows.next()) {
        // Without a connection the message counts as not found, not as a failed read.
        if (failed)
            *failed = !rows.ok() && readConn();
        return nullptr;
    }
    // A deleted message is still read by its id; its flags come as stored (a withdrawn message
    // keeps its cancel flag, so its text is not shown again).
    CMessageItem *item = itemFromRow(rows);
    item->m_nID = rows.value(21).toInt();
    item->m_strMsgID = msgId;
    return item;
}

// Gives the id of the newest stored message from this sender, or an empty string. The cache is not
// flushed or searched here, and rows marked as deleted count too.
QString CMessageHistoryManager::GetLastedMesssageID(const QString &jid)
{
    QReadLocker swap(&m_swapLock);
    static const QString sql = QStringLiteral(
        "SELECT MsgID FROM HistoryMessages WHERE FromJID=? ORDER BY Stamp DESC, ID DESC LIMIT 1");
    storesql::Rows rows(readConn(), sql, { jid });
    return rows.next() ? rows.value(0).toString() : QString();
}

// Appends to the given list without clearing it. DISTINCT removes repeats within the table, not
// against what the list already holds.
void CMessageHistoryManager::GetAllFromJIDs(QStringList &jids)
{
    QReadLocker swap(&m_swapLock);
    storesql::Rows rows(
        readConn(), QStringLiteral("SELECT DISTINCT FromJID FROM HistoryMessages"), {});
    while (rows.next())
        jids << rows.value(0).toString();
}

// Turns a JID and its type into the rows of that conversation. The binds must follow the order of
// the question marks: for person a and user m they are a, m, m, a, which covers both directions.
SqlCond CMessageHistoryManager::conversationCondition(const QString &jid, JID_TYPE type)
{
    const QString me = userId();
    switch (type) {
    case JID_TYPE_USER:
        // The user's own JID means the exchange between their devices, told apart by scene, so
        // both ends must be the user.
        if (jid == me)
            return SqlCond(QStringLiteral("(Scene='p2p_pc' OR Scene='p2p_mobile') AND FromJID=? "
                                          "AND ToJID=?"),
                { me, me });
        return SqlCond(QStringLiteral("((FromJID=? AND ToJID=?) OR (FromJID=? AND ToJID=?)) AND "
                                      "Scene='p2p'"),
            { jid, me, me, jid });
    case JID_TYPE_MYDEVICE:
        return SqlCond(
            QStringLiteral("(Scene='p2p_mobile' OR Scene='p2p_pc') AND (FromJID=? OR ToJID=?)"),
            { me, me });
    case JID_TYPE_GROUP:
        // Group messages are addressed to the group, so the receiver alone selects them, whoever
        // sent them.
        return SqlCond(QStringLiteral("ToJID=?"), { jid });
    default:
        return SqlCond();
    }
}

// Finds the days of the oldest and newest message not marked as deleted. Both dates keep the
// caller's values when the type is not handled, the query fails or the conversation is empty, so
// the caller should set them beforehand.
void CMessageHistoryManager::getMessageHistoryDateRange(
    const QString &jid, JID_TYPE type, QDate &first, QDate &last)
{
    QReadLocker swap(&m_swapLock);
    SqlCond rows;
    // Types outside these two branches return early. With the empty condition that
    // conversationCondition gives for them, the range would span the whole table.
    if (type == JID_TYPE_USER && jid != userId())
        rows = SqlCond(QStringLiteral("(FromJID=? OR ToJID=?) AND Scene='p2p'"), { jid, jid });
    else if (type == JID_TYPE_USER || type == JID_TYPE_MYDEVICE || type == JID_TYPE_GROUP)
        rows = conversationCondition(jid, type);
    else
        return;
    rows.andWith(SqlCond(QStringLiteral("DeleteFlag<>1")));
    storesql::Rows result(readConn(),
        QStringLiteral("SELECT MIN(Stamp), MAX(Stamp) FROM HistoryMessages WHERE ") + rows.text,
        rows.binds);
    if (!result.next())
        return;
    // MIN and MAX over no rows still return one row, with NULL in both columns. These read as
    // empty strings, which is why each is tested before it is converted.
    const QString firstStamp = result.value(0).toString();
    const QString lastStamp = result.value(1).toString();
    if (!firstStamp.isEmpty())
        first = CUtil::getDateFromString(firstStamp);
    if (!lastStamp.isEmpty())
        last = CUtil::getDateFromString(lastStamp);
}

// Both forms name a Type, so the page read finds a kind test in the condition and adds none of its
// own. Groups and discussions show Type=2 rows in addition.
SqlCond CMessageHistoryManager::getFilterSQLByJidType(JID_TYPE type)
{
    if (type == JID_TYPE_GROUP || type == JID_TYPE_DISCUSSION)
        return SqlCond(QStringLiteral("Type=1 OR Type=2 OR ") + kFileNotices);
    return SqlCond(QStringLiteral("Type=1 OR ") + kFileNotices);
}

// Returns one condition per direction, or an empty list when the conversation has to be read with
// a single condition.
QList<SqlCond> CMessageHistoryManager::conversationBranches(const QString &jid, JID_TYPE type)
{
    const QString me = userId();
    // For the user's own JID both directions would be the same condition, and every row would come
    // twice.
    if (type != JID_TYPE_USER || jid == me)
        return {};
    // The two directions of a person's conversation never share a row: each is read along the
    // page index in order, and the two are merged.
    return { SqlCond(QStringLiteral("FromJID=? AND ToJID=? AND Scene='p2p'"), { jid, me }),
        SqlCond(QStringLiteral("FromJID=? AND ToJID=? AND Scene='p2p'"), { me, jid }) };
}

// For another person, only the kind filter goes in as the condition; the branches carry the
// conversation itself. In the other cases both are joined into one condition.
bool CMessageHistoryManager::getMessageHistoryItems(
    const QString &jid, JID_TYPE type, CMessageHistoryItems &page)
{
    const QList<SqlCond> branches = conversationBranches(jid, type);
    if (!branches.isEmpty())
        return getMessageHistoryItems(page, getFilterSQLByJidType(type), true, QString(), branches);
    SqlCond condition = conversationCondition(jid, type);
    condition.andWith(getFilterSQLByJidType(type));
    return getMessageHistoryItems(page, condition, true, QString());
}

// Reads across conversations by type. A user type takes what the user sent or received, type 0
// sets no condition and so gets the kind filter alone, and other types go by the senders listed in
// JIDs.
bool CMessageHistoryManager::getMessageHistoryItems(JID_TYPE type, CMessageHistoryItems &page)
{
    SqlCond condition;
    if (type == JID_TYPE_USER) {
        const QString me = userId();
        condition = SqlCond(QStringLiteral("FromJID=? OR ToJID=?"), { me, me });
    } else if (type != 0) {
        // Holds a type test of its own, so no kind filter is added.
        condition = SqlCond(
            QStringLiteral("FromJID IN (SELECT Jid FROM JIDs WHERE Type=?)"), { int(type) });
    }
    return getMessageHistoryItems(page, condition, true, QString());
}

// Page count -1 asks for all matching rows at once, so the page size set here isn't used on this
// path. The list is built by prepending, so reading in ascending order leaves the newest notice in
// front.
bool CMessageHistoryManager::getGroupNoticeItems(CMessageHistoryItems &page)
{
    page.m_nPageSize = 100;
    page.m_nPageCount = -1;
    page.m_nCurPage = 0;
    return getMessageHistoryItems(page,
        SqlCond(QStringLiteral(
            "Type=2 AND SubType<>13 AND SubType<>14 AND SubType<>15 AND SubType<>16")),
        true, QStringLiteral("Stamp ASC"));
}

// Current page 0 stands for the newest page. The order is passed by name but is the default one,
// so continuing from the last row read stays possible.
bool CMessageHistoryManager::getServiceNOItems(const QString &jid, CMessageHistoryItems &page)
{
    page.m_nPageSize = 100;
    page.m_nCurPage = 0;
    return getMessageHistoryItems(page,
        SqlCond(QStringLiteral("Type=7 AND (ToJID=? OR FromJID=?)"), { jid, jid }), true,
        kNewestFirst);
}

// The JID is lowered because it is compared with FromJID as text. Without one, the call succeeds
// and leaves the page as it was.
bool CMessageHistoryManager::getZevServiceItems(CMessageHistoryItems &page, JID_TYPE serviceType)
{
    const QString jid = CPortalServiceJids::serviceJID(serviceType).toLower();
    // Without portal services there is nothing of theirs to read.
    if (jid.isEmpty())
        return true;
    return getMessageHistoryItems(
        page, SqlCond(QStringLiteral("FromJID=?"), { jid }), true, QString());
}

// The false here drops Type=1 rows: the condition has no kind test, so kindFilter supplies Type=2
// and the file notices. The outbox and system inbox work the same way.
bool CMessageHistoryManager::getInboxItems(const QString &jid, CMessageHistoryItems &page)
{
    return getMessageHistoryItems(
        page, SqlCond(QStringLiteral("ToJID=?"), { jid }), false, QString());
}

bool CMessageHistoryManager::getOutboxItems(const QString &jid, CMessageHistoryItems &page)
{
    return getMessageHistoryItems(
        page, SqlCond(QStringLiteral("FromJID=?"), { jid }), false, QString());
}

bool CMessageHistoryManager::getSystemInboxItems(CMessageHistoryItems &page)
{
    return getMessageHistoryItems(
        page, SqlCond(QStringLiteral("FromJID='server' OR FromJID='admin'")), false, QString());
}

// What a page read selects and how it sorts. Counting and listing share it, so page numbers and
// rows come from the same filters.
struct CMessageHistoryManager::PageQuery
{
    // One WHERE per alternative, every filter in it; rows of two alternatives never meet.
    QList<SqlCond> where;
    QString order;
    // Tells whether the rows come in kNewestFirst order. Only then can a read continue from the
    // stamp and ID of the last row.
    bool defaultOrder = true;
    // The conversation and filters, to know a page object's last read again.
    QString signature() const
    {
        // Each condition and each bind gets a control character in front, so values can't run
        // together: the binds "ab", "c" and "a", "bc" give different texts. Date bounds are binds
        // as well, so once the clock has moved them the signature differs and the page is found by
        // offset.
        QString text = order;
        for (const SqlCond &w : where) {
            text += QLatin1Char('\x1f') + w.text;
            for (const QVariant &v : w.binds)
                text += QLatin1Char('\x1e') + v.toString();
        }
        return text;
    }
};

// Adds up the rows of all alternatives. The plain sum is right only because no row fits two of
// them. A false return means a failed query, and n is then not a usable total.
bool CMessageHistoryManager::countRows(const PageQuery &query, const SqlCond &extra, int &n)
{
    n = 0;
    // A closed file holds nothing; that is no failure.
    if (!readConn())
        return true;
    // Taken by value on purpose: extra is joined to the copy, and the query stays as it was for
    // the list read that follows.
    for (SqlCond where : query.where) {
        where.andWith(extra);
        storesql::Rows rows(readConn(),
            QStringLiteral("SELECT COUNT(*) FROM HistoryMessages") + whereClause(where),
            where.binds);
        // COUNT returns a row even when it counts nothing, so a missing row means the query
        // failed.
        if (!rows.next())
            return false;
        n += rows.value(0).toInt();
    }
    return true;
}

// The page read that the other overloads end in. It joins the filters, finds the number of pages,
// picks the rows by offset or from the last position, and updates the page object only after the
// read succeeded. Pages are numbered from the oldest, so the highest number holds the newest
// messages.
bool CMessageHistoryManager::getMessageHistoryItems(CMessageHistoryItems &page,
    const SqlCond &condition, bool withGroupNotices, const QString &order,
    const QList<SqlCond> &branches)
{
    // Taken here for all overloads; the ones that only build a condition don't lock themselves.
    QReadLocker swap(&m_swapLock);
    // So that cached messages are found; a flush that fails leaves them out, not the read. A
    // read on another thread finds what is written.
    if (QThread::currentThread() == m_pThread)
        saveCacheToDB();

    SqlCond filter;
    // This is a plain text search, so a condition that mentions "Type=" anywhere is taken to
    // choose its own kinds. Keep that spelling in new conditions that do.
    if (!condition.text.contains(QLatin1String("Type=")))
        filter = kindFilter(withGroupNotices);
    filter.andWith(condition);
    PageQuery query;
    query.order = order.isEmpty() ? QString(kNewestFirst) : order;
    query.defaultOrder = order.isEmpty() || order == QLatin1String(kNewestFirst);
    // Fills query.where from the joined filters, either as one condition or with all of them
    // repeated in each branch. It must run after the last filter has been added, as later changes
    // to filter don't reach the query.
    const auto build = [&query, &branches](const SqlCond &all) {
        query.where.clear();
        if (branches.isEmpty()) {
            query.where << all;
            return;
        }
        for (SqlCond branch : branches)
            query.where << branch.andWith(all);
    };

    // Reads everything, without search text, date range or content kind, and leaves the page
    // number and last position untouched.
    if (page.m_nPageCount == -1) {
        build(filter);
        return getMessageHistoryItemList(page.m_listItems, query, -1, 0);
    }
    // The size is a divisor in the page sums below, so zero must not get past here.
    if (page.m_nPageSize < 1) {
        qCWarning(lcKxStore) << "a history page of" << page.m_nPageSize << "messages is not read";
        return false;
    }

    if (!page.m_strSearchText.isEmpty()) {
        // The bodies are stored with their apostrophes as "&apos;"; the search text is compared
        // in the same form, so a text with an apostrophe finds its message.
        filter.andWith(SqlCond(QStringLiteral("Body LIKE ?"),
            { QLatin1Char('%') + storedb::toStoredText(page.m_strSearchText) + QLatin1Char('%') }));
    }
    // 1 reaches back one month, 2 three months and 3 one year. Another non-zero value leaves both
    // bounds at the present moment.
    if (page.m_nDateRange != 0) {
        const QDateTime end = CKxClock::now().toLocalTime();
        QDateTime start = end;
        if (page.m_nDateRange == 1)
            start = end.addMonths(-1);
        else if (page.m_nDateRange == 2)
            start = end.addMonths(-3);
        else if (page.m_nDateRange == 3)
            start = end.addYears(-1);
        filter.andWith(SqlCond(QStringLiteral("Stamp>=? AND Stamp<=?"),
            { CUtil::getDateTimeString(start), CUtil::getDateTimeString(end) }));
    }
    // Kind 1 takes SubType 8 and those SubType 11 messages whose body names an image part. Kind 2
    // takes SubType 7 and the Type=3 notices of SubType 100. Either one narrows the kinds already
    // chosen.
    if (page.m_nContentKind == 1) {
        filter.andWith(SqlCond(QStringLiteral("(Type=1 AND SubType=8) OR (Type=1 AND SubType=11 "
                                              "AND Body LIKE ?)"),
            { QStringLiteral("%\"type\":\"image\"%") }));
    } else if (page.m_nContentKind == 2) {
        filter.andWith(
            SqlCond(QStringLiteral("(Type=1 AND SubType=7) OR (Type=3 AND SubType=100)")));
    }
    build(filter);

    // The counts take deleted rows too; the list read skips them.
    int pageCount = page.m_nPageCount;
    // Counted only while the page object has no count; the result is kept there, so later pages
    // are numbered on the same base. With 20 to a page, 40 rows give 39 / 20 + 1 = 2 pages and 41
    // rows give 3.
    if (pageCount == 0) {
        int n = 0;
        if (!countRows(query, SqlCond(), n))
            return false;
        if (n > 0)
            pageCount = (n - 1) / page.m_nPageSize + 1;
    }
    // Nothing matched, which is a success; the list is left as it is.
    if (pageCount <= 0) {
        page.m_nPageCount = pageCount;
        return true;
    }
    int curPage = page.m_nCurPage == 0 ? pageCount : page.m_nCurPage;
    int limit = -1;
    int offset = 0;
    bool fromLast = false;
    // The page size is part of the signature, because with another size the last position no
    // longer falls on a page border.
    const QString signature
        = query.signature() + QLatin1Char('\x1d') + QString::number(page.m_nPageSize);
    // A single page is read without limit or offset, so rows added since the count still come with
    // it.
    if (pageCount > 1) {
        // An anchor moves the read to the page that holds its stamp. With 10 pages of 20 and 45
        // rows at or after the stamp, the page goes from 10 to 10 - 44 / 20 = 8, whose offset of
        // 40 covers the 45th row.
        const bool anchored = page.m_strAnchorStamp.size() == 19;
        if (anchored) {
            int m = 0;
            if (!countRows(
                    query, SqlCond(QStringLiteral("Stamp>=?"), { page.m_strAnchorStamp }), m))
                return false;
            if (m > 0)
                curPage -= (m - 1) / page.m_nPageSize;
        }
        // Rows come newest first, so the offset is counted from the last page: of 3 pages of 20,
        // page 3 starts at 0 and page 1 at 40. A number out of range keeps offset 0.
        if (curPage >= 1 && curPage <= pageCount)
            offset = (pageCount - curPage) * page.m_nPageSize;
        limit = page.m_nPageSize;
        // The page before the one read last: from where that one ended, not past the newer rows.
        fromLast = !anchored && query.defaultOrder && page.m_nLastId > 0
            && page.m_nLastPage == curPage + 1 && page.m_strLastQuery == signature;
    }
    PageQuery read = query;
    if (fromLast) {
        // The pair is compared as a whole. After a last row with ID 57, a row of the same stamp
        // with ID 56 is still read and 57 itself is not; comparing stamps alone would lose or
        // repeat such rows.
        for (SqlCond &where : read.where)
            where.andWith(SqlCond(
                QStringLiteral("(Stamp, ID) < (?, ?)"), { page.m_strLastStamp, page.m_nLastId }));
        offset = 0;
    }
    // Serves only to carry the last stamp and ID out of the list read, so a failed read can't
    // damage the position kept in the page.
    CMessageHistoryItems ended;
    if (!getMessageHistoryItemList(page.m_listItems, read, limit, offset,
            query.defaultOrder && limit > 0 ? &ended : nullptr))
        return false;
    page.m_nPageCount = pageCount;
    page.m_nCurPage = curPage;
    // Stays 0 when no row was read; the earlier position is then kept.
    if (ended.m_nLastId > 0) {
        page.m_strLastQuery = signature;
        page.m_nLastPage = curPage;
        page.m_strLastStamp = ended.m_strLastStamp;
        page.m_nLastId = ended.m_nLastId;
    }
    return true;
}

// Runs the query and puts its messages in front of those already in the list. Rows are prepended
// one by one, so newest-first reading gives a list from old to new. The list receives either the
// full result or nothing.
bool CMessageHistoryManager::getMessageHistoryItemList(QList<CMessageItem *> &list,
    const PageQuery &query, int limit, int offset, CMessageHistoryItems *anchorOf)
{
    QString sql;
    QVariantList binds;
    // UNION ALL doesn't look for duplicates, which is enough because the alternatives share no
    // rows. The binds are collected in the order of the SELECTs, with limit and offset last.
    for (SqlCond rows : query.where) {
        rows.andWith(SqlCond(QStringLiteral("DeleteFlag<>1")));
        if (!sql.isEmpty())
            sql += QStringLiteral(" UNION ALL ");
        sql += QStringLiteral("SELECT %1, ID FROM HistoryMessages WHERE %2")
                   .arg(kItemColumns, rows.text);
        binds += rows.binds;
    }
    sql += QStringLiteral(" ORDER BY ") + query.order;
    if (limit >= 0) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        binds << limit << offset;
    }
    storesql::Rows result(readConn(), sql, binds);
    QList<CMessageItem *> read;
    while (result.next()) {
        read.prepend(itemFromRow(result));
        // Overwritten with each row, so it ends on the last one read, the oldest of a newest-first
        // page. It takes the stamp as stored, since the continuation compares it with the column.
        if (anchorOf) {
            anchorOf->m_strLastStamp = result.value(12).toString();
            anchorOf->m_nLastId = result.value(21).toLongLong();
        }
    }
    if (!result.ok()) {
        // Read errors are errors: none of a half-read page is handed out.
        qDeleteAll(read);
        if (anchorOf)
            anchorOf->m_nLastId = 0;
        // With no connection there is simply nothing to read, which counts as success just as in
        // countRows.
        return readConn() == nullptr;
    }
    // Going back through the pages, each older page lands before the newer messages the caller
    // already holds.
    list = read + list;
    return true;
}

// Collects the pending JIDs first, then the stored ones, and leaves out service JIDs from both.
// The items are new and belong to the caller.
QList<CJIDItem *> CMessageHistoryManager::getJIDsByType(JID_TYPE type)
{
    QReadLocker swap(&m_swapLock);
    QList<CJIDItem *> items;
    enterCS();
    for (const CJIDItem *pending : qAsConst(m_listPendingJIDs)) {
        if (pending->m_nType == type && !CIMSNModel::isServiceJID(pending->m_strJid))
            items << new CJIDItem(*pending);
    }
    exitCS();

    // Stored groups and discussions are fetched together, and each item gets the type that was
    // asked for, not the one in its row.
    const bool groups = type == JID_TYPE_GROUP || type == JID_TYPE_DISCUSSION;
    storesql::Rows rows(readConn(),
        groups ? QStringLiteral("SELECT Jid, Name FROM JIDs WHERE Type=? OR Type=?")
               : QStringLiteral("SELECT Jid, Name FROM JIDs WHERE Type=?"),
        groups ? QVariantList { int(JID_TYPE_DISCUSSION), int(JID_TYPE_GROUP) }
               : QVariantList { int(type) });
    while (rows.next()) {
        const QString jid = rows.value(0).toString();
        if (CIMSNModel::isServiceJID(jid))
            continue;
        items << new CJIDItem(jid, rows.value(1).toString(), type);
    }
    return items;
}

// An entry still pending comes before the table. Returns a copy for the caller to delete, or null
// when the JID is in neither place.
CJIDItem *CMessageHistoryManager::getJidItem(const QString &jid)
{
    QReadLocker swap(&m_swapLock);
    enterCS();
    for (const CJIDItem *pending : qAsConst(m_listPendingJIDs)) {
        if (pending->m_strJid == jid) {
            auto *copy = new CJIDItem(*pending);
            exitCS();
            return copy;
        }
    }
    exitCS();
    static const QString sql
        = QStringLiteral("SELECT Jid, Name, Type FROM JIDs WHERE Jid=? LIMIT 1");
    storesql::Rows rows(readConn(), sql, { jid });
    if (!rows.next())
        return nullptr;
    return new CJIDItem(rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toInt());
}

// Remembers types in m_mapJidTypes, so a JID is looked up once and then answered from memory. The
// lock is released in between because getJidItem takes it itself.
JID_TYPE CMessageHistoryManager::getJidType(const QString &jid)
{
    enterCS();
    auto it = m_mapJidTypes.constFind(jid);
    const bool known = it != m_mapJidTypes.constEnd();
    int type = known ? it.value() : 0;
    exitCS();
    if (!known) {
        if (CJIDItem *item = getJidItem(jid)) {
            type = item->m_nType;
            delete item;
        } else {
            // An unknown JID is judged by its form, and that answer is remembered like a stored
            // type.
            type = CIMJid::isGroupJID(jid) ? JID_TYPE_GROUP : JID_TYPE_USER;
        }
        enterCS();
        m_mapJidTypes.insert(jid, type);
        exitCS();
    }
    // Callers get discussions as groups; the map keeps the type as found.
    return type == JID_TYPE_DISCUSSION ? JID_TYPE_GROUP : JID_TYPE(type);
}
