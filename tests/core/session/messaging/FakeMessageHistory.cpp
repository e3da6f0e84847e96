/*
 * Answers the message history interface from a map keyed by message id. Constructing an object
 * makes it the current instance, so code that asks for the history reaches this map. Additions and
 * updates change the map directly, while arrivals, pushes and recalls are only noted in public
 * lists and counters for a test to read. A test steers failure through failingLookups and
 * commitSucceeds.
 */
#include "FakeMessageHistory.h"

FakeMessageHistory::FakeMessageHistory()
{
    IMessageHistory::setInstance(this);
}

FakeMessageHistory::~FakeMessageHistory() = default;

CMessageItem *FakeMessageHistory::getMessageHistoryItem(const QString &messageId)
{
    auto it = items.constFind(messageId);
    // Nothing here keeps the new copy, so the caller owns it, and changing it leaves the map as it
    // was.
    return it == items.constEnd() ? nullptr : new CMessageItem(*it);
}

bool FakeMessageHistory::checkMessageHistoryExist(const QString &messageId)
{
    return items.contains(messageId);
}

bool FakeMessageHistory::addMessageHistory(const CMessageItem &item)
{
    items.insert(item.m_strMsgID, item);
    return true;
}

IMessageHistory::Lookup FakeMessageHistory::lookupMessage(const QString &messageId)
{
    // Checked before the map, so an id that is also stored still answers Failed.
    if (failingLookups.contains(messageId))
        return Lookup::Failed;
    return items.contains(messageId) ? Lookup::Present : Lookup::Absent;
}

bool FakeMessageHistory::addUnverifiedMessage(const CMessageItem &item)
{
    unverified << item.m_strMsgID;
    return addMessageHistory(item);
}

void FakeMessageHistory::recordArrival(const CMessageItem &item)
{
    arrivals << item.m_strMsgID;
}

void FakeMessageHistory::beginPush()
{
    ++pushesBegun;
}

bool FakeMessageHistory::commitPush()
{
    ++pushesCommitted;
    // The count has already gone up when the hook runs, and it goes up even when the answer will
    // be false.
    if (onCommit)
        onCommit();
    return commitSucceeds;
}

bool FakeMessageHistory::updateMessageSendStatus(
    const QString &localId, int state, const QString &newId, const CMessageItem *item)
{
    auto it = items.find(localId);
    if (it == items.end())
        return false;
    CMessageItem stored = *it;
    // Copied out first because erasing ends the iterator's life; erasing before inserting also
    // keeps the entry when newId equals localId.
    items.erase(it);
    stored.m_nMsgState = state;
    stored.m_strMsgID = newId;
    if (item)
        stored.m_strBody = item->m_strBody;
    items.insert(newId, stored);
    return true;
}

bool FakeMessageHistory::updateMessageCancelState(const QString &messageId, int flag)
{
    auto it = items.find(messageId);
    if (it == items.end())
        return false;
    it->m_nCancelFlag = flag;
    return true;
}

bool FakeMessageHistory::updateMessageReadedState(const QStringList &messageIds, int flag)
{
    for (const QString &id : messageIds) {
        // Unknown ids are skipped and the answer is still true, unlike the single-message updates.
        auto it = items.find(id);
        if (it != items.end())
            it->m_nReadedFlag = flag;
    }
    return true;
}

bool FakeMessageHistory::updateMessageReadedStateByJID(const QString &partnerId, int flag)
{
    for (auto &item : items) {
        if (item.m_strToJID == partnerId || item.m_strFromJID == partnerId)
            item.m_nReadedFlag = flag;
    }
    return true;
}

bool FakeMessageHistory::updateReadedMembers(const QString &messageId, const QStringList &readers)
{
    auto it = items.find(messageId);
    if (it == items.end())
        return false;
    it->m_listReadedMembers = readers;
    return true;
}

void FakeMessageHistory::messageRecalled(CMessageItem &item, bool byMe)
{
    (byMe ? recalledByMe : recalledBySender).append(item.m_strMsgID);
}
