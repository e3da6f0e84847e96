/*
 * Holds a file session's outgoing packets between the threads that queue them and the one that
 * sends them. The list owns an item from append until takeFirst, after which the taker must delete
 * it.
 */
#include "filetransfer/CIMFileSessionDataList.h"

#include "filetransfer/FileProtocolParams.h"

#include <QMutexLocker>

#include <google/protobuf/message_lite.h>

CIMFileSessionData::CIMFileSessionData(
    uint16_t seq, uint8_t command, google::protobuf::MessageLite *message)
    : nSeq(seq)
    , nCommand(command)
    , pMessage(message)
{
    // Every answer follows a request, so the answers' types are known before the first one
    // crosses threads.
    registerFileSessionMetaTypes();
}

CIMFileSessionData::CIMFileSessionData(uint16_t seq, uint8_t command, const QByteArray &packet)
    : nSeq(seq)
    , nCommand(command)
    , pMessage(nullptr)
    , framed(packet)
{
    registerFileSessionMetaTypes();
}

CIMFileSessionData::~CIMFileSessionData()
{
    // Null for a packet framed whole, where delete does nothing.
    delete pMessage;
}

CIMFileSessionDataList::CIMFileSessionDataList(QObject *parent)
    : QObject(parent)
{
}

CIMFileSessionDataList::~CIMFileSessionDataList()
{
    clear();
}

void CIMFileSessionDataList::append(CIMFileSessionData *item)
{
    // Nulls stay out, so a null from takeFirst can only mean an empty list.
    if (!item)
        return;
    QMutexLocker lock(&m_mutex);
    m_items.append(item);
}

CIMFileSessionData *CIMFileSessionDataList::takeFirst()
{
    QMutexLocker lock(&m_mutex);
    return m_items.isEmpty() ? nullptr : m_items.takeFirst();
}

void CIMFileSessionDataList::clear()
{
    // Swapped out under the mutex but deleted after its release, so other threads wait only for
    // the swap.
    QList<CIMFileSessionData *> items;
    {
        QMutexLocker lock(&m_mutex);
        items.swap(m_items);
    }
    qDeleteAll(items);
}

int CIMFileSessionDataList::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_items.size();
}
