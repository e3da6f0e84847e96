#include "store/messages/CMessageNotificationItem.h"

CMessageNotificationItem::CMessageNotificationItem() = default;
CMessageNotificationItem::CMessageNotificationItem(const CMessageNotificationItem &other) = default;
CMessageNotificationItem &CMessageNotificationItem::operator=(const CMessageNotificationItem &other)
    = default;
CMessageNotificationItem::~CMessageNotificationItem() = default;

void CMessageNotificationItem::clone(const CMessageNotificationItem *other)
{
    if (!other || other == this)
        return;
    const int32_t count = m_nCount;
    *this = *other;
    m_nCount = count;
}
