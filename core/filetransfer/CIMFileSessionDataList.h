#pragma once

#include "runtime/KxCore2Global.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>

#include <cstdint>

namespace google {
namespace protobuf {
class MessageLite;
}
} // namespace google

// One packet waiting in a file session's send list: the message with its frame's sequence
// number and command byte, or a packet framed whole already (a block read into the buffer it is
// sent from). The item owns the message.
class KXCORE2_EXPORT CIMFileSessionData
{
public:
    CIMFileSessionData(uint16_t seq, uint8_t command, google::protobuf::MessageLite *message);
    // A whole packet.
    CIMFileSessionData(uint16_t seq, uint8_t command, const QByteArray &packet);
    ~CIMFileSessionData();
    CIMFileSessionData(const CIMFileSessionData &) = delete;
    CIMFileSessionData &operator=(const CIMFileSessionData &) = delete;

    uint16_t nSeq;
    uint8_t nCommand;
    google::protobuf::MessageLite *pMessage;
    QByteArray framed;
};

// The send list of a file session, in arrival order: filled from any thread, emptied by the
// session thread. Every operation takes the list's mutex.
class KXCORE2_EXPORT CIMFileSessionDataList : public QObject
{
    Q_OBJECT
public:
    explicit CIMFileSessionDataList(QObject *parent = nullptr);
    ~CIMFileSessionDataList() override;

    // Takes ownership of the item.
    void append(CIMFileSessionData *item);
    // The first item, now owned by the caller; null when the list is empty.
    CIMFileSessionData *takeFirst();
    // Deletes every item with its message.
    void clear();
    int count() const;

private:
    mutable QMutex m_mutex;
    QList<CIMFileSessionData *> m_items;
};
