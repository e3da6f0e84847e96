/*
 * Keeps messages awaiting acknowledgement in a map from local id to command sequence. An entry is
 * added or updated under its local id, then found and removed by either value. Lookups hand out
 * copies, so changing a found item leaves the list as it was.
 */
#include "store/messages/CKxMsgSendingList.h"

CKxMessageSendingItem::CKxMessageSendingItem() = default;
CKxMessageSendingItem::CKxMessageSendingItem(const QString &localMsgID, int32_t commandSeq)
    : m_strLocalMsgID(localMsgID)
    , m_nCommandSeq(commandSeq)
{
}
CKxMessageSendingItem::CKxMessageSendingItem(const CKxMessageSendingItem &other) = default;
CKxMessageSendingItem &CKxMessageSendingItem::operator=(const CKxMessageSendingItem &other)
    = default;
CKxMessageSendingItem::~CKxMessageSendingItem() = default;

CKxMsgSendingList::CKxMsgSendingList() = default;
CKxMsgSendingList::~CKxMsgSendingList() = default;

void CKxMsgSendingList::AddItem(const QString &localMsgID, int32_t commandSeq)
{
    m_items.insert(localMsgID, CKxMessageSendingItem(localMsgID, commandSeq));
}

bool CKxMsgSendingList::FindByCommandSeq(int32_t commandSeq, CKxMessageSendingItem &item) const
{
    // The map is keyed by local id, so finding a sequence takes a linear scan. Searching for 0
    // gives the first of the entries whose upload is still running.
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it->getCommandSeq() == commandSeq) {
            item = it.value();
            return true;
        }
    }
    return false;
}

bool CKxMsgSendingList::FindByLocalMsgID(
    const QString &localMsgID, CKxMessageSendingItem &item) const
{
    const auto it = m_items.constFind(localMsgID);
    if (it == m_items.cend())
        return false;
    item = it.value();
    return true;
}

void CKxMsgSendingList::RemoveByCommandSeq(int32_t commandSeq)
{
    CKxMessageSendingItem item;
    // Several entries may share a sequence; one call removes just the first of them.
    if (FindByCommandSeq(commandSeq, item))
        m_items.remove(item.getLocalMsgID());
}

void CKxMsgSendingList::RemoveByLocalMsgID(const QString &localMsgID)
{
    m_items.remove(localMsgID);
}

bool CKxMsgSendingList::UpdateCommandSeq(const QString &localMsgID, int32_t commandSeq)
{
    const auto it = m_items.find(localMsgID);
    // An unknown id is ignored and no entry is created.
    if (it != m_items.end())
        it->setCommandSeq(commandSeq);
    return true;
}
