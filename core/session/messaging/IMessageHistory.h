#pragma once

#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>
#include <QStringList>

class CMessageItem;

// The message history of the signed-in account as the send and receive handlers use it.
// Without an account the handlers still send, but change and announce nothing.
class KXCORE2_EXPORT IMessageHistory
{
public:
    virtual ~IMessageHistory();

    // What a look-up by message id found.
    enum class Lookup { Absent, Present, Failed };

    // A new copy of the stored message (the caller deletes it), or null.
    virtual CMessageItem *getMessageHistoryItem(const QString &messageId) = 0;
    virtual bool checkMessageHistoryExist(const QString &messageId) = 0;
    // The look-up with its failure told apart; by default checkMessageHistoryExist's answer.
    virtual Lookup lookupMessage(const QString &messageId);
    virtual bool addMessageHistory(const CMessageItem &item) = 0;
    // A message whose look-up failed: stored only if the history, looking again when it writes,
    // does not hold it. By default addMessageHistory.
    virtual bool addUnverifiedMessage(const CMessageItem &item);
    // What the arrival of a new message records besides the message (its unread entry and
    // recent session); nothing by default.
    virtual void recordArrival(const CMessageItem &item);
    // A push's messages and what they record are written together: beginPush before the first,
    // commitPush after the last; commitPush is whether all of it is durable now.
    virtual void beginPush();
    virtual bool commitPush();
    // Sets the state and moves the message from its local id to newId, taking the item's
    // content when an item is given.
    virtual bool updateMessageSendStatus(
        const QString &localId, int state, const QString &newId, const CMessageItem *item)
        = 0;
    virtual bool updateMessageCancelState(const QString &messageId, int flag) = 0;
    virtual bool updateMessageReadedState(const QStringList &messageIds, int flag) = 0;
    virtual bool updateMessageReadedStateByJID(const QString &partnerId, int flag) = 0;
    virtual bool updateReadedMembers(const QString &messageId, const QStringList &readers) = 0;
    // A message was recalled, by the user (byMe: the recent session shows its recall text) or
    // by its sender (the recent session is refreshed and the notification shows the text).
    virtual void messageRecalled(CMessageItem &item, bool byMe) = 0;

    // The history installed (not owned; null removes it); without one, the signed-in account's
    // stores (null while no account is open).
    static void setInstance(IMessageHistory *history);
    static IMessageHistory *instance();
};
