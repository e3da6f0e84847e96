// Profiles, head photos and signatures of the user service. Every request carries its query
// text (values encoded) as the command's post data too, so that the result routine can read
// the user back.
#include "session/user/CIMUserHandler.h"

#include "models/CIMJid.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMHttpCommand.h"
#include "session/json/CJsonParam.h"
#include "session/user/IUserHandlerContext.h"
#include "session/user/UserEvents.h"
#include "session/user/UserLog.h"
#include "session/user/UserRequests.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Asks the user service for profiles and photos and reports its answers as events. Each request
// first collects app key, token and server address with profileRequest, then issues a command and
// returns its id, or 0 without settings. The command's post data links the two halves: the handler
// keeps no record of open requests, and the result routines read the user id back from that text.
// A photo can take two rounds: the first reply gives address and size, CheckDownloadPortraitPath
// checks them against the cached file, and a needed download carries the same post data on to the
// routine that posts the final event.
const QString kUidKey = QStringLiteral("uid");

// The values a request needs from the installation, read afresh for each call, so a token renewed
// in the settings is used from the next request on. The context is borrowed, not owned.
struct ProfileRequest
{
    IUserHandlerContext *context = nullptr;
    QString appKey; // the installation's
    QString token;
    QString base; // the user service
};

// On false the app key, token and address are still empty, so callers must return 0 at once
// instead of building a command from them.
bool profileRequest(ProfileRequest &request)
{
    request.context = IUserHandlerContext::installed();
    CSystemSettings *settings = request.context ? request.context->userSystemSettings() : nullptr;
    if (!settings) {
        qCWarning(lcKxUser, "CIMUserHandler: no installation; the request is not sent");
        return false;
    }
    request.appKey = settings->getAppKey();
    request.token = settings->getMapAccessToken();
    request.base = request.context->userServerURL();
    return true;
}

// These key names are also what the result routines look up in the post data. If uid or appKey
// were renamed here alone, the replies could no longer be tied to their user.
QString queryText(const QString &appKey, const QString &uid, const QString &token)
{
    return kxuser::CFormText()
        .add(QStringLiteral("appKey"), appKey)
        .add(kUidKey, uid)
        .add(QStringLiteral("accessToken"), token)
        .text();
}

// The app key of an id of another app, or the installation's.
QString appKeyOf(const QString &id, const QString &ownAppKey, QString *userPart = nullptr)
{
    // An app key carried inside the id wins over the installation's own, which lets one request
    // address a user of another app. The optional userPart receives the id without its app key.
    QString userId, appKey;
    CIMJid::splitUserId(id, userId, appKey);
    if (userPart)
        *userPart = userId;
    return appKey.isEmpty() ? ownAppKey : appKey;
}

// The query is used twice: after the question mark for the server, and as post data for the result
// routine. Both must stay the same text, or a reply would be credited to a different user than the
// one asked for.
int getRequest(CIMUserHandler *handler, int type, const QString &url, const QString &query,
               const QString &userParam)
{
    auto *command = new CIMHttpCommand(handler, type, HTTP_MODE_GET,
                                       (url + QLatin1Char('?') + query).toUtf8().toStdString(),
                                       query.toUtf8().toStdString());
    command->setUserParam(userParam);
    return CIMCommandHandler::GetInstance()->DoCommand(command);
}

template <class Event> void postPortrait(int code, const QString &uid, const QString &path)
{
    auto *event = new Event();
    event->setErrorCode(code);
    event->setUID(uid);
    event->setPortraiPath(path);
    CIMEventBus::GetInstance()->postEvent(event);
}

// The reply of a head-photo request when it succeeded; otherwise its event is posted (2 for a
// body that is no JSON, else the failure code) and the answer is false.
template <class Event>
bool portraitReply(const QByteArray &body, const std::string &postData, Json::Value &reply,
                   QString &uid)
{
    // An unreadable body is reported before the user id is looked up, so that event has an empty
    // id, while a refusal that parses names its user. On false the event is already out: callers
    // must just return, or one request would be reported twice.
    Json::Value root;
    if (!kxuser::parseReply(body, root)) {
        postPortrait<Event>(2, QString(), QString());
        return false;
    }
    reply = kxuser::replyObject(root);
    uid = kxuser::readForm(postData).value(kUidKey);
    if (!kxuser::isSuccess(reply)) {
        postPortrait<Event>(kxuser::failureCode(reply), uid, QString());
        return false;
    }
    return true;
}

void postExtInfo(int code, const QString &uid, const QString &path, const QString &sign,
                 const QString &userParam)
{
    auto *event = new CIMUserExtInfoFetchedEvent();
    event->setErrorCode(code);
    event->setUID(uid);
    event->setPortraitPath(path);
    event->setSign(sign);
    event->setUserParam(userParam);
    CIMEventBus::GetInstance()->postEvent(event);
}

} // namespace

QString CIMUserHandler::getLocalPortraitPath(const QString &uid, const QString &ext) const
{
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    return ctx ? kxuser::cachedPicturePath(ctx->userVCardPath(), uid, ext) : QString();
}

// For a size of 0 or more the path is filled even when the answer is false, and callers then use
// it as the cached photo. With a cached file of 2048 bytes, a size of 2048 or 0 gives false and
// 3000 gives true; a missing file gives true. Thus 0 means the size is unknown and whatever is
// cached will do. An empty path after the call means there is nowhere to store the photo.
bool CIMUserHandler::CheckDownloadPortraitPath(const QString &uid, const QString &url, int size,
                                               QString &path) const
{
    const QString local = getLocalPortraitPath(uid, CUtil::getFileExt(url));
    if (local.isEmpty())
        return false;
    if (size < 0)
        return true;
    path = local;
    const QFileInfo file(local);
    if (!file.exists())
        return true;
    return size != 0 && size != file.size();
}

int CIMUserHandler::downloadPortrait(int type, const QString &url, const std::string &postData,
                                     const QString &path, const QString &userParam,
                                     const QString &userParamExt)
{
    auto *command = new CIMHttpCommand(this, type, HTTP_MODE_DOWNLOAD, url.toUtf8().toStdString(),
                                       postData);
    command->setFilePath(path);
    // For the extended info userParam holds the signature and userParamExt the caller's own
    // parameter, so both survive the second round and can be put into the final event. The plain
    // photo download leaves both empty.
    command->setUserParam(userParam);
    command->setUserParamExt(userParamExt);
    return CIMCommandHandler::GetInstance()->DoCommand(command);
}

int CIMUserHandler::fetchPortrait(const QString &id)
{
    ProfileRequest request;
    if (!profileRequest(request))
        return 0;
    // The id goes out whole as uid, even when its app key was also taken as the request's appKey.
    // The result routines therefore read back exactly the id the caller passed, and it names the
    // cached file too.
    const QString query = queryText(appKeyOf(id, request.appKey), id, request.token);
    return getRequest(this, USER_CMD_FETCH_PORTRAIT,
                      QStringLiteral("%1/apiv2/emp/headPhoto").arg(request.base), query, QString());
}

int CIMUserHandler::fetchUserInfo(const QString &uid, const QString &userParam)
{
    ProfileRequest request;
    if (!profileRequest(request))
        return 0;
    // Uses the installation's app key whatever the uid looks like; unlike the photo and
    // extended-info requests, this one does not split the id.
    return getRequest(this, USER_CMD_FETCH_USER_INFO,
                      QStringLiteral("%1/apiv2/emp/getEmp").arg(request.base),
                      queryText(request.appKey, uid, request.token), userParam);
}

int CIMUserHandler::fetchUserExtInfo(const QString &id, const QString &userParam)
{
    ProfileRequest request;
    if (!profileRequest(request))
        return 0;
    QString userId;
    // Here uid is only the user part and the app key goes separately, in contrast to
    // fetchPortrait. handleUserExtInfo joins the two again from the post data.
    const QString appKey = appKeyOf(id, request.appKey, &userId);
    return getRequest(this, USER_CMD_FETCH_USER_EXT_INFO,
                      QStringLiteral("%1/apiv2/emp/getExtInfo").arg(request.base),
                      queryText(appKey, userId, request.token), userParam);
}

int CIMUserHandler::uploadPortrait(const QString &uid, const QString &filePath)
{
    ProfileRequest request;
    if (!profileRequest(request))
        return 0;
    // The parts go out as they are; the post data keeps the encoded text for the result.
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("appKey"), request.appKey);
    fields.insert(kUidKey, uid);
    fields.insert(QStringLiteral("accessToken"), request.token);
    auto *command = new CIMHttpCommand(
        this, USER_CMD_UPLOAD_PORTRAIT, HTTP_MODE_UPLOAD,
        QStringLiteral("%1/apiv2/emp/uploadPhoto").arg(request.base).toUtf8().toStdString(),
        fields);
    // An upload sends its fields as separate parts, so without this line there would be no post
    // data and handlePortraitUploaded could not tell whose photo it was.
    command->setPostData(queryText(request.appKey, uid, request.token).toUtf8().toStdString());
    command->setFilePath(filePath);
    return CIMCommandHandler::GetInstance()->DoCommand(command);
}

int CIMUserHandler::updateUserSign(const QString &uid, const QString &sign)
{
    ProfileRequest request;
    if (!profileRequest(request))
        return 0;
    // The body doubles as the post data of the result: handleSignUpdated takes the user and the
    // new signature from it, so both must stay in the form under these keys.
    const std::string body = kxuser::CFormText()
                                 .add(QStringLiteral("appKey"), request.appKey)
                                 .add(kUidKey, uid)
                                 .add(QStringLiteral("sign"), sign)
                                 .add(QStringLiteral("accessToken"), request.token)
                                 .utf8();
    return CIMCommandHandler::GetInstance()->DoCommand(new CIMHttpCommand(
        this, USER_CMD_UPDATE_SIGN, HTTP_MODE_POST,
        QStringLiteral("%1/apiv2/emp/updateSign").arg(request.base).toUtf8().toStdString(), body));
}

void CIMUserHandler::handlePortraitUrl(const QByteArray &body, const std::string &postData)
{
    Json::Value reply;
    QString uid;
    if (!portraitReply<CIMUserPortraitFetchedEvent>(body, postData, reply, uid))
        return;
    const Json::Value data = kxuser::replyObject(reply["data"]);
    const QString url = kxuser::textMember(data, "headPhoto");
    const int size = kxuser::intMember(data, "photoSize", 0);
    // A photo without an address or with a size of 0 counts as no photo here. handleUserExtInfo is
    // more lenient and accepts 0 as an unknown size.
    if (url.isEmpty() || size <= 0) {
        postPortrait<CIMUserPortraitFetchedEvent>(2, uid, QString());
        return;
    }
    QString path;
    if (CheckDownloadPortraitPath(uid, url, size, path)) {
        downloadPortrait(USER_CMD_DOWNLOAD_PORTRAIT, url, postData, path, QString(), QString());
        return; // the download's result posts 401
    }
    // Reached when no download is needed: either the cached file is current and its path is
    // reported with 0, or no local path could be formed and the code is 2.
    postPortrait<CIMUserPortraitFetchedEvent>(path.isEmpty() ? 2 : 0, uid, path);
}

void CIMUserHandler::handlePortraitDownloaded(const QByteArray &body, const std::string &postData,
                                              const std::string &filePath)
{
    Json::Value reply;
    QString uid;
    // Only success is handled here, since portraitReply has already posted the event for a
    // failure. The path reported is the one the download was given as its target.
    if (portraitReply<CIMUserPortraitFetchedEvent>(body, postData, reply, uid))
        postPortrait<CIMUserPortraitFetchedEvent>(0, uid, QFile::decodeName(filePath.c_str()));
}

void CIMUserHandler::handleUserInfo(const QByteArray &body, const std::string &postData,
                                    const QString &userParam)
{
    auto *event = new CIMUserInfoFetchedEvent();
    // Set before the body is parsed, so that even the event for an unreadable reply, which has no
    // user id, can be matched to its request by the caller.
    event->setuserParam(userParam);
    Json::Value root;
    if (!kxuser::parseReply(body, root)) {
        event->setErrorCode(2);
    } else {
        // The reply's code is not looked at: the profile is what "data" holds.
        const Json::Value data = kxuser::replyObject(kxuser::replyObject(root)["data"]);
        event->setUID(kxuser::readForm(postData).value(kUidKey));
        event->setUserInfo(QString::fromStdString(CJsonParam::JsonObjToString(data)));
    }
    CIMEventBus::GetInstance()->postEvent(event);
}

void CIMUserHandler::handleUserExtInfo(const QByteArray &body, const std::string &postData,
                                       const QString &userParam)
{
    const QMap<QString, QString> form = kxuser::readForm(postData);
    // Rebuilds the full id from the two parts fetchUserExtInfo sent. It names the cached photo and
    // is the id in the events posted from this routine.
    const QString uid = CIMJid::mergeUserId(form.value(kUidKey), form.value(QStringLiteral("appKey")));
    Json::Value root;
    if (!kxuser::parseReply(body, root)) {
        postExtInfo(2, QString(), QString(), QString(), userParam);
        return;
    }
    const Json::Value reply = kxuser::replyObject(root);
    if (!kxuser::isSuccess(reply)) {
        postExtInfo(kxuser::failureCode(reply), uid, QString(), QString(), userParam);
        return;
    }
    // The code speaks for the photo alone: it starts at 2 and becomes 0 only when there is an
    // address, a size that is not negative and a local path. A reply with just a signature
    // therefore posts 2 together with that signature.
    int code = 2;
    QString path, sign, url;
    bool download = false;
    const Json::Value data = kxuser::replyObject(reply["data"]);
    if (!data.empty()) {
        if (data.isMember("headPhoto")) {
            url = kxuser::textMember(data, "headPhoto");
            const int size = kxuser::intMember(data, "photoSize", 0);
            // Refusing a negative size matters because CheckDownloadPortraitPath would then answer
            // true without filling the path.
            if (!url.isEmpty() && size >= 0) {
                download = CheckDownloadPortraitPath(uid, url, size, path);
                code = path.isEmpty() ? 2 : 0;
            }
        }
        if (data.isMember("sign"))
            sign = kxuser::textMember(data, "sign");
    }
    if (download && !path.isEmpty()) {
        // The signature is already known but is not posted yet; it rides along with the download
        // so that listeners get photo and signature in a single event.
        downloadPortrait(USER_CMD_DOWNLOAD_EXT_PORTRAIT, url, postData, path, sign, userParam);
        return; // the download's result posts 403
    }
    postExtInfo(code, uid, path, sign, userParam);
}

void CIMUserHandler::handleExtPortraitDownloaded(const QByteArray &body,
                                                 const std::string &postData,
                                                 const std::string &filePath, const QString &sign,
                                                 const QString &userParam)
{
    Json::Value root;
    QString uid, path;
    // An unreadable body leaves both the user id and the path empty; a refusal that parses leaves
    // only the path empty. In either case userParam still identifies the request.
    if (kxuser::parseReply(body, root)) {
        uid = kxuser::readForm(postData).value(kUidKey);
        if (kxuser::isSuccess(kxuser::replyObject(root)))
            path = QFile::decodeName(filePath.c_str());
    }
    // A failed download still reports the signature: only the photo is missing.
    postExtInfo(0, uid, path, sign, userParam);
}

void CIMUserHandler::handlePortraitUploaded(const QByteArray &body, const std::string &postData,
                                            const std::string &filePath)
{
    Json::Value reply;
    QString uid;
    if (!portraitReply<CIMUserPortraitUploadedEvent>(body, postData, reply, uid))
        return;
    const QString source = QFile::decodeName(filePath.c_str());
    // The cached file is named after the user but takes the extension of the uploaded file, so a
    // .png upload is cached under the png name.
    QString path = getLocalPortraitPath(uid, CUtil::getFileExt(source));
    // The new photo replaces the cached one; a failed copy leaves the old one and no path.
    if (!path.isEmpty() && !kxuser::replaceWithCopy(source, path)) {
        qCWarning(lcKxUser, "CIMUserHandler: the uploaded head photo could not be cached");
        path.clear();
    }
    // The context is told only when the new photo is really in the cache, and before the event
    // goes out. The event below reports 0 even after a failed copy, because the server did accept
    // the photo; the empty path shows that no cached file goes with it.
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    if (ctx && !path.isEmpty())
        ctx->userHeadPhotoChanged(uid, path);
    postPortrait<CIMUserPortraitUploadedEvent>(0, uid, path);
}

void CIMUserHandler::handleSignUpdated(const QByteArray &body, const std::string &postData)
{
    auto *event = new CIMUserSignUpdatedEvent();
    Json::Value root;
    if (!kxuser::parseReply(body, root)) {
        event->setErrorCode(2);
    } else {
        const Json::Value reply = kxuser::replyObject(root);
        // User and signature come from what was sent, not from the reply, and are set for a
        // refusal as well. With a code other than 0 the signature in the event is thus the one
        // that was asked for, not one in force.
        const QMap<QString, QString> form = kxuser::readForm(postData);
        event->setUID(form.value(kUidKey));
        event->setSign(form.value(QStringLiteral("sign")));
        event->setErrorCode(kxuser::isSuccess(reply) ? 0 : kxuser::failureCode(reply));
    }
    CIMEventBus::GetInstance()->postEvent(event);
}
