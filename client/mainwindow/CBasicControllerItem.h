#pragma once

#include <QString>

// The small record a controller creates for a build job (CGenDataItemThread): which row the job
// is about and what to show. It is always deleted on the GUI thread, through the thread's
// delete path.
class CBasicControllerItem
{
public:
    CBasicControllerItem() = default;
    // Virtual: records of the lists may carry more than these fields.
    virtual ~CBasicControllerItem() = default;
    CBasicControllerItem(const CBasicControllerItem &) = default;
    CBasicControllerItem &operator=(const CBasicControllerItem &) = default;

    QString m_jid;
    QString m_name;
    // Presence or state; 0 is offline (head photos are drawn grey). Conversation jobs set 1.
    int m_status = 0;
    // A team's head-photo reference where the row is a team.
    QString m_headInfo;
    // Conversation jobs: "1" when the session is muted, else "0".
    QString m_muteText;
};
