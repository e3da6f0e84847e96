/*
 * Plays the service-number web service, its icons and the single-sign-on jump page from one
 * fixture section read at construction. handle() is the entry for HTTP requests: it notes the URL,
 * then serves the jump page, an icon, a switched-on failure or, through operation(), a normal
 * answer. operation() checks the app key and access token before it touches the per-user
 * subscription lists, which last as long as the object. jump() instead opens an encrypted token
 * and compares it with the fixture's users and the clock. push() and pushAgain() go the other way,
 * sending messages to a user through the IM server.
 */
#include "LocalServiceNumbers.h"

#include "LocalHttpRequest.h"
#include "LocalImServer.h"

#include <QJsonDocument>
#include <QUrl>

// Single DES is what the portal uses; the low-level calls need no provider.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

namespace {

// handle() cuts this prefix off the path, and what remains is the operation name used for both the
// failure switches and operation().
const QString kBase = QStringLiteral("/mpm-api/api/wq/");
const QString kIcons = QStringLiteral("/mpm-api/icons/");

// The operations that send the app key.
const QSet<QString> kWithAppKey = {
    "get_all_sno_list", "get_user_subed_list", "get_sno_detail_by_sid", "sub_sno",
    "get_menus_for_sno", "get_unread_pushed_need_confirm", "confirm_has_received",
    "view_article_detail", "cancel_sub", "search_sno_by_keywords",
    "get_sno_pushed_history_by_page", "get_un_sub_sno_list",
};

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Code 1 means success in this service; other values are errors. The code is part of the JSON
// only, so the HTTP status stays as it is unless the caller sets it too.
QJsonObject answer(int code, const QString &message = QStringLiteral("ok"))
{
    return QJsonObject { { "code", code }, { "msg", message } };
}

// One form decoding of the text's bytes ("+" a space, "%XX" a byte).
QByteArray formDecoded(const QByteArray &text)
{
    QByteArray plus = text;
    // The plus signs must go first: "a+b%2Bc" becomes "a b+c", while the opposite order would also
    // turn the encoded plus into a space.
    plus.replace('+', ' ');
    return QByteArray::fromPercentEncoding(plus);
}

// DES-ECB with PKCS#5 padding undone; empty when the text is no whole cipher.
QByteArray desDecrypt(const QByteArray &cipher, const QByteArray &key)
{
    // DES works on 8-byte blocks with an 8-byte key. Refusing empty input here also keeps the look
    // at the last byte below within bounds.
    if (key.size() != 8 || cipher.isEmpty() || cipher.size() % 8 != 0)
        return QByteArray();
    DES_cblock keyBlock;
    memcpy(keyBlock, key.constData(), 8);
    DES_key_schedule schedule;
    // The unchecked variant takes the key without testing its parity bits or looking for weak
    // keys, so a fixture may use any 8 bytes.
    DES_set_key_unchecked(&keyBlock, &schedule);
    QByteArray plain(cipher.size(), '\0');
    // In ECB mode each block is decrypted on its own, with no chaining value to carry along.
    for (int off = 0; off < cipher.size(); off += 8) {
        DES_cblock in;
        memcpy(in, cipher.constData() + off, 8);
        DES_ecb_encrypt(&in, reinterpret_cast<DES_cblock *>(plain.data() + off), &schedule,
            DES_DECRYPT);
    }
    // The last byte tells how many padding bytes there are, and each of them must hold that same
    // number. A 13-byte text is padded with three bytes of value 3 to 16; the loop checks
    // positions 13 to 15 and chop leaves 13. Whole blocks of text carry 8 extra bytes, so 0 is not
    // a valid count.
    const int pad = static_cast<unsigned char>(plain.at(plain.size() - 1));
    if (pad < 1 || pad > 8)
        return QByteArray();
    for (int i = plain.size() - pad; i < plain.size(); ++i) {
        if (static_cast<unsigned char>(plain.at(i)) != pad)
            return QByteArray();
    }
    plain.chop(pad);
    return plain;
}

} // namespace

// Copies what the requests need out of the fixture, with a default for each missing setting. The
// clock is the system's in UTC until setClock() replaces it.
CLocalServiceNumbers::CLocalServiceNumbers(const CLocalFixture &fixture, TokenCheck tokens)
    : m_fixture(fixture)
    , m_tokens(std::move(tokens))
    , m_section(fixture.root.value(QStringLiteral("serviceNumbers")).toObject())
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    // The section's own app key wins; without one the fixture's general key applies.
    m_appKey = m_section.value(QStringLiteral("appKey")).toString(fixture.appKey);
    for (const QJsonValue &value : m_section.value(QStringLiteral("numbers")).toArray()) {
        const QJsonObject number = value.toObject();
        // Of two entries with the same sid the later one replaces the earlier. The map is sorted,
        // so lists built by walking it come out in ascending sid order.
        m_numbers.insert(number.value(QStringLiteral("sid")).toInt(), number);
    }
    const QJsonObject subs = m_section.value(QStringLiteral("subscriptions")).toObject();
    for (auto it = subs.begin(); it != subs.end(); ++it) {
        for (const QJsonValue &sid : it.value().toArray())
            m_subscriptions[it.key()].append(sid.toInt());
    }
    // desDecrypt() takes only 8-byte keys, so this must be 16 hexadecimal digits; with another
    // length the jump page refuses every token.
    m_ssoKey = QByteArray::fromHex(
        m_section.value(QStringLiteral("ssoTokenKey")).toString(QStringLiteral("56656C6B6153534F")).toLatin1());
    m_jumpPath = m_section.value(QStringLiteral("jumpPath")).toString(QStringLiteral("/sso/jump"));
    m_bSkipClock = m_section.value(QStringLiteral("skipClockCheck")).toBool(false);
}

// The switch stays on until clearFailure(), and a later switch for the same operation replaces it.
// handle() looks at it before the app key and token, so even a request with wrong credentials gets
// this answer.
void CLocalServiceNumbers::failWithCode(const QString &operation, int code, const QString &message)
{
    Failure failure;
    failure.kind = Failure::Code;
    failure.code = code;
    failure.message = message;
    m_failures.insert(operation, failure);
}

void CLocalServiceNumbers::failWithText(const QString &operation, const QByteArray &body)
{
    Failure failure;
    failure.kind = Failure::Text;
    failure.body = body;
    m_failures.insert(operation, failure);
}

void CLocalServiceNumbers::failSilently(const QString &operation)
{
    Failure failure;
    failure.kind = Failure::Silent;
    m_failures.insert(operation, failure);
}

// An unknown sid gives an empty object, which callers test with isEmpty() as "not found".
QJsonObject CLocalServiceNumbers::number(int sid) const
{
    return m_numbers.value(sid);
}

// Builds the client's view of one number; menu, history and the other fixture-only data stay out.
// The icon becomes a full URL on the host and scheme of the request, so sid 7 with "png" ends in
// /mpm-api/icons/7.png. Without an extension the icon is an empty string.
QJsonObject CLocalServiceNumbers::record(const QJsonObject &number, const QString &host, bool tls) const
{
    const int sid = number.value(QStringLiteral("sid")).toInt();
    const QString ext = number.value(QStringLiteral("icon")).toString();
    QJsonObject out {
        { "sid", sid },
        { "title", number.value(QStringLiteral("title")).toString() },
        { "summary", number.value(QStringLiteral("summary")).toString() },
        { "appKey", number.value(QStringLiteral("appKey")).toString(m_appKey) },
        { "createTime", number.value(QStringLiteral("createTime")).toString() },
        { "defaultSub", number.value(QStringLiteral("defaultSub")).toBool() },
        { "icon",
            ext.isEmpty() ? QString()
                          : QStringLiteral("%1://%2%3%4.%5")
                                .arg(tls ? "https" : "http", host, kIcons)
                                .arg(sid)
                                .arg(ext) },
    };
    return out;
}

// Returns false, with the reply untouched and no URL noted, when the path belongs to none of the
// three areas. URLs are noted before any check, so refused and failing requests are listed too.
bool CLocalServiceNumbers::handle(const LocalHttpRequest &request, bool tls, Reply &reply)
{
    const QString path = request.path();
    if (path == m_jumpPath) {
        m_urls << path + QLatin1Char('?') + request.query();
        jump(request, reply);
        return true;
    }
    if (path.startsWith(kIcons) && request.method() == "GET") {
        m_urls << path;
        // Only the part before the first dot counts: "7.png" and "7.gif" both find number 7. Text
        // that is no number becomes sid 0.
        const QString name = path.mid(kIcons.size());
        const int sid = name.section(QLatin1Char('.'), 0, 0).toInt();
        const QJsonObject found = number(sid);
        if (found.isEmpty()) {
            reply.status = 404;
            reply.setJson(answer(404, QStringLiteral("no such icon")));
            return true;
        }
        reply.contentType = "image/png";
        // The body is the fixture's text as UTF-8, even though it is labelled as a PNG, so a test
        // can compare the bytes it fetched.
        reply.body = found.value(QStringLiteral("iconText")).toString().toUtf8();
        return true;
    }
    if (!path.startsWith(kBase))
        return false;
    m_urls << path + QLatin1Char('?') + request.query();
    const QString name = path.mid(kBase.size());
    const auto failure = m_failures.constFind(name);
    if (failure != m_failures.constEnd()) {
        switch (failure->kind) {
        case Failure::Code:
            reply.setJson(answer(failure->code, failure->message));
            break;
        case Failure::Text:
            reply.contentType = "text/html";
            reply.body = failure->body;
            break;
        case Failure::Silent:
            reply.silent = true;
            break;
        }
        return true;
    }
    // The address the client itself used goes into the icon URLs, so they lead back to this server
    // whatever port it was given.
    const QString host = QString::fromLatin1(request.header("host"));
    operation(name, request, host, tls, reply);
    return true;
}

// Answers one operation after the app key, the token and, for most operations, the sid have been
// checked in that order. The answer starts as plain success; each branch adds its data or replaces
// the whole object with an error.
void CLocalServiceNumbers::operation(
    const QString &name, const LocalHttpRequest &request, const QString &host, bool tls, Reply &reply)
{
    const QMap<QString, QString> q = LocalHttpRequest::parseForm(request.query().toLatin1());
    if (kWithAppKey.contains(name) && q.value(QStringLiteral("appKey")) != m_appKey) {
        reply.setJson(answer(12002, QStringLiteral("wrong app key")));
        return;
    }
    // Without a token check function the user stays empty, so every request is refused.
    const QString user = m_tokens ? m_tokens(q.value(QStringLiteral("accessToken"))) : QString();
    if (user.isEmpty()) {
        reply.setJson(answer(401, QStringLiteral("invalid access token")));
        return;
    }
    const int sid = q.value(QStringLiteral("sid")).toInt();
    const QJsonObject found = number(sid);
    // Keeps the order of the given sids and leaves out those the fixture does not describe, such
    // as a subscription to an undefined number.
    const auto records = [&](const QList<int> &sids) {
        QJsonArray list;
        for (int s : sids) {
            if (m_numbers.contains(s))
                list.append(record(m_numbers.value(s), host, tls));
        }
        return list;
    };
    QJsonObject out = answer(1);
    // A reference, so sub_sno and cancel_sub change the stored list directly. The lookup creates
    // an empty list for a user seen for the first time.
    QList<int> &subs = m_subscriptions[user];
    if (name == QLatin1String("get_user_subed_list")) {
        out.insert("data", records(subs));
    } else if (name == QLatin1String("get_all_sno_list") || name == QLatin1String("get_un_sub_sno_list")) {
        QList<int> sids;
        for (int s : m_numbers.keys()) {
            if (name == QLatin1String("get_all_sno_list") || !subs.contains(s))
                sids << s;
        }
        // The page number is only echoed: "data" holds the complete list whatever page was asked
        // for, and "total" is its length.
        out.insert("pageNum", q.value(QStringLiteral("pageNum")).toInt());
        out.insert("total", sids.size());
        out.insert("data", records(sids));
    } else if (found.isEmpty() && name != QLatin1String("search_sno_by_keywords")
        && name != QLatin1String("get_imgtext")) {
        out = answer(404, QStringLiteral("no such service number"));
    } else if (name == QLatin1String("get_sno_detail_by_sid")) {
        out.insert("data", record(found, host, tls));
    } else if (name == QLatin1String("sub_sno")) {
        // Subscribing twice succeeds and keeps one entry, whereas cancelling a missing
        // subscription is an error with code 2.
        if (!subs.contains(sid))
            subs.append(sid);
    } else if (name == QLatin1String("cancel_sub")) {
        if (subs.contains(sid))
            subs.removeAll(sid);
        else
            out = answer(2, QStringLiteral("not subscribed"));
    } else if (name == QLatin1String("get_menus_for_sno")) {
        QJsonObject menu = found.value(QStringLiteral("menu")).toObject();
        menu.insert("sid", sid);
        out.insert("data", menu);
    } else if (name == QLatin1String("get_unread_pushed_need_confirm")) {
        // These fields sit at the top level of the answer, not under "data" as in the other
        // operations.
        out.insert("sid", sid);
        out.insert("appKey", m_appKey);
        out.insert("msgList", found.value(QStringLiteral("unread")).toArray());
    } else if (name == QLatin1String("search_sno_by_keywords")) {
        const QString key = q.value(QStringLiteral("keywords"));
        QList<int> sids;
        for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it) {
            // An empty keyword matches nothing; without this test it would match every title,
            // since each string contains the empty one.
            if (!key.isEmpty()
                && it.value().value(QStringLiteral("title")).toString().contains(key, Qt::CaseInsensitive))
                sids << it.key();
        }
        out.insert("data", records(sids));
    } else if (name == QLatin1String("get_sno_pushed_history_by_page")) {
        const QJsonArray pages = found.value(QStringLiteral("history")).toArray();
        const int page = q.value(QStringLiteral("pageNum")).toInt();
        // Pages count from 0: with three pages, 2 is the last and 3 gives an empty list, still
        // with code 1. A missing pageNum reads as 0, the first page.
        QJsonObject data { { "pageNum", page }, { "pages", pages.size() },
            { "list", page >= 0 && page < pages.size() ? pages.at(page).toArray() : QJsonArray() } };
        out.insert("data", data);
    } else if (name == QLatin1String("get_welcome_or_sys_reply")) {
        out.insert("data", found.value(QStringLiteral("welcome")).toString());
    } else if (name == QLatin1String("get_keywords_reply")) {
        const QString word = q.value(QStringLiteral("keywords"));
        const QJsonObject replies = found.value(QStringLiteral("keywords")).toObject();
        out.insert("data",
            replies.contains(word) ? replies.value(word).toObject()
                                   : QJsonObject { { "content", QStringLiteral("no reply for ") + word },
                                         { "replyType", "text" }, { "msgList", QJsonArray() } });
    } else if (name == QLatin1String("get_imgtext")) {
        // Articles belong to the whole section and are found by "id", which is why this operation
        // is let through without a known sid.
        const QJsonObject articles = m_section.value(QStringLiteral("articles")).toObject();
        const QString id = q.value(QStringLiteral("id"));
        if (articles.contains(id))
            out.insert("data", articles.value(id).toArray());
        else
            out = answer(404, QStringLiteral("no such article"));
    } else if (name != QLatin1String("confirm_has_received")
        && name != QLatin1String("view_article_detail")) {
        out = answer(404, QStringLiteral("unknown operation"));
    }
    reply.setJson(out);
}

// Opens the token in the "velka" parameter and logs the user in. The checks run from the outside
// in: decryption and layout, lifetime, clock, then user and password. Each outcome is kept in
// m_lastJump for lastJump().
void CLocalServiceNumbers::jump(const LocalHttpRequest &request, Reply &reply)
{
    const auto refuse = [&](const QString &why) {
        m_lastJump = answer(403, why);
        reply.status = 403;
        reply.setJson(m_lastJump);
    };
    // The query decoded once gives the Base64 text encoded once more.
    QByteArray velka;
    QByteArray connect;
    // The raw query is split before decoding, so an encoded "&" inside a value does not cut it in
    // two.
    for (const QByteArray &pair : request.query().toLatin1().split('&')) {
        if (pair.startsWith("velka="))
            velka = formDecoded(pair.mid(6));
        else if (pair.startsWith("connect="))
            connect = formDecoded(pair.mid(8));
    }
    // This is the second decoding. A plus sign of the Base64 text arrives as "%252B", is "%2B"
    // after the loop and "+" only here.
    const QByteArray plain = desDecrypt(QByteArray::fromBase64(formDecoded(velka)), m_ssoKey);
    const QList<QByteArray> parts = plain.split(',');
    // A failed decryption yields empty text, which splits into a single part and is refused here
    // as well.
    if (parts.size() != 6 || parts.at(4) != "1" || parts.at(5) != "0") {
        refuse(QStringLiteral("token does not open"));
        return;
    }
    // Decoded only after the split at commas, so a name or password may contain an encoded comma.
    // The first "&" divides the two: "anna&p&q" gives user "anna" and password "p&q".
    const QByteArray identity = formDecoded(parts.at(0));
    const int amp = identity.indexOf('&');
    const QString user = QString::fromUtf8(identity.left(amp));
    const QString password = QString::fromUtf8(identity.mid(amp + 1));
    bool issuedOk = false;
    bool expiryOk = false;
    const qint64 issued = parts.at(1).toLongLong(&issuedOk);
    const qint64 expiry = parts.at(2).toLongLong(&expiryOk);
    // Times are in milliseconds, and the lifetime must be exactly 43,200,000 of them, which is 12
    // hours. This holds even when the clock check is skipped.
    if (!issuedOk || !expiryOk || expiry - issued != 43200 * 1000LL) {
        refuse(QStringLiteral("token times wrong"));
        return;
    }
    const qint64 now = m_clock().toMSecsSinceEpoch();
    // A token may be issued up to 60 seconds in the future, to allow for clocks that differ.
    // Issued at 1,000,000, it passes at 940,000 and is refused at 939,999. The expiry moment
    // itself still counts as valid.
    if (!m_bSkipClock && (now + 60 * 1000 < issued || now > expiry)) {
        refuse(QStringLiteral("token expired"));
        return;
    }
    // Without an "&" there is no password part, so the lookup is skipped and the token is refused
    // like one with an unknown user.
    const CLocalUser *known = amp < 0 ? nullptr : m_fixture.findUser(user);
    if (!known || known->password != password) {
        refuse(QStringLiteral("unknown user"));
        return;
    }
    m_lastJump = answer(1);
    m_lastJump.insert("data",
        QJsonObject { { "userId", known->username }, { "target", QString::fromUtf8(connect) } });
    reply.setJson(m_lastJump);
}

QString CLocalServiceNumbers::push(
    CLocalImServer *im, const QString &user, int sid, const QJsonObject &pushData)
{
    // The counter rises with every call, delivered or not, so no "mid" is used twice by this
    // object.
    const QString mid = QStringLiteral("sn-push-%1").arg(++m_nPushes);
    const QJsonObject found = number(sid);
    const QJsonObject body { { "sid", sid }, { "pushId", pushData.value(QStringLiteral("pushId")) },
        { "title", found.value(QStringLiteral("title")).toString() },
        { "icon", found.value(QStringLiteral("icon")).toString() }, { "data", pushData } };
    // "body" is a JSON text inside the JSON message, so the receiver has to parse it separately.
    // The timestamp is in seconds, unlike the milliseconds of the jump token.
    const QJsonObject message {
        { "mid", mid },
        { "scene", "p2p" },
        { "fId", QStringLiteral("service_no_%1").arg(sid) },
        { "toId", user },
        { "type", 7 },
        { "subType", 2 },
        { "timestamp", qint64(m_clock().toSecsSinceEpoch()) },
        { "body", QString::fromUtf8(json(body)) },
    };
    // Must be stored before sending, because pushAgain() does the sending and finds the message by
    // its "mid".
    m_pushes.insert(mid, json(message));
    return pushAgain(im, user, mid) ? mid : QString();
}

// Sends the stored message with its old "mid", timestamp and "tids" but a fresh "sq", so only the
// envelope's number differs. False means no IM server, an unknown "mid" or no delivery to the
// user.
bool CLocalServiceNumbers::pushAgain(CLocalImServer *im, const QString &user, const QString &mid)
{
    if (!im || !m_pushes.contains(mid))
        return false;
    const QJsonObject message = QJsonDocument::fromJson(m_pushes.value(mid)).object();
    const QJsonObject envelope {
        { "sid", "talk" },
        { "cid", "msg" },
        { "sq", im->nextPushSq() },
        { "data", QJsonObject { { "msgs", QJsonArray { message } },
                      { "tids", QJsonArray { QStringLiteral("tid-") + mid } } } },
    };
    return im->pushToUser(user, json(envelope)) > 0;
}
