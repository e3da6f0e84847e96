#pragma once

#include "runtime/KxCore2Global.h"

#include <QDateTime>
#include <QString>

class CMessageItem;

// One row of the conversation list: a conversation, or one of the two helper sessions that gather
// the folded groups ("group_helper_notice") and service numbers ("serviceNo_helper_notice").
class KXCORE2_EXPORT CRecentSessionItem
{
public:
    static const QString GroupHelperJID;
    static const QString ServiceNoHelperJID;
    // The JID_TYPE of the helper sessions.
    static constexpr int HelperType = 17;

    CRecentSessionItem() = default;
    CRecentSessionItem(const CRecentSessionItem &other) = default;
    CRecentSessionItem &operator=(const CRecentSessionItem &other) = default;

    // Copies every field except the unread count.
    void clone(const CRecentSessionItem *other);
    // Fills the conversation, name, type, content and time from a message; the tip, the pin
    // mark and the counts stay.
    // now, when given, is the time the list is shown against (today's messages show their
    // time, older ones their date); otherwise the clock is asked.
    void cloneFromMessageItem(CMessageItem *message, const QDateTime &now = QDateTime());
    // Sets m_time and its display form m_strTime ("hh:mm" today, else "MM-dd").
    void setTime(const QDateTime &time, const QDateTime &now = QDateTime());
    bool isHelper() const { return isHelperJID(m_strJID); }
    static bool isHelperJID(const QString &jid);

    QString m_strJID;
    QString m_strName;
    int m_nType = 1;
    QString m_strContent;
    // The at-me tip the client shows when a message mentions the user.
    QString m_strExtra;
    QString m_strTime;
    bool m_bTop = false;
    int m_nUnreadCounts = 0;
    int m_nHelperUnreadCounts = 0;
    QDateTime m_time;
};
