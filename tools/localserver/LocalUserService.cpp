/*
 * Answers user, contact, login, favourite and usage-log requests from per-user state that the
 * constructor copies out of the fixture and that requests then change in memory. handle() takes a
 * request, lets a canned answer win, and otherwise picks a service by path prefix; a service
 * returns false for a path it does not know. Two maps carry what the services share: m_users holds
 * the state by user id, and m_tokens leads from an access token to that id. A login checks the
 * request's signature, then issue() adds a token that profile, contact and favourite requests can
 * present afterwards.
 */
#include "LocalUserService.h"

#include "LocalHttpRequest.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QUrl>

#include <cstdio>

namespace {

// A refusal is still an answer: the handlers return true after it, since false would mean that the
// path is not served here.
void refuse(LocalHttpServer::Reply &reply, int code, const char *why)
{
    reply.setAnswer(code, QJsonValue(), QString::fromLatin1(why));
    std::fprintf(stderr, "kx-localserver: user service refused a request: %s\n", why);
}

// Hashes the UTF-8 bytes and gives lowercase hex. The logins compare signatures with a
// case-sensitive !=, so a client must send lowercase too.
QString md5(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The signature app management expects: MD5 of "k=v&..." in the order given, raw, with the
// signing constant after it.
QString signatureOf(const QMap<QString, QString> &fields, const QStringList &keys,
                    const QString &signKey)
{
    QStringList pairs;
    // A field the request lacks still takes part, as "k=" with nothing behind it. With appVersion
    // 3 and osVersion 10 the hashed text is "appVersion=3&osVersion=10" and then the constant,
    // with no "&" before it.
    for (const QString &key : keys)
        pairs << key + QLatin1Char('=') + fields.value(key);
    return md5(pairs.join(QLatin1Char('&')) + signKey);
}

} // namespace

// Builds the state in two passes: the first copies every user and raises m_nNextGroupId past the
// group ids it reads, the second numbers the groups still at id 0. The fixture is kept as well,
// because passwords, login links, phone areas and the signing constant are read from it on
// request.
CLocalUserService::CLocalUserService(const CLocalFixture &fixture, LocalHttpServer *http)
    : m_fixture(fixture)
    , m_pHttp(http)
{
    QList<int> ids;
    for (const CLocalUser &user : fixture.users) {
        UserState s;
        s.profile = user.profile;
        s.sign = user.sign;
        s.photo = user.photo;
        s.photoExt = user.photoExt;
        s.secretKey = user.secretKey;
        bool hasDefault = false;
        for (const QJsonValue &value : user.contactGroups) {
            const QJsonObject o = value.toObject();
            Group g;
            g.id = o.value(QStringLiteral("id")).toInt();
            g.name = o.value(QStringLiteral("name")).toString();
            // Type 1 marks the user's default group; an entry without a type becomes an ordinary
            // group, type 2.
            g.type = o.value(QStringLiteral("type")).toInt(2);
            for (const QJsonValue &member : o.value(QStringLiteral("members")).toArray())
                g.members << member.toString();
            hasDefault = hasDefault || g.type == 1;
            // The counter starts at 1000 and only rises: a fixture id of 1200 moves it to 1201,
            // while an id of 7 leaves it alone.
            m_nNextGroupId = qMax(m_nNextGroupId, g.id + 1);
            s.groups << g;
        }
        if (!hasDefault) {
            Group g;
            g.type = 1;
            g.name = QStringLiteral("My friends");
            s.groups.prepend(g); // its id is given below, past every fixture id
        }
        for (const QJsonValue &value : user.favorites) {
            const QJsonObject o = value.toObject();
            Favorite f;
            f.id = o.value(QStringLiteral("id")).toString();
            // An entry without an id gets one from the counter that the "add" request also uses.
            // The id matters because "del" and the paging of "list" find a favourite by it.
            if (f.id.isEmpty())
                f.id = QStringLiteral("fav-%1").arg(m_nNextFavoriteId++);
            f.type = o.value(QStringLiteral("type")).toInt(1);
            f.kind = QString::number(f.type);
            // Without a userId the favourite counts as the user's own.
            f.userId = o.value(QStringLiteral("userId")).toString(user.username);
            f.userName = o.value(QStringLiteral("username")).toString();
            f.content = o.value(QStringLiteral("content")).toString();
            f.time = o.value(QStringLiteral("time")).toString();
            s.favorites << f;
        }
        m_users.insert(user.username, s);
        if (!user.accessToken.isEmpty())
            m_tokens.insert(user.accessToken, user.username);
    }
    // Numbering has to wait until all users are read. If the first user's new default group took
    // 1000 at once and the second user's fixture held a group 1000, two groups would share that
    // id. Fixture groups that came without an id are numbered here too.
    for (UserState &s : m_users)
        for (Group &g : s.groups)
            if (g.id == 0)
                g.id = m_nNextGroupId++;
}

void CLocalUserService::setAnswer(const QString &path, int status, const QByteArray &body)
{
    // Status 0 is no HTTP status but the sign to forget the canned answer, so that the path is
    // handled normally again.
    if (status == 0) {
        m_answers.remove(path);
        return;
    }
    Reply reply;
    reply.status = status;
    reply.body = body;
    m_answers.insert(path, reply);
}

// An empty result means "not known", for an empty token as well as for one that was not issued or
// listed in the fixture; callers test it with isEmpty().
QString CLocalUserService::userOfToken(const QString &token) const
{
    return token.isEmpty() ? QString() : m_tokens.value(token);
}

// Gives the key under which a user or contact is stored: the bare uid for this app or when no app
// key is given, otherwise "uid@appKey". "bob" with the foreign key "k2" becomes "bob@k2";
// groupJson() takes such an id apart again.
QString CLocalUserService::idOf(const QString &uid, const QString &appKey) const
{
    return appKey.isEmpty() || appKey == m_fixture.appKey ? uid : uid + QLatin1Char('@') + appKey;
}

// Null for an unknown user. The pointer leads into m_users itself, so writing through it changes
// the stored state; entries are added in the constructor only, which keeps it valid while a
// request is handled.
CLocalUserService::UserState *CLocalUserService::state(const QString &user)
{
    const auto found = m_users.find(user);
    return found == m_users.end() ? nullptr : &found.value();
}

const CLocalUserService::UserState *CLocalUserService::state(const QString &user) const
{
    const auto found = m_users.constFind(user);
    return found == m_users.constEnd() ? nullptr : &found.value();
}

// The pointer leads into the user's group list, so use it before groups are added or removed. Id
// 0, which a request without a numeric gId yields, matches nothing because the constructor has
// numbered every group.
CLocalUserService::Group *CLocalUserService::group(UserState &user, int id)
{
    for (Group &g : user.groups)
        if (g.id == id)
            return &g;
    return nullptr;
}

QString CLocalUserService::secretKeyOf(const QString &user) const
{
    const UserState *s = state(user);
    return s ? s->secretKey : QString();
}

QString CLocalUserService::signOf(const QString &user) const
{
    const UserState *s = state(user);
    return s ? s->sign : QString();
}

QByteArray CLocalUserService::photoOf(const QString &user) const
{
    const UserState *s = state(user);
    return s ? s->photo : QByteArray();
}

QStringList CLocalUserService::blockedOf(const QString &user) const
{
    const UserState *s = state(user);
    return s ? s->blocked : QStringList();
}

int CLocalUserService::favoriteCount(const QString &user) const
{
    const UserState *s = state(user);
    return s ? s->favorites.size() : 0;
}

QJsonArray CLocalUserService::contactGroupsOf(const QString &user) const
{
    QJsonArray out;
    if (const UserState *s = state(user))
        for (const Group &g : s->groups)
            out.append(groupJson(g, m_fixture.appKey));
    return out;
}

QJsonObject CLocalUserService::groupJson(const Group &group, const QString &ownAppKey)
{
    QJsonArray members;
    for (const QString &member : group.members) {
        // The last "@" separates uid and app key, so an "@" inside the uid survives: "a@b@k2"
        // gives "a@b" and "k2". A member without "@" belongs to this app and is sent with its key.
        const int at = member.lastIndexOf(QLatin1Char('@'));
        members.append(QJsonObject{
            { QStringLiteral("fUid"), at < 0 ? member : member.left(at) },
            { QStringLiteral("appKey"), at < 0 ? ownAppKey : member.mid(at + 1) },
        });
    }
    return QJsonObject{ { QStringLiteral("id"), group.id },
                        { QStringLiteral("name"), group.name },
                        { QStringLiteral("type"), group.type },
                        { QStringLiteral("contactsesList"), members } };
}

// The dot is added even when there is no extension, giving "bob.": the photo request cuts the name
// at its last dot, and without this one a user called "a.b" would be looked up as "a". The address
// uses the same scheme as the request being answered.
QString CLocalUserService::photoUrl(const QString &user, bool tls) const
{
    const UserState *s = state(user);
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(user)) + QLatin1Char('.')
        + (s ? s->photoExt : QString());
    const QString path = QStringLiteral("/imm-api/photo/") + name;
    return tls ? m_pHttp->httpsUrl(path) : m_pHttp->httpUrl(path);
}

bool CLocalUserService::handle(const LocalHttpRequest &request, bool tls, Reply &reply)
{
    const QString path = request.normalPath();
    const bool ours = path.startsWith(QLatin1String("/imm-api/"))
        || path.startsWith(QLatin1String("/mam-api/"))
        || path == QLatin1String("/kafka-producer/actions/sendmsg");
    if (!ours)
        return false;
    // Canned answers come before the services and thus before any token or signature check, and a
    // request answered this way changes no state. The match is on the whole path, prefix included.
    const auto canned = m_answers.constFind(path);
    if (canned != m_answers.constEnd()) {
        reply = canned.value();
        return true;
    }
    // Cutting 8 characters removes "/imm-api" but keeps the slash after it, so the services
    // compare against paths such as "/apiv2/emp/getEmp". "/mam-api" has the same length.
    if (path.startsWith(QLatin1String("/imm-api/")))
        return userService(path.mid(8), request, tls, reply);
    if (path.startsWith(QLatin1String("/mam-api/")))
        return appManagement(path.mid(8), request, reply);
    usageLog(request, reply);
    return true;
}

bool CLocalUserService::userService(const QString &path, const LocalHttpRequest &request,
                                    bool tls, Reply &reply)
{
    // Photos are served before the token check, so their address works without an access token.
    if (path.startsWith(QLatin1String("/photo/"))) {
        // The photo address the head-photo replies name: "<user>.<ext>".
        const QString name = path.mid(7);
        // The extension serves only to be cut off; it is not compared with the stored one, so an
        // address handed out before an upload brings the new photo.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const UserState *s = state(dot < 0 ? name : name.left(dot));
        if (!s || s->photo.isEmpty()) {
            reply.status = 404;
            reply.body = "{}";
            return true;
        }
        reply.contentType = "application/octet-stream";
        reply.body = s->photo;
        return true;
    }
    const Params params = request.params();
    const QString user = userOfToken(params.value(QStringLiteral("accessToken")));
    if (user.isEmpty()) {
        refuse(reply, 401, "invalid access token");
        return true;
    }
    if (path.startsWith(QLatin1String("/apiv2/contacts/")))
        return contacts(path.mid(16), params, user, reply);
    const QString uid = params.value(QStringLiteral("uid"));
    if (path == QLatin1String("/apiv2/phonearea/getPhoneInfoByNumbers")) {
        QJsonArray areas;
        const QJsonValue area = m_fixture.phoneAreas.value(params.value(QStringLiteral("number")));
        // An unknown number is no failure: the answer is a success with an empty list.
        if (area.isObject())
            areas.append(area);
        reply.setAnswer(1, areas);
        return true;
    }
    if (path == QLatin1String("/apiv2/emp/headPhoto") || path == QLatin1String("/apiv2/emp/getEmp")
        || path == QLatin1String("/apiv2/emp/getExtInfo")) {
        // headPhoto and getEmp name the user by the whole id, getExtInfo by its parts.
        const QString id = path.endsWith(QLatin1String("getExtInfo"))
            ? idOf(uid, params.value(QStringLiteral("appKey")))
            : uid;
        // Any valid token may read any user here, unlike the changes further down. Uid "bob@k2"
        // for headPhoto and uid "bob" with appKey "k2" for getExtInfo reach the same entry.
        const UserState *s = state(id);
        if (!s) {
            refuse(reply, 404, "no such user");
            return true;
        }
        QJsonObject data;
        if (path.endsWith(QLatin1String("getEmp"))) {
            data = s->profile;
        } else {
            // Without a photo both photo fields are left out and the request still succeeds, for
            // headPhoto with an empty object.
            if (!s->photo.isEmpty()) {
                data.insert(QStringLiteral("headPhoto"), photoUrl(id, tls));
                data.insert(QStringLiteral("photoSize"), s->photo.size());
            }
            if (path.endsWith(QLatin1String("getExtInfo")))
                data.insert(QStringLiteral("sign"), s->sign);
        }
        reply.setAnswer(1, data);
        return true;
    }
    // The changes: only the user himself.
    UserState *own = state(user);
    // This stands before the remaining paths are compared, so an unknown path is refused with 403
    // when the uid differs and returns false only when it matches.
    if (uid != user || !own) {
        refuse(reply, 403, "not the token's user");
        return true;
    }
    if (path == QLatin1String("/apiv2/emp/uploadPhoto")) {
        const QByteArray photo = request.files().value(QStringLiteral("file"));
        if (photo.isEmpty()) {
            refuse(reply, 400, "no photo");
            return true;
        }
        const QString fileName = request.fileNames().value(QStringLiteral("file"));
        // "me.png" is stored with the extension "png", a name without a dot with an empty one.
        // Both fields must be set before photoUrl() runs, since it builds the address from the
        // stored extension.
        const int dot = fileName.lastIndexOf(QLatin1Char('.'));
        own->photo = photo;
        own->photoExt = dot < 0 ? QString() : fileName.mid(dot + 1);
        reply.setAnswer(1, QJsonObject{ { QStringLiteral("headPhoto"), photoUrl(user, tls) } });
        return true;
    }
    if (path == QLatin1String("/apiv2/emp/updateSign")) {
        own->sign = params.value(QStringLiteral("sign"));
        reply.setAnswer(1);
        return true;
    }
    return false;
}

bool CLocalUserService::contacts(const QString &name, const Params &params, const QString &user,
                                 Reply &reply)
{
    UserState *s = state(user);
    const QString uid = params.value(QStringLiteral("uid"));
    // These three requests are not checked for a uid; the token alone names the user, and gId is
    // looked up among that user's groups only.
    const bool needsUid = name != QLatin1String("getContactsGroupById")
        && name != QLatin1String("removeGroup") && name != QLatin1String("renameGroup");
    if (!s || (needsUid && uid != user)) {
        refuse(reply, 403, "not the token's user");
        return true;
    }
    const QString contact = idOf(params.value(QStringLiteral("fUid")),
                                 params.value(QStringLiteral("fAppKey")));
    const int gId = params.value(QStringLiteral("gId")).toInt();
    // Takes the contact out of all the user's groups, so that "add" can also serve as a move from
    // one group to another.
    auto dropContact = [s](const QString &id) {
        for (Group &g : s->groups)
            g.members.removeAll(id);
    };
    if (name == QLatin1String("listContactsGroupByUid")) {
        reply.setAnswer(1, contactGroupsOf(user));
    } else if (name == QLatin1String("getDefaultContactsGroupById")) {
        for (const Group &g : s->groups)
            if (g.type == 1)
                reply.setAnswer(1, groupJson(g, m_fixture.appKey));
    } else if (name == QLatin1String("getContactsGroupById")) {
        if (Group *g = group(*s, gId))
            reply.setAnswer(1, groupJson(*g, m_fixture.appKey));
        else
            refuse(reply, 404, "no such group");
    } else if (name == QLatin1String("add")) {
        Group *g = group(*s, gId);
        // Both checks come before dropContact(), so a refused request leaves the contact in the
        // group it was in.
        if (!g || params.value(QStringLiteral("fUid")).isEmpty()) {
            refuse(reply, 404, "no such group or contact");
            return true;
        }
        dropContact(contact);
        g->members << contact;
        reply.setAnswer(1);
    } else if (name == QLatin1String("remove") || name == QLatin1String("black")) {
        // Blocking is removal plus an entry in the blocked list, made once however often the
        // request is repeated. A contact that is in no group still gets a success answer.
        dropContact(contact);
        if (name == QLatin1String("black") && !s->blocked.contains(contact))
            s->blocked << contact;
        reply.setAnswer(1);
    } else if (name == QLatin1String("addGroup")) {
        const QString groupName = params.value(QStringLiteral("groupName"));
        if (groupName.isEmpty()) {
            refuse(reply, 400, "no group name");
            return true;
        }
        // The type keeps its preset 2, so a client cannot create a second default group this way.
        // The answer's data is the new id, which the client needs for later gId values.
        Group g;
        g.id = m_nNextGroupId++;
        g.name = groupName;
        s->groups << g;
        reply.setAnswer(1, g.id);
    } else if (name == QLatin1String("removeGroup")) {
        for (int i = 0; i < s->groups.size(); ++i) {
            if (s->groups.at(i).id != gId)
                continue;
            // The group is taken out as a copy first, then its members go to the default group, so
            // that deleting an ordinary group loses no contacts. The loop over i must end here
            // because takeAt() has shifted the indexes.
            const Group removed = s->groups.takeAt(i);
            for (Group &g : s->groups)
                if (g.type == 1 && removed.type != 1)
                    g.members += removed.members;
            reply.setAnswer(1);
            return true;
        }
        refuse(reply, 404, "no such group");
    } else if (name == QLatin1String("renameGroup")) {
        Group *g = group(*s, gId);
        if (!g) {
            refuse(reply, 404, "no such group");
            return true;
        }
        g->name = params.value(QStringLiteral("newGroupName"));
        reply.setAnswer(1);
    } else {
        return false;
    }
    return true;
}

bool CLocalUserService::appManagement(const QString &path, const LocalHttpRequest &request,
                                      Reply &reply)
{
    const Params params = request.params();
    if (path == QLatin1String("/user/pwdlogin")) {
        passwordLogin(params, reply);
        return true;
    }
    if (path == QLatin1String("/user/autologin")) {
        keyLogin(params, reply);
        return true;
    }
    if (path == QLatin1String("/app/getLoginHref")) {
        if (params.value(QStringLiteral("appKey")) != m_fixture.appKey)
            refuse(reply, 404, "unknown app");
        else
            reply.setAnswer(1, m_fixture.loginHrefs);
        return true;
    }
    if (path.startsWith(QLatin1String("/my/favorite/"))) {
        const QString user = userOfToken(params.value(QStringLiteral("accessToken")));
        if (user.isEmpty()) {
            refuse(reply, 401, "invalid access token");
            return true;
        }
        return favorites(path.mid(13), params, user, reply);
    }
    return false;
}

void CLocalUserService::passwordLogin(const Params &fields, Reply &reply)
{
    // The order of the names is part of the signature: sorting them differently or adding one
    // changes the hash, and clients that sign the old list would all get 1003.
    static const QStringList signedKeys = {
        QStringLiteral("appKey"),   QStringLiteral("appVersion"), QStringLiteral("deviceId"),
        QStringLiteral("deviceName"), QStringLiteral("encrypt"),  QStringLiteral("keygen"),
        QStringLiteral("osVersion"), QStringLiteral("password"), QStringLiteral("platform"),
        QStringLiteral("username"),
    };
    if (fields.value(QStringLiteral("sign")) != signatureOf(fields, signedKeys, m_fixture.signKey)) {
        refuse(reply, 1003, "bad sign");
        return;
    }
    // The password is compared with the fixture, not with m_users. The signature was checked
    // first, so a badly signed request gets 1003 whether or not its password is right.
    const CLocalUser *user = m_fixture.findUser(fields.value(QStringLiteral("username")));
    if (!user || user->password != fields.value(QStringLiteral("password"))) {
        refuse(reply, 1001, "wrong user name or password");
        return;
    }
    issue(user->username, reply);
}

void CLocalUserService::keyLogin(const Params &fields, Reply &reply)
{
    static const QStringList signedKeys = { QStringLiteral("appVersion"),
                                            QStringLiteral("osVersion"),
                                            QStringLiteral("secretKey") };
    if (fields.value(QStringLiteral("sign")) != signatureOf(fields, signedKeys, m_fixture.signKey)) {
        refuse(reply, 1003, "bad sign");
        return;
    }
    const QString key = fields.value(QStringLiteral("secretKey"));
    // Looks for the key among the users' current secret keys. issue() replaces the key it was
    // called for, so a key is good for one login and the client must store the new one from the
    // answer. An empty key is skipped because a user without a secret key would match it.
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it) {
        if (!key.isEmpty() && it->secretKey == key) {
            issue(it.key(), reply);
            return;
        }
    }
    refuse(reply, 1002, "unknown secret key");
}

// Ends both kinds of login. The counter runs over all users, so no two logins share a token: if
// bob's login is the second one, he gets "mam-token-bob-2" and "mam-key-bob-2".
void CLocalUserService::issue(const QString &user, Reply &reply)
{
    const int n = ++m_nIssued;
    const QString token = QStringLiteral("mam-token-%1-%2").arg(user).arg(n);
    const QString key = QStringLiteral("mam-key-%1-%2").arg(user).arg(n);
    // Earlier tokens stay in m_tokens and remain valid, whereas the secret key below is
    // overwritten. m_issuedTokens keeps just the latest token of each user.
    m_tokens.insert(token, user);
    m_issuedTokens.insert(user, token);
    if (UserState *s = state(user))
        s->secretKey = key;
    ++m_nMamLogins;
    reply.setAnswer(1,
           QJsonObject{ { QStringLiteral("accessToken"), token },
                        { QStringLiteral("secretKey"), key },
                        { QStringLiteral("userInfo"),
                          QJsonObject{ { QStringLiteral("username"), user } } } });
}

bool CLocalUserService::favorites(const QString &name, const Params &params, const QString &user,
                                  Reply &reply)
{
    UserState *s = state(user);
    if (!s) {
        refuse(reply, 404, "no such user");
        return true;
    }
    if (name == QLatin1String("list")) {
        const int type = params.value(QStringLiteral("type")).toInt();
        QList<Favorite> kept;
        // Type 0, also the result of an absent or non-numeric parameter, selects every favourite.
        // The order stays that of the stored list, with new ones at the end.
        for (const Favorite &f : qAsConst(s->favorites))
            if (type == 0 || f.type == type)
                kept << f;
        // The counter holds the pages still to be answered: set to 2, it lets two pages through
        // and refuses from the third on. The preset -1 is neither 0 nor above 0, so it is never
        // counted down. A refused page does not count as served.
        if (m_nFavoritePagesLeft == 0) {
            refuse(reply, 0, "favourites page failed");
            return true;
        }
        if (m_nFavoritePagesLeft > 0)
            --m_nFavoritePagesLeft;
        ++m_nFavoritePagesServed;
        // A favourite id asks for the pages after it; lastPage then counts those pages.
        const QString after = params.value(QStringLiteral("id"));
        if (!after.isEmpty()) {
            int at = 0;
            // With an id that is not in the filtered list, at stops at kept.size() and mid()
            // returns an empty list, so the client gets an empty page instead of starting over.
            while (at < kept.size() && kept.at(at).id != after)
                ++at;
            kept = kept.mid(at + 1);
        }
        const int size = m_fixture.favoritePageSize;
        const int pageNum = qMax(1, params.value(QStringLiteral("pageNum")).toInt());
        // Rounds up: 45 favourites at 20 a page give (45 + 19) / 20 = 3 pages. An empty list still
        // counts as one page.
        const int lastPage = qMax(1, (kept.size() + size - 1) / size);
        QJsonArray list;
        // Page 3 of those 45 runs from index 40 to 44; a page past the end is answered with an
        // empty list.
        for (int i = (pageNum - 1) * size; i < kept.size() && i < pageNum * size; ++i) {
            const Favorite &f = kept.at(i);
            list.append(QJsonObject{
                { QStringLiteral("id"), f.id },
                { QStringLiteral("favoriteType"), QStringLiteral("favorite_%1").arg(f.kind) },
                { QStringLiteral("favoriteZev"), f.userId },
                { QStringLiteral("username"), f.userName },
                { QStringLiteral("content"), f.content },
                { QStringLiteral("favoriteTime"), f.time },
            });
        }
        reply.setAnswer(1,
               QJsonObject{ { QStringLiteral("firstPage"), 1 },
                            { QStringLiteral("lastPage"), lastPage },
                            { QStringLiteral("pageNum"), pageNum },
                            { QStringLiteral("size"), list.size() },
                            { QStringLiteral("total"), kept.size() },
                            { QStringLiteral("list"), list } });
        return true;
    }
    if (name == QLatin1String("add")) {
        if (params.value(QStringLiteral("user_id")) != user) {
            refuse(reply, 403, "not the token's user");
            return true;
        }
        Favorite f;
        f.id = QStringLiteral("fav-%1").arg(m_nNextFavoriteId++);
        f.kind = params.value(QStringLiteral("favorite_type"));
        // toInt() yields 0 for text that is no number, and 0 means "every type" in a list request,
        // so such a favourite is filed under type 1. Its kind keeps the text as sent and goes back
        // out in "favoriteType".
        bool number = false;
        f.type = f.kind.toInt(&number);
        if (!number)
            f.type = 1;
        f.userId = user;
        f.userName = params.value(QStringLiteral("user_name"));
        f.content = params.value(QStringLiteral("content"));
        f.time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        s->favorites << f;
        reply.setAnswer(1);
        return true;
    }
    if (name == QLatin1String("del")) {
        const QString id = params.value(QStringLiteral("id"));
        for (int i = 0; i < s->favorites.size(); ++i) {
            if (s->favorites.at(i).id == id) {
                s->favorites.removeAt(i);
                reply.setAnswer(1);
                return true;
            }
        }
        // Answered directly, not through refuse(), so deleting an unknown id leaves no line on
        // stderr.
        reply.setAnswer(0, QJsonValue(), QStringLiteral("no such favourite"));
        return true;
    }
    return false;
}

// Takes any record without checking the token. The raw text is kept beside the parsed one: if
// msgJson is not a JSON object, "record" is empty and "msgJson" still shows what came.
void CLocalUserService::usageLog(const LocalHttpRequest &request, Reply &reply)
{
    const Params params = request.params();
    const QString text = params.value(QStringLiteral("msgJson"));
    m_usage << QJsonObject{ { QStringLiteral("topic"), params.value(QStringLiteral("topic")) },
                            { QStringLiteral("accessToken"),
                              params.value(QStringLiteral("accessToken")) },
                            { QStringLiteral("msgJson"), text },
                            { QStringLiteral("record"),
                              QJsonDocument::fromJson(text.toUtf8()).object() } };
    reply.setAnswer(1);
}
