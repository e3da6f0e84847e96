/*
 * Joins, splits and classifies ids by their text alone, without looking up whether they exist. The
 * only shared state is the function that supplies the own app key, kept behind a mutex.
 */
#include "models/CIMJid.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex &appKeyMutex()
{
    static QMutex mutex;
    return mutex;
}
CIMJid::AppKeySource &source()
{
    static CIMJid::AppKeySource s;
    return s;
}
} // namespace

void CIMJid::setOwnAppKeySource(AppKeySource appKeySource)
{
    QMutexLocker lock(&appKeyMutex());
    source() = std::move(appKeySource);
}

QString CIMJid::ownAppKey()
{
    QMutexLocker lock(&appKeyMutex());
    // The source runs with the lock held, so it must not call ownAppKey, mergeUserId or
    // setOwnAppKeySource: the mutex is not recursive and the thread would wait for itself.
    return source() ? source()() : QString();
}

QString CIMJid::mergeUserId(const QString &userId, const QString &appKey)
{
    // With own key "k1", "u1" and "k1" give "u1", while "u1" and "k2" give "u1@k2".
    if (appKey.isEmpty() || appKey == ownAppKey())
        return userId;
    return userId + QLatin1Char('@') + appKey;
}

QString CIMJid::removeAppkey(const QString &id)
{
    const int at = id.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? id : id.left(at);
}

void CIMJid::splitUserId(const QString &id, QString &userId, QString &appKey)
{
    userId = id;
    appKey.clear();
    const int at = id.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        // The key is cut out before userId is overwritten, so id and userId may be the same
        // variable.
        appKey = id.mid(at + 1);
        userId = id.left(at);
    }
}

void CIMJid::splitUserId(const std::string &id, std::string &userId, std::string &appKey)
{
    userId = id;
    appKey.clear();
    // "a@b@k" gives "a" and "b@k" here, but "a@b" and "k" in the text form.
    const std::string::size_type at = id.find('@');
    if (at != std::string::npos) {
        appKey = id.substr(at + 1);
        userId = id.substr(0, at);
    }
}

bool CIMJid::isGroupJID(const QString &id)
{
    if (id.size() != 16 && id.size() != 17)
        return false;
    for (const QChar c : id) {
        // Compares with the ASCII digits, so digits of other scripts are refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString CIMJid::fileNameOfId(const QString &id)
{
    QString name = id;
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            c = QLatin1Char('_');
    }
    // "../x" is ".._x" by now and ends as "___x"; dots after the first other character stay.
    for (int i = 0; i < name.size() && name.at(i) == QLatin1Char('.'); ++i)
        name[i] = QLatin1Char('_');
    return name;
}
