#pragma once

#include "session/messaging/IMessageHistory.h"
#include "store/messages/CMessageItem.h"

#include <QMap>
#include <QStringList>

#include <functional>

// An in-memory history keyed by message id, installed while it lives.
class FakeMessageHistory : public IMessageHistory
{
public:
    FakeMessageHistory();
    ~FakeMessageHistory() override;

    CMessageItem *getMessageHistoryItem(const QString &messageId) override;
    bool checkMessageHistoryExist(const QString &messageId) override;
    Lookup lookupMessage(const QString &messageId) override;
    bool addMessageHistory(const CMessageItem &item) override;
    bool addUnverifiedMessage(const CMessageItem &item) override;
    void recordArrival(const CMessageItem &item) override;
    void beginPush() override;
    bool commitPush() override;
    bool updateMessageSendStatus(const QString &localId, int state, const QString &newId,
        const CMessageItem *item) override;
    bool updateMessageCancelState(const QString &messageId, int flag) override;
    bool updateMessageReadedState(const QStringList &messageIds, int flag) override;
    bool updateMessageReadedStateByJID(const QString &partnerId, int flag) override;
    bool updateReadedMembers(const QString &messageId, const QStringList &readers) override;

    void messageRecalled(CMessageItem &item, bool byMe) override;

    QMap<QString, CMessageItem> items;
    QStringList recalledByMe;
    QStringList recalledBySender;
    // Ids whose look-up fails; the messages stored unverified; the arrivals recorded.
    QStringList failingLookups;
    QStringList unverified;
    QStringList arrivals;
    // What commitPush answers, and what the test wants to know when it is called.
    bool commitSucceeds = true;
    std::function<void()> onCommit;
    int pushesBegun = 0;
    int pushesCommitted = 0;
};
