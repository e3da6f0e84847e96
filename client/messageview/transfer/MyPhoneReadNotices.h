#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CMessageNotificationItem;

// Telling the user's own phone that unread messages were dismissed or opened here: the entries'
// message ids and the session ids of their conversations (one-to-one for a person, a team's
// otherwise), each once, in the entries' order.
void collectMyPhoneReadNotice(const QList<CMessageNotificationItem *> &entries,
    QList<QString> &messageIds, QStringList &sessionIds);
// Collects and sends the notice through the outgoing-message service; its command sequence,
// 0 and nothing sent when the entries name no message.
int sendMyPhoneReadNotice(const QList<CMessageNotificationItem *> &entries);
