/*
 * Answers two history queries, a message count and a message list, from the log of the message
 * router. handle() picks out the two paths, applies the test mode, checks that the token's owner
 * belongs to the conversation, and lets range() select the messages. The list query then turns
 * each selected message into its outgoing form with record(). The log is read afresh for each
 * query and never changed here.
 */
#include "LocalRoamingService.h"

#include "LocalHttpRequest.h"
#include "LocalMessageRouter.h"

#include <cstdio>

namespace {

// Cuts an id at its first '@': "bob@k2" becomes "bob", and an id without '@' comes back whole.
QString bare(const QString &id)
{
    const int at = id.indexOf(QLatin1Char('@'));
    return at < 0 ? id : id.left(at);
}

// The fallback applies only when there is no '@' at all: "bob@k2" gives "k2", but "bob@" gives an
// empty key.
QString appKeyPart(const QString &id, const QString &fallback)
{
    const int at = id.indexOf(QLatin1Char('@'));
    return at < 0 ? fallback : id.mid(at + 1);
}

void refuse(LocalHttpServer::Reply &reply, int code, const char *why)
{
    reply.setAnswer(code, QJsonValue(), QString::fromLatin1(why));
    std::fprintf(stderr, "kx-localserver: roaming service refused a request: %s\n", why);
}

} // namespace

CLocalRoamingService::CLocalRoamingService(QString appKey, const CLocalMessageRouter *messages,
                                           TokenOwner owner)
    : m_strAppKey(std::move(appKey))
    , m_pMessages(messages)
    , m_fnTokenOwner(std::move(owner))
{
}

bool CLocalRoamingService::handle(const LocalHttpRequest &request, bool, LocalHttpServer::Reply &reply)
{
    const QString path = request.normalPath();
    const bool counts = path == QLatin1String("/imm-api/apiv2/roaming/queryRoamingMessageCountWithUid");
    const bool list = path == QLatin1String("/imm-api/apiv2/roaming/queryRoamingMessagesWithUid");
    // Tested before the mode, so that Silent and Refuse affect these two paths and leave other
    // requests to the other services.
    if (!counts && !list)
        return false;
    const QMap<QString, QString> params = request.params();

    if (m_eMode == Mode::Silent) {
        reply.silent = true;
        return true;
    }
    if (m_eMode == Mode::Refuse) {
        refuse(reply, m_nRefusalCode, "refused by the test switch");
        return true;
    }
    const QString user = m_fnTokenOwner(params.value(QStringLiteral("accessToken")));
    QString from = bare(params.value(QStringLiteral("fId")));
    QString to = bare(params.value(QStringLiteral("toId")));
    // An empty "sId" splits into one empty part, so only a text with exactly one '|' can fill in
    // the two users.
    const QStringList session = params.value(QStringLiteral("sId")).split(QLatin1Char('|'));
    if (from.isEmpty() && to.isEmpty() && session.size() == 2) {
        from = bare(session.at(0));
        to = bare(session.at(1));
    }
    // Must come before the party test: an empty user would equal an empty "fId" or "toId" and pass
    // it.
    if (user.isEmpty()) {
        refuse(reply, 401, "invalid access token");
        return true;
    }
    // For a team "toId" is the team's id, so there the asker has to be "fId".
    if (user != from && user != to) {
        refuse(reply, 403, "not a party of the conversation");
        return true;
    }
    const QList<QJsonObject> messages = range(from, to, params.value(QStringLiteral("beginId")),
                                              params.value(QStringLiteral("endId")));
    // Refused and silent requests return earlier and are not counted.
    ++m_nAnswered;
    if (counts) {
        reply.setAnswer(1, QJsonObject{ { "count", messages.size() } }, QStringLiteral("ok"));
        return true;
    }
    bool hasMax = false;
    const int max = params.value(QStringLiteral("max")).toInt(&hasMax);
    // Skips the oldest messages: 10 found with max 3 starts at index 7 and sends 7, 8 and 9. A
    // "max" that is absent, not a number, zero or negative, or not below the size, sends all.
    const int first = hasMax && max > 0 && max < messages.size() ? messages.size() - max : 0;
    QJsonArray data;
    for (int i = first; i < messages.size(); ++i)
        data.append(record(messages.at(i)));
    reply.setAnswer(1, data, QStringLiteral("ok"));
    return true;
}

QList<QJsonObject> CLocalRoamingService::range(const QString &from, const QString &to,
                                               const QString &beginId, const QString &endId) const
{
    QList<QJsonObject> conversation;
    for (const QJsonObject &m : m_pMessages->log()) {
        const QString f = bare(m.value("fId").toString());
        const QString t = bare(m.value("toId").toString());
        const bool p2p = m.value("scene").toString() == QLatin1String("p2p");
        // One-to-one messages match in both directions. Any other scene matches by its receiver
        // alone, whoever sent it, and an empty receiver matches none.
        if ((p2p && ((f == from && t == to) || (f == to && t == from)))
            || (!p2p && t == to && !to.isEmpty()))
            conversation.append(m);
    }
    const auto indexOf = [&conversation](const QString &mid) {
        for (int i = 0; i < conversation.size(); ++i)
            if (conversation.at(i).value("mid").toString() == mid)
                return i;
        return -1;
    };
    // The bounds become a half-open index range. With m1 to m5 in the conversation, beginId m2
    // gives begin 2 and endId m5 gives end 4, which selects m3 and m4.
    int begin = 0;
    int end = conversation.size();
    if (!beginId.isEmpty()) {
        const int i = indexOf(beginId);
        if (i < 0)
            return {};
        begin = i + 1;
    }
    if (!endId.isEmpty()) {
        const int i = indexOf(endId);
        if (i < 0)
            return {};
        end = i;
    }
    // The test also keeps a negative length away from mid(), which takes -1 as "up to the end": m3
    // as both bounds gives begin 3 and end 2.
    return begin < end ? conversation.mid(begin, end - begin) : QList<QJsonObject>();
}

// Splits the receiver, so "bob@k2" goes out as toId "bob" with app_key "k2". The numbers "type"
// and "subType" become strings, "0" when absent.
QJsonObject CLocalRoamingService::record(const QJsonObject &m) const
{
    const QString to = m.value("toId").toString();
    return QJsonObject{
        { "_id", m.value("mid").toString() },
        { "app_key", appKeyPart(to, m_strAppKey) },
        { "fApp", m_strAppKey },
        { "body", m.value("body") },
        { "fId", m.value("fId").toString() },
        { "fName", m.value("fName").toString() },
        { "push", m.value("push").toString() },
        { "remoteExt", "" },
        { "sId", m.value("sId").toString() },
        { "scene", m.value("scene").toString() },
        { "setting", "" },
        { "subType", QString::number(m.value("subType").toInt()) },
        { "timestamp", m.value("timestamp").toInt() },
        { "toId", bare(to) },
        { "type", QString::number(m.value("type").toInt()) },
    };
}
