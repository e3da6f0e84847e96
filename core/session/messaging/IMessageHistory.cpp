/*
 * Gives the message handlers one interface to the history and picks what stands behind it.
 * instance() prefers a history set by setInstance; otherwise it returns an adapter that forwards
 * to the stores of the logged-in account, or null when there is none. The adapter holds no state
 * and asks for the account on each call. The base class supplies defaults for look-up failure,
 * arrivals and push batching, so a simple history can leave these out.
 */
#include "session/messaging/IMessageHistory.h"

#include "session/command/CIMCommandHandler.h"
#include "store/CMessageHistoryManager.h"
#include "store/CMessageNotificationManager.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

namespace {

IMessageHistory *g_history = nullptr;

// The stores of the account the dispatcher works for.
class CAccountMessageHistory : public IMessageHistory
{
public:
    static CUserAccount *account()
    {
        CUserAccount *account = CIMCommandHandler::userAccount();
        return account && account->getLogin() ? account : nullptr;
    }
    // Dereferences account() unchecked and relies on instance() handing out this object only while
    // there is a logged-in account. Ask instance() again rather than keep the pointer across a
    // logout.
    CMessageHistoryManager *history() { return account()->getMessageHistoryManager(); }

    CMessageItem *getMessageHistoryItem(const QString &messageId) override
    {
        return history()->getMessageHistoryItem(messageId);
    }
    bool checkMessageHistoryExist(const QString &messageId) override
    {
        return history()->checkMessageHistoryExist(messageId);
    }
    Lookup lookupMessage(const QString &messageId) override
    {
        switch (history()->lookupMessage(messageId)) {
        case CMessageHistoryManager::MessagePresent:
            return Lookup::Present;
        case CMessageHistoryManager::MessageAbsent:
            return Lookup::Absent;
        // Any other answer counts as a failure, so it is not mistaken for proof that the message
        // is absent.
        default:
            return Lookup::Failed;
        }
    }
    bool addMessageHistory(const CMessageItem &item) override
    {
        // The store keeps a copy of its own.
        return history()->addMessageHistory(&item);
    }
    bool addUnverifiedMessage(const CMessageItem &item) override
    {
        return history()->addMessageHistory(&item, true);
    }
    void recordArrival(const CMessageItem &item) override { account()->recordArrival(item); }
    void beginPush() override { history()->beginBatch(); }
    bool commitPush() override { return history()->endBatch(); }
    bool updateMessageSendStatus(
        const QString &localId, int state, const QString &newId, const CMessageItem *item) override
    {
        // The caller's item is const, so the store gets a pointer to a local copy that ends with
        // this call. A null item stays null.
        CMessageItem copy;
        if (item)
            copy = *item;
        return history()->updateMessageSendStatus(localId, state, newId, item ? &copy : nullptr);
    }
    bool updateMessageCancelState(const QString &messageId, int flag) override
    {
        return history()->updateMessageCancelState(messageId, flag);
    }
    bool updateMessageReadedState(const QStringList &messageIds, int flag) override
    {
        return history()->updateMessageReadedState(messageIds, flag);
    }
    bool updateMessageReadedStateByJID(const QString &partnerId, int flag) override
    {
        return history()->updateMessageReadedStateByJID(partnerId, flag);
    }
    bool updateReadedMembers(const QString &messageId, const QStringList &readers) override
    {
        return history()->updateReadedMembers(messageId, readers);
    }
    void messageRecalled(CMessageItem &item, bool byMe) override
    {
        CRecentSessionItem recent;
        recent.cloneFromMessageItem(&item);
        // Replaced before the session is handed to the store; a recall by the sender keeps the
        // content cloned from the item and changes the notification instead.
        if (byMe)
            recent.m_strContent = item.getCanceledText();
        account()->getRecentSessionManager()->addRecentSession(&recent);
        if (!byMe)
            account()->getMessageNotificationManager()->setNewNotificationSubject(
                item.m_strMsgID, item.getCanceledText());
    }
};

} // namespace

IMessageHistory::~IMessageHistory()
{
    // Only the installed history clears the pointer, so destroying one that was already replaced
    // does not remove its successor.
    if (g_history == this)
        g_history = nullptr;
}

IMessageHistory::Lookup IMessageHistory::lookupMessage(const QString &messageId)
{
    // A plain yes or no cannot express failure, so histories that keep this default never report
    // Failed.
    return checkMessageHistoryExist(messageId) ? Lookup::Present : Lookup::Absent;
}

bool IMessageHistory::addUnverifiedMessage(const CMessageItem &item)
{
    return addMessageHistory(item);
}

void IMessageHistory::recordArrival(const CMessageItem &)
{
}

void IMessageHistory::beginPush()
{
}

bool IMessageHistory::commitPush()
{
    return true;
}

void IMessageHistory::setInstance(IMessageHistory *history)
{
    g_history = history;
}

IMessageHistory *IMessageHistory::instance()
{
    if (g_history)
        return g_history;
    // One adapter serves successive accounts, since it looks the account up anew each time.
    static CAccountMessageHistory accountHistory;
    return CAccountMessageHistory::account() ? &accountHistory : nullptr;
}
