/*
 * Turns a JSON fixture into plain data members for the rest of the test server. loadFile()
 * remembers the fixture's folder and hands the bytes to loadJson(), which copies each section into
 * its member and checks the session key and the user names. Absent keys leave either an empty
 * value or what the member already held. findUser() then searches the loaded accounts and returns
 * pointers into that list.
 */
#include "LocalFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const char kDefaultKey[] = "VelkaTestKey0001";

} // namespace

CLocalFixture::CLocalFixture() : sessionKey(kDefaultKey) {}

bool CLocalFixture::loadFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open fixture %1: %2").arg(path, file.errorString());
        return false;
    }
    // loadJson() leaves the folder alone, so data loaded straight from bytes keeps whatever folder
    // was set earlier.
    baseDir = QFileInfo(path).absolutePath();
    return loadJson(file.readAll(), error);
}

bool CLocalFixture::loadJson(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("fixture is not a JSON object: %1").arg(parseError.errorString());
        return false;
    }
    root = doc.object();

    const QJsonObject enterprise = root.value("enterprise").toObject();
    appKey = enterprise.value("appKey").toString();
    enterpriseName = enterprise.value("name").toString();

    const QJsonObject im = root.value("im").toObject();
    encrypt = im.value("encrypt").toBool(false);
    if (im.contains("key")) {
        // Latin-1 gives one byte per character, so the size check below counts characters. A
        // longer key is kept whole, and without "key" the current one stays.
        sessionKey = im.value("key").toString().toLatin1();
        if (sessionKey.size() < 16) {
            if (error)
                *error = QStringLiteral("\"im\".\"key\" must hold 16 characters");
            return false;
        }
    }
    if (im.contains("heartbeatReply")) {
        const QString reply = im.value("heartbeatReply").toString();
        // Only the first character counts: "dx" gives 'd'. A value that is not a string reads as
        // empty and gives '\0'.
        heartbeatReply = reply.isEmpty() ? '\0' : reply.at(0).toLatin1();
    }

    servers = root.value("servers").toObject();

    const QJsonObject management = root.value("appManagement").toObject();
    signKey = management.value("signKey").toString(signKey);
    loginHrefs = management.value("loginHref").toArray();
    // A page holds at least one entry: 0 or -5 becomes 1, while an absent value keeps the current
    // size.
    favoritePageSize = qMax(1, management.value("favoritePageSize").toInt(favoritePageSize));
    phoneAreas = root.value("phoneAreas").toObject();

    users.clear();
    for (const QJsonValue &value : root.value("users").toArray()) {
        const QJsonObject o = value.toObject();
        CLocalUser user;
        user.username = o.value("username").toString();
        user.password = o.value("password").toString();
        user.mobile = o.value("mobile").toString();
        user.email = o.value("email").toString();
        user.accessToken = o.value("accessToken").toString();
        user.secretKey = o.value("secretKey").toString();
        user.privileges = o.value("privileges").toObject();
        const QJsonObject loginError = o.value("loginError").toObject();
        user.loginErrorCode = loginError.value("code").toInt(0);
        user.loginErrorMsg = loginError.value("msg").toString();
        user.profile = o.value("profile").toObject();
        user.sign = o.value("sign").toString();
        const QJsonObject photo = o.value("headPhoto").toObject();
        user.photo = photo.contains("base64")
            ? QByteArray::fromBase64(photo.value("base64").toString().toLatin1())
            : photo.value("text").toString().toUtf8();
        user.photoExt = photo.value("ext").toString(user.photoExt);
        user.contactGroups = o.value("contacts").toArray();
        user.favorites = o.value("favorites").toArray();
        // An array entry that is not an object reads as an empty object, so it is refused here
        // too.
        if (user.username.isEmpty()) {
            if (error)
                *error = QStringLiteral("a user without \"username\"");
            return false;
        }
        users.append(user);
    }
    return true;
}

const CLocalUser *CLocalFixture::findUser(const QString &account) const
{
    if (account.isEmpty())
        return nullptr;
    // List order decides: if one user's mobile equals a later user's username, the earlier user is
    // returned. The pointer refers to an element of the list, so do not keep it across a reload.
    for (const CLocalUser &user : users) {
        if (user.username == account || (!user.mobile.isEmpty() && user.mobile == account)
            || (!user.email.isEmpty() && user.email == account))
            return &user;
    }
    return nullptr;
}
