#pragma once

// What the local server routed, for the chat tests that send over it.

#include "LocalImServer.h"
#include "LocalServerSet.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace kxchattest {

// The messages the server routed whose JSON holds the text.
inline int routedHolding(const CLocalServerSet &servers, const QString &text)
{
    int found = 0;
    for (const QJsonObject &message : servers.imServer()->messages().log())
        if (QString::fromUtf8(QJsonDocument(message).toJson()).contains(text))
            ++found;
    return found;
}

} // namespace kxchattest
