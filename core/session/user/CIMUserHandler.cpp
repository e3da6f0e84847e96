// The user handler's frame: result routing, transfer failures, the app-management login and the
// login links. Profiles are in CIMUserHandlerProfile.cpp, presence, typing, the settings cache,
// phone areas and the usage log in CIMUserHandlerPresence.cpp.
#include "session/user/CIMUserHandler.h"

#include "models/people/CIMUserPresenceModel.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CKxClock.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMHttpCommand.h"
#include "session/command/CIMTcpCommand.h"
#include "session/records/CUserLoginHrefParam.h"
#include "session/user/IUserHandlerContext.h"
#include "session/user/UserEvents.h"
#include "session/user/UserLog.h"
#include "session/user/UserRequests.h"
#include "store/CUserAccount.h"

#include <QMap>

namespace {

// The OS text sent with every app-management login.
QString osText()
{
    // There is no separator between the word and the version. The login methods keep the result in
    // one variable, because the signed text and the osVersion field must be identical.
    return QStringLiteral("windows") + CUtil::GetOSVersion();
}

// MD5 (32 lower-case hex digits) of the pairs as written, raw, followed by the signing constant.
QString signPairs(const QList<QPair<QString, QString>> &pairs, const QString &signKey)
{
    // The pairs are not sorted here; the caller has to list them in the order the service expects.
    // The key is appended without a separator: the pairs a=1 and b=2 with the key K give the MD5
    // of "a=1&b=2K".
    QString text;
    for (const auto &pair : pairs) {
        if (!text.isEmpty())
            text += QLatin1Char('&');
        text += pair.first + QLatin1Char('=') + pair.second;
    }
    return CUtil::GetStringMD5(text + signKey);
}

// Keeps the low 32 bits of a millisecond time, so the value wraps about every 49.7 days:
// 4294967301 becomes 5. Times cut this way are good for unsigned differences shorter than that,
// not for telling the date.
uint32_t lowMillis(qint64 ms)
{
    return static_cast<uint32_t>(ms & 0xFFFFFFFF);
}

} // namespace

// The registered function captures this, so it must be withdrawn before the object goes. The flag
// marks the object that registered it and tells the destructor to do so.
CIMUserHandler::CIMUserHandler()
    : m_bRefreshesPresence(true)
{
    // The presence manager's refresh goes out through this handler.
    CIMUserPresenceManager::setStatusFetcher(
        [this](QList<QString> &ids, bool onlyChanged) { return fetchUsersOnlineStatus(ids, onlyChanged); });
}

// A copy keeps the typing state but leaves the presence refresh with the original.
CIMUserHandler::CIMUserHandler(const CIMUserHandler &other)
    : ICmdResultHandler(other)
    , m_mapInputSendTime(other.m_mapInputSendTime)
    , m_mapInputStatus(other.m_mapInputStatus)
    , m_fnInputStatusSender(other.m_fnInputStatusSender)
    , m_nInputStatusWindowMs(other.m_nInputStatusWindowMs)
{
}

// The presence flag is not assigned, so each object keeps its own role: the registered handler
// stays responsible for the refresh whatever is assigned to it.
CIMUserHandler &CIMUserHandler::operator=(const CIMUserHandler &other)
{
    ICmdResultHandler::operator=(other);
    m_mapInputSendTime = other.m_mapInputSendTime;
    m_mapInputStatus = other.m_mapInputStatus;
    m_fnInputStatusSender = other.m_fnInputStatusSender;
    m_nInputStatusWindowMs = other.m_nInputStatusWindowMs;
    return *this;
}

CIMUserHandler::~CIMUserHandler()
{
    // Without the test, the end of a mere copy would switch off the refresh that still runs
    // through the original.
    if (m_bRefreshesPresence)
        CIMUserPresenceManager::setStatusFetcher({});
}

// Logs in with the user id and password. A result of 0 on the early return means nothing was sent;
// otherwise it is the dispatcher's command id. The outcome arrives in handleMamAutoLoginResponse.
int CIMUserHandler::logintoMAM()
{
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    CSystemSettings *settings = ctx ? ctx->userSystemSettings() : nullptr;
    CUserAccount *account = ctx ? ctx->userAccount() : nullptr;
    if (!settings || !account) {
        qCWarning(lcKxUser, "CIMUserHandler::logintoMAM: no installation or account");
        return 0;
    }
    // Each value is read once and used for both the signature and the fields, so the two cannot
    // drift apart.
    const QString appKey = settings->getAppKey();
    const QString version = settings->getAppVersion();
    const QString os = osText();
    const QString deviceId = CUtil::getDeviceID();
    const QString deviceName = CUtil::getDeviceName();
    const QString userName = account->getUserId();
    const QString password = account->getPassword();

    // Signed over the raw values, the pairs in ascending order of their names.
    const QString sign = signPairs({ { QStringLiteral("appKey"), appKey },
                                     { QStringLiteral("appVersion"), version },
                                     { QStringLiteral("deviceId"), deviceId },
                                     { QStringLiteral("deviceName"), deviceName },
                                     { QStringLiteral("encrypt"), QStringLiteral("false") },
                                     { QStringLiteral("keygen"), QStringLiteral("true") },
                                     { QStringLiteral("osVersion"), os },
                                     { QStringLiteral("password"), password },
                                     { QStringLiteral("platform"), QStringLiteral("4") },
                                     { QStringLiteral("username"), userName } },
                                   settings->getSignKey());
    // These are the ten signed pairs again, plus the signature. A field added, dropped or changed
    // here needs the same change in the signed list, or the signature no longer covers what is
    // sent. The order of the inserts does not matter, since QMap sorts by key.
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("username"), userName);
    fields.insert(QStringLiteral("password"), password);
    fields.insert(QStringLiteral("encrypt"), QStringLiteral("false"));
    fields.insert(QStringLiteral("appKey"), appKey);
    fields.insert(QStringLiteral("keygen"), QStringLiteral("true"));
    fields.insert(QStringLiteral("appVersion"), version);
    fields.insert(QStringLiteral("platform"), QStringLiteral("4"));
    fields.insert(QStringLiteral("deviceName"), deviceName);
    fields.insert(QStringLiteral("deviceId"), deviceId);
    fields.insert(QStringLiteral("osVersion"), os);
    fields.insert(QStringLiteral("sign"), sign);
    const QString url = QStringLiteral("%1/user/pwdlogin").arg(settings->getMapServerUrl());
    return CIMCommandHandler::GetInstance()->DoCommand(new CIMHttpCommand(
        this, USER_CMD_MAM_LOGIN, HTTP_MODE_MULTIPART, url.toUtf8().toStdString(), fields));
}

// Renews the login with the secret key saved from an earlier one. Without a saved key it falls
// back to the password login, which also needs the account; this path needs the settings alone.
int CIMUserHandler::autoLogin()
{
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    CSystemSettings *settings = ctx ? ctx->userSystemSettings() : nullptr;
    if (!settings)
        return 0;
    const QString secretKey = settings->getSecretKey();
    if (secretKey.isEmpty())
        return logintoMAM();
    const QString version = settings->getAppVersion();
    const QString os = osText();
    // The request names no user. That is why the reply handler compares the user name in the
    // answer with the account.
    const QString sign = signPairs({ { QStringLiteral("appVersion"), version },
                                     { QStringLiteral("osVersion"), os },
                                     { QStringLiteral("secretKey"), secretKey } },
                                   settings->getSignKey());
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("appVersion"), version);
    fields.insert(QStringLiteral("osVersion"), os);
    fields.insert(QStringLiteral("secretKey"), secretKey);
    fields.insert(QStringLiteral("sign"), sign);
    const QString url = QStringLiteral("%1/user/autologin").arg(settings->getMapServerUrl());
    return CIMCommandHandler::GetInstance()->DoCommand(new CIMHttpCommand(
        this, USER_CMD_MAM_AUTO_LOGIN, HTTP_MODE_MULTIPART, url.toUtf8().toStdString(), fields));
}

// Takes the replies of both the password login and the automatic one. What it stores here feeds
// later requests: the secret key serves autoLogin, and the access token serves the services that
// ask for it, such as the contacts requests.
void CIMUserHandler::handleMamAutoLoginResponse(const QByteArray &body)
{
    Json::Value root;
    // Only the number 1 counts: a text "1" does not.
    if (!kxuser::parseReply(body, root) || !root.isObject() || !root["code"].isIntegral()
        || root["code"].asLargestInt() != 1) {
        // A refusal leaves the saved key, token and time as they were, and no event is posted.
        qCInfo(lcKxUser, "CIMUserHandler: the app-management login was not accepted");
        return;
    }
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    CSystemSettings *settings = ctx ? ctx->userSystemSettings() : nullptr;
    CUserAccount *account = ctx ? ctx->userAccount() : nullptr;
    // The session is looked up again because the reply comes later than the request, and the
    // context or account may be gone by then.
    if (!settings || !account)
        return;
    const Json::Value data = kxuser::replyObject(root["data"]);
    const QString accessToken = kxuser::textMember(data, "accessToken");
    const QString userName = kxuser::textMember(kxuser::replyObject(data["userInfo"]), "username");
    const qint64 now = CKxClock::currentMSecsSinceEpoch();
    // Letter case is ignored, so an account "Anna" accepts a reply for "anna".
    if (account->getUserId().compare(userName, Qt::CaseInsensitive) != 0) {
        // Another user's login: nothing of it is kept, and the next check logs in afresh.
        qCWarning(lcKxUser, "CIMUserHandler: the app-management login names another user");
        settings->setSecretKey(QString());
        settings->setMapAccessToken(QString());
        // Dates the key 86,400,000 ms, one day, back. The subtraction is done on the 64-bit time
        // before it is cut to 32 bits. With the secret key emptied above, autoLogin takes the
        // password path next time.
        settings->setSecretKeyGotTime(lowMillis(now - 24 * 3600 * 1000LL));
        return;
    }
    // The key, token and time are stored before the follow-up and the event, so whatever these set
    // off can already use the new token.
    settings->setSecretKey(kxuser::textMember(data, "secretKey"));
    settings->setMapAccessToken(accessToken);
    settings->setSecretKeyGotTime(lowMillis(now));
    // The follow-up is optional and is called directly, before the event is posted.
    if (m_fnMAMLoginFollowUp)
        m_fnMAMLoginFollowUp();
    CIMEventBus::GetInstance()->postEvent(new CIMUserMAMLoginEvent());
}

// Asks for the login links. It needs the settings but no account, as the app key is the only value
// in the query.
int CIMUserHandler::fetchLoginHref()
{
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    CSystemSettings *settings = ctx ? ctx->userSystemSettings() : nullptr;
    if (!settings)
        return 0;
    const QString url = QStringLiteral("%1/app/getLoginHref?").arg(ctx->userLoginHrefServerURL())
        + kxuser::CFormText().add(QStringLiteral("appKey"), settings->getAppKey()).text();
    return CIMCommandHandler::GetInstance()->DoCommand(new CIMHttpCommand(
        this, USER_CMD_LOGIN_HREF, HTTP_MODE_GET, url.toUtf8().toStdString(), std::string()));
}

void CIMUserHandler::handleLoginHrefGot(const QByteArray &body)
{
    Json::Value root;
    // The object test comes first because looking up a member by name is not valid on an array or
    // a plain value. A refused or unreadable reply ends here without an event.
    if (!kxuser::parseReply(body, root) || !root.isObject() || !root["code"].isIntegral()
        || root["code"].asLargestInt() != 1)
        return;
    CUserLoginHrefParam links;
    // Links that cannot be read from "data" are dropped too, so the event is posted only with
    // links that were read.
    if (!links.getFromJson(root["data"]))
        return;
    auto *event = new CIMLoginHrefGotEvent();
    event->setHrefInfo(links);
    CIMEventBus::GetInstance()->postEvent(event);
}

void CIMUserHandler::OnCmdComplete(CIMBaseCommand *command)
{
    if (!command)
        return;
    // The type is read from the base class before any cast, because this handler receives both TCP
    // and HTTP results.
    const int type = command->getCommandType();
    if (type == TCP_CMD_REFRESH_ONLINE_STATUS || type == TCP_CMD_SET_CACHE) {
        auto *tcp = dynamic_cast<CIMTcpCommand *>(command);
        if (!tcp)
            return;
        // A status result is passed on even if the command failed, leaving handleOnlineStatus to
        // deal with it. A settings cache result is used only when the command has no error.
        if (type == TCP_CMD_REFRESH_ONLINE_STATUS) {
            handleOnlineStatus(tcp);
        } else if (!tcp->isError()) {
            CSetCacheParam cache;
            if (cache.getFromJson(tcp->getResult()))
                HandleCacheInfoNotify(cache);
            else
                qCWarning(lcKxUser, "CIMUserHandler: a settings cache reply does not read; "
                                    "the cache stays");
        }
        return;
    }
    // The remaining types are HTTP; a command of another class is ignored.
    auto *http = dynamic_cast<CIMHttpCommand *>(command);
    if (!http)
        return;
    const QByteArray &body = http->getResponse();
    const std::string postData = http->getPostData();
    switch (type) {
    case USER_CMD_UPLOAD_PORTRAIT:
        // The local file's path is taken from the command, as it is not part of the reply body.
        handlePortraitUploaded(body, postData, http->getFilePath());
        break;
    case USER_CMD_FETCH_PORTRAIT:
        handlePortraitUrl(body, postData);
        break;
    case USER_CMD_DOWNLOAD_PORTRAIT:
        handlePortraitDownloaded(body, postData, http->getFilePath());
        break;
    case USER_CMD_DOWNLOAD_EXT_PORTRAIT:
        handleExtPortraitDownloaded(body, postData, http->getFilePath(), http->getUserParam(),
                                    http->getUserParamExt());
        break;
    case USER_CMD_FETCH_USER_INFO:
        handleUserInfo(body, postData, http->getUserParam());
        break;
    case USER_CMD_FETCH_USER_EXT_INFO:
        handleUserExtInfo(body, postData, http->getUserParam());
        break;
    case USER_CMD_UPDATE_SIGN:
        handleSignUpdated(body, postData);
        break;
    case USER_CMD_PHONE_AREA:
        // This handler gets the command itself instead of the posted data.
        handlePhoneArea(body, command);
        break;
    case USER_CMD_LOGIN_HREF:
        handleLoginHrefGot(body);
        break;
    // Both logins are answered in the same form, so the handler need not know which of them was
    // sent.
    case USER_CMD_MAM_LOGIN:
    case USER_CMD_MAM_AUTO_LOGIN:
        handleMamAutoLoginResponse(body);
        break;
    default: // 211 (the usage log) and every other type: nothing
        break;
    }
}

void CIMUserHandler::OnCmdError(int code, const QString &, CIMBaseCommand *command)
{
    // Failures of TCP and HTTP commands alike go to the shared helper. A failed login transfer
    // therefore does not touch the saved key or token here.
    kxuser::postCommandError(command, code, false);
}
