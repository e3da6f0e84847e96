/*
 * Joins app keys onto ids and takes them off again, one id, one list or one bar-separated id at a
 * time.
 */
#include "session/messages/MessageAppKeys.h"

#include "models/CIMJid.h"

#include <QString>
#include <QStringList>

namespace msgappkey {

std::string own()
{
    return CIMJid::ownAppKey().toStdString();
}

void qualifyInPlace(std::string &id, const std::string &key, const std::string &notKey)
{
    if (key.empty() || key == notKey)
        return;
    id += '@';
    id += key;
}

void qualifyAll(
    std::list<std::string> &ids, const std::list<std::string> &keys, const std::string &notKey)
{
    if (ids.empty() || ids.size() != keys.size())
        return;
    auto key = keys.begin();
    // The equal sizes checked above keep key from running past the end.
    for (std::string &id : ids)
        qualifyInPlace(id, *key++, notKey);
}

void splitJoined(const std::string &sessionId, std::string &ids, std::string &keys)
{
    QStringList bare;
    QStringList appKeys;
    // Empty parts are kept so that ids and keys match by position.
    const QStringList parts = QString::fromStdString(sessionId).split(QLatin1Char('|'));
    for (const QString &part : parts) {
        QString userId, appKey;
        CIMJid::splitUserId(part, userId, appKey);
        bare << userId;
        appKeys << appKey;
    }
    // Written last, since ids may be the same string as sessionId.
    ids = bare.join(QLatin1Char('|')).toStdString();
    keys = appKeys.join(QLatin1Char('|')).toStdString();
}

} // namespace msgappkey
