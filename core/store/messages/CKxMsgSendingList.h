#pragma once

#include "runtime/KxCore2Global.h"

#include <QMap>
#include <QString>

#include <cstdint>

// A message handed to the server, by its local id, with the sequence of the command that
// carries it (0 while an upload comes first).
class KXCORE2_EXPORT CKxMessageSendingItem
{
public:
    CKxMessageSendingItem();
    CKxMessageSendingItem(const QString &localMsgID, int32_t commandSeq);
    CKxMessageSendingItem(const CKxMessageSendingItem &other);
    CKxMessageSendingItem &operator=(const CKxMessageSendingItem &other);
    ~CKxMessageSendingItem();

    QString getLocalMsgID() const { return m_strLocalMsgID; }
    int32_t getCommandSeq() const { return m_nCommandSeq; }
    void setCommandSeq(int32_t seq) { m_nCommandSeq = seq; }

private:
    QString m_strLocalMsgID;
    int32_t m_nCommandSeq = 0;
};

// The messages whose acknowledgement has not arrived, so that a completed send command finds
// its message. Used on the GUI thread only: no lock.
class KXCORE2_EXPORT CKxMsgSendingList
{
public:
    CKxMsgSendingList();
    ~CKxMsgSendingList();
    CKxMsgSendingList(const CKxMsgSendingList &) = delete;
    CKxMsgSendingList &operator=(const CKxMsgSendingList &) = delete;

    // Replaces an entry with the same id.
    void AddItem(const QString &localMsgID, int32_t commandSeq);
    // The first entry, in order of local id, with that sequence; item is untouched when none.
    bool FindByCommandSeq(int32_t commandSeq, CKxMessageSendingItem &item) const;
    bool FindByLocalMsgID(const QString &localMsgID, CKxMessageSendingItem &item) const;
    void RemoveByCommandSeq(int32_t commandSeq);
    void RemoveByLocalMsgID(const QString &localMsgID);
    // True also when no entry has the id.
    bool UpdateCommandSeq(const QString &localMsgID, int32_t commandSeq);

private:
    QMap<QString, CKxMessageSendingItem> m_items;
};
