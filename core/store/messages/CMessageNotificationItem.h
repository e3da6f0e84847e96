#pragma once

#include "models/IMJidType.h"
#include "runtime/KxCore2Global.h"

#include <QDateTime>
#include <QString>

// One unread message or notice of the signed-in user, as the unread list keeps it.
class KXCORE2_EXPORT CMessageNotificationItem
{
public:
    CMessageNotificationItem();
    CMessageNotificationItem(const CMessageNotificationItem &other);
    CMessageNotificationItem &operator=(const CMessageNotificationItem &other);
    ~CMessageNotificationItem();

    // Copies every field except the count, which only aggregated copies carry.
    void clone(const CMessageNotificationItem *other);

    bool isReadFlag() const { return m_nReadFlag == 1; }
    bool isPromptFlag() const { return m_nPromptFlag == 1; }

    QString m_strJID;
    QString m_strName;
    int32_t m_nJIDType = JID_TYPE_UNKNOWN;
    QString m_strMsgId;
    QString m_strText;
    int32_t m_nCount = 0;
    // 8 marks a notice, any other type a message.
    int32_t m_nMsgType = 1;
    int32_t m_nMsgSubType = 0;
    int32_t m_nReadFlag = 0;
    int32_t m_nPromptFlag = 1;
    bool m_bAtMe = false;
    QDateTime m_time;
};
