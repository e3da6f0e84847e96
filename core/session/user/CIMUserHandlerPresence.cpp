// Presence queries, typing notices, the settings cache with its mutes, phone areas and the
// usage log.
#include "session/user/CIMUserHandler.h"

#include "models/CIMJid.h"
#include "models/people/CIMUserPresenceModel.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CKxClock.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMHttpCommand.h"
#include "session/command/CIMTcpCommand.h"
#include "session/json/CJsonParam.h"
#include "session/records/CUserOnlineStatus.h"
#include "session/records/CUserPhoneAreaParam.h"
#include "session/user/CGetPhoneAreaCommand.h"
#include "session/user/IUserHandlerContext.h"
#include "session/user/UserEvents.h"
#include "session/user/UserLog.h"
#include "session/user/UserRequests.h"
#include "store/CUserAccount.h"

#include <QSet>

#include <algorithm>

namespace {

// Turns calls about presence, typing, mutes, phone areas and usage into commands for the
// dispatcher, and turns what the server sends back into events on the bus. The installed context
// supplies the account, the settings and the presence model; a request that cannot do without them
// sends nothing and returns 0. A mute is not applied on the spot: setMute uploads an edited copy
// of the cache, and the account changes when HandleCacheInfoNotify receives the server's version.
// Typing keeps state of its own, two maps of times sharing one window: one holds back repeated
// sends, the other lets timerHandleInputStatus withdraw received notices.
const int kPresenceFailed = 200;

// Serves both ends of a received notice: true when it arrives, false when timerHandleInputStatus
// takes it back, with the same chat and inputer so that a listener can match the two.
void postInputStatus(const std::string &chatId, const std::string &inputer, bool typing)
{
    auto *event = new CIMInputStatusEvent();
    event->setChatJid(chatId);
    event->setInputer(inputer);
    event->setIsInputting(typing);
    CIMEventBus::GetInstance()->postEvent(event);
}

// The ids of the new map, then those of the old one that the new one lacks; each ascending.
QStringList changedIds(const CSetCacheParam::MuteMap &now, const CSetCacheParam::MuteMap &before)
{
    // Values are not compared, so an id whose mute stayed the same is listed too. With now {a, c}
    // and before {b, c} the result is a, c, b: the second loop adds b, whose removal would
    // otherwise go unreported.
    QStringList ids;
    for (const auto &entry : now)
        ids.append(QString::fromStdString(entry.first));
    for (const auto &entry : before)
        if (!now.count(entry.first))
            ids.append(QString::fromStdString(entry.first));
    return ids;
}

} // namespace

int CIMUserHandler::fetchUserOnlineStatus(const QString &id, bool onlyChanged)
{
    return fetchUsersOnlineStatus(QList<QString>{ id }, onlyChanged);
}

// Splits each id into a user part and an app key and stores them in two parallel lists. Entry i of
// one belongs to entry i of the other, so both must be pushed for each id, even when a part is
// empty.
int CIMUserHandler::fetchUsersOnlineStatus(QList<QString> ids, bool onlyChanged)
{
    auto *param = new CUserOnlineStatusParam();
    for (const QString &id : qAsConst(ids)) {
        QString userId, appKey;
        CIMJid::splitUserId(id, userId, appKey);
        param->getUsers().push_back(userId.toUtf8().toStdString());
        param->getAppkeys().push_back(appKey.toUtf8().toStdString());
    }
    auto *command = new CIMTcpCommand(this, TCP_CMD_REFRESH_ONLINE_STATUS, param);
    // The flag travels with the command as text; handleOnlineStatus reads it back to choose
    // between the changed users and the whole reply.
    command->setUserParam(onlyChanged ? QStringLiteral("1") : QStringLiteral("0"));
    return CIMCommandHandler::GetInstance()->DoCommand(command);
}

// Feeds the whole reply to the presence model first and filters only what is announced, so an
// only-changed query still refreshes the model for each user it asked about and got back.
void CIMUserHandler::handleOnlineStatus(CIMTcpCommand *command)
{
    auto *event = new CIMUserOnlineStatusFetchedEvent();
    if (command->isError()) {
        // An "err" reply, a time-out or a send failure: the cache stays as it was.
        event->setErrorCode(kPresenceFailed);
        CIMEventBus::GetInstance()->postEvent(event);
        return;
    }
    CMessageUserOnlineStatusList reply;
    reply.getFromJson(command->getResult());
    std::list<CUserOnlineStatus> &statuses = reply.getOnlineStatusList();
    QList<CIMUserPresenceParam> entries;
    for (CUserOnlineStatus &status : statuses) {
        const QString id = CIMJid::mergeUserId(QString::fromStdString(status.getUserId()),
                                               QString::fromStdString(status.getUserApp()));
        // The merged id is written back into the status so that the model, the filter below and
        // the event's listeners work with one form of id. Without this the filter would look up
        // the bare user id.
        status.setUserId(id.toUtf8().toStdString());
        CIMUserPresenceParam entry;
        entry.setUserId(id);
        entry.setPCPresenceShow(status.getUserPCOnlineStatus());
        entry.setPresenceShowMobile(status.getUserMobileOnlineStatus());
        entries.append(entry);
    }
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    CIMUserPresenceModel *model = ctx ? ctx->userPresenceModel() : nullptr;
    // Without a model the changed list is empty: an only-changed query then announces nothing,
    // while a full query still announces the whole reply.
    const QList<QString> changed = model ? model->setUserPresence(entries) : QList<QString>();
    std::list<CUserOnlineStatus> shown;
    if (command->getUserParam().toInt() == 1) {
        const QSet<QString> changedSet(changed.begin(), changed.end());
        for (const CUserOnlineStatus &status : statuses)
            if (changedSet.contains(QString::fromStdString(status.getUserId())))
                shown.push_back(status);
    } else {
        shown = statuses;
    }
    if (shown.empty()) {
        // The event was created at the top and has not been handed to the bus, so it still has to
        // be freed here.
        delete event;
        return;
    }
    event->setOnlineStatusList(shown);
    CIMEventBus::GetInstance()->postEvent(event);
}

void CIMUserHandler::sendInputingStatus(const std::string &peerId, const std::string &scene)
{
    const qint64 now = CKxClock::currentMSecsSinceEpoch();
    const auto sent = m_mapInputSendTime.find(peerId);
    // The bound is inclusive: with the default of 5000 ms, a call 5000 ms after the last notice is
    // dropped and one after 5001 ms goes on. The key is the peer alone, so a notice in one scene
    // also holds back that peer's other scenes.
    if (sent != m_mapInputSendTime.end() && now - sent->second <= m_nInputStatusWindowMs)
        return;
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    CIMUserPresenceModel *model = ctx ? ctx->userPresenceModel() : nullptr;
    CIMUserPresenceParam presence;
    // Nobody is told who cannot see it: a peer offline on both, or of unknown presence.
    if (!model || !model->getUserPresence(QString::fromStdString(peerId), presence)
        || !presence.isOnline())
        return;
    if (!m_fnInputStatusSender) {
        // CIMMsgSendHandler::sendInputStatusMessage sends it once the send handler exists.
        qCDebug(lcKxUser, "CIMUserHandler: no sender of typing notices");
        return;
    }
    m_fnInputStatusSender(QString::fromStdString(peerId), QString::fromStdString(scene));
    // Recorded only once the sender has been called. Calls turned away above, for an offline peer
    // or a missing sender, leave the time alone, so they do not delay the first notice after the
    // peer comes online.
    m_mapInputSendTime[peerId] = now;
}

void CIMUserHandler::handleInputStatusNotify(const std::string &chatId, const std::string &inputer)
{
    // One entry per chat: a later notice replaces both the inputer and the time, which restarts
    // the window and makes the withdrawal name the latest inputer.
    m_mapInputStatus[chatId] = InputStatus{ inputer, CKxClock::currentMSecsSinceEpoch() };
    postInputStatus(chatId, inputer, true);
}

// Has to be called repeatedly, because handleInputStatusNotify starts no timer; how late a notice
// is withdrawn depends on how often this runs. An entry exactly as old as the window stays until a
// later call.
void CIMUserHandler::timerHandleInputStatus()
{
    const qint64 now = CKxClock::currentMSecsSinceEpoch();
    for (auto it = m_mapInputStatus.begin(); it != m_mapInputStatus.end();) {
        if (now - it->second.time > m_nInputStatusWindowMs) {
            postInputStatus(it->first, it->second.inputer, false);
            // erase returns the entry after the removed one, so the iterator is advanced by hand
            // only in the other branch; incrementing an erased iterator would be undefined.
            it = m_mapInputStatus.erase(it);
        } else {
            ++it;
        }
    }
}

int CIMUserHandler::setGroupMute(const QString &groupId, GROUP_MUTE_TYPE type)
{
    return setMute(groupId, type, false);
}

int CIMUserHandler::setServiceNOMute(const QString &serviceId, GROUP_MUTE_TYPE type)
{
    return setMute(serviceId, type, true);
}

// Uploads the complete cache with one entry edited, so the groups and service numbers that are not
// being changed go along unchanged. Returns 0 without sending when no account is at hand.
int CIMUserHandler::setMute(const QString &id, GROUP_MUTE_TYPE type, bool serviceNumber)
{
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    CUserAccount *account = ctx ? ctx->userAccount() : nullptr;
    if (!account)
        return 0;
    // The account's own cache changes only when the server's answer comes.
    CSetCacheParam cache = account->getUserCacheInfo();
    CSetCacheParam::MuteMap map = serviceNumber ? cache.getServiceNos() : cache.getGroups();
    const std::string key = id.toUtf8().toStdString();
    // No mute is stored as the absence of the id, a silent one as "m", other types as "a". With
    // {g2: a} in the account, silencing g1 uploads {g1: m, g2: a}; choosing none for g2 instead
    // uploads an empty map.
    if (type == GROUP_MUTE_NONE)
        map.erase(key);
    else
        map[key] = type == GROUP_MUTE_SILENT ? "m" : "a";
    if (serviceNumber)
        cache.setServiceNos(map);
    else
        cache.setGroups(map);
    return uploadCacheInfo(cache);
}

int CIMUserHandler::uploadCacheInfo(CSetCacheParam &cache)
{
    // The command gets a heap copy of its own, because setMute passes a local variable that is
    // gone once the call returns.
    return CIMCommandHandler::GetInstance()->DoCommand(
        new CIMTcpCommand(this, TCP_CMD_SET_CACHE, new CSetCacheParam(cache)));
}

void CIMUserHandler::HandleCacheInfoNotify(CSetCacheParam &cache)
{
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    CUserAccount *account = ctx ? ctx->userAccount() : nullptr;
    if (!account)
        return;
    // The old cache must be copied before the new one is stored. Read afterwards, it would equal
    // the new one, and changedIds could no longer find the ids that were dropped.
    CSetCacheParam before = account->getUserCacheInfo();
    account->setUserCacheInfo(cache);
    auto *event = new CIMCacheChangedEvent();
    event->setGroups(changedIds(cache.getGroups(), before.getGroups()));
    event->setServiceNos(changedIds(cache.getServiceNos(), before.getServiceNos()));
    CIMEventBus::GetInstance()->postEvent(event);
}

int CIMUserHandler::getPhoneNumberArea(QString numbers)
{
    if (numbers.isEmpty())
        return 0;
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    CSystemSettings *settings = ctx ? ctx->userSystemSettings() : nullptr;
    if (!settings)
        return 0;
    const QString query = kxuser::CFormText()
                              .add(QStringLiteral("number"), numbers)
                              .add(QStringLiteral("accessToken"), settings->getMapAccessToken())
                              .text();
    const QString url = QStringLiteral("%1/apiv2/phonearea/getPhoneInfoByNumbers?")
                            .arg(ctx->userServerURL())
        + query;
    auto *command = new CGetPhoneAreaCommand(this, url.toUtf8().toStdString(),
                                             query.toUtf8().toStdString());
    // The number is kept on the command because handlePhoneArea takes it from there, not from the
    // reply, to tell listeners which number the area belongs to.
    command->setNumber(numbers.toUtf8().toStdString());
    return CIMCommandHandler::GetInstance()->DoCommand(command);
}

// A body that does not parse ends here without an event, so a listener must not count on an answer
// to each query.
void CIMUserHandler::handlePhoneArea(const QByteArray &body, CIMBaseCommand *command)
{
    CUserPhoneAreaParam area;
    if (!area.getFromJsonString(body.toStdString()))
        return;
    auto *phone = dynamic_cast<CGetPhoneAreaCommand *>(command);
    auto *event = new CIMPhoneAreaGotEvent();
    event->setCity(area.getCity());
    event->setProvince(area.getProvince());
    event->setPhone(phone ? phone->getNumber() : std::string());
    CIMEventBus::GetInstance()->postEvent(event);
}

int CIMUserHandler::postUserAppAction(USER_APP_ACTION action, const QString &userAccount,
                                      const QString &appVersion)
{
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    CSystemSettings *settings = ctx ? ctx->userSystemSettings() : nullptr;
    if (!settings)
        return 0;
    Json::Value record(Json::objectValue);
    record["opt_system_type"] = "windows";
    record["opt_system_version"] = CUtil::GetOSVersion().toStdString();
    record["action_type"] = action == USER_APP_ACTION_LOGIN ? "login"
        : action == USER_APP_ACTION_LOGOUT                  ? "logout"
                                                            : "";
    record["action_result"] = "success";
    record["app_name"] = "VelkaConnect";
    record["app_version"] = appVersion.toStdString();
    record["user_account"] = userAccount.toStdString();
    QString departmentNumber, departmentName, position;
    // The department and position fields are written only when the context has card facts for the
    // user; otherwise the record goes out without these keys rather than with empty values.
    if (ctx->userCardFacts(userAccount, departmentNumber, departmentName, position)) {
        record["user_dept_number"] = departmentNumber.toStdString();
        record["user_dept"] = departmentName.toStdString();
        record["user_post"] = position.toStdString();
    }
    record["action_create_time"] = CUtil::getNowDateTimeString().toStdString();
    record["app_key"] = settings->getAppKey().toStdString();
    record["device_type"] = "pc";
    // The record ends with a line feed, as the log service reads it.
    const QString text = QString::fromStdString(CJsonParam::JsonObjToString(record)) + QLatin1Char('\n');
    // The whole JSON record is the value of one form field, so it must go through the form text's
    // encoding; joined in raw, an ampersand in a name would split the field.
    const std::string body = kxuser::CFormText()
                                 .add(QStringLiteral("msgJson"), text)
                                 .add(QStringLiteral("topic"), QStringLiteral("app_base_action"))
                                 .add(QStringLiteral("accessToken"), settings->getMapAccessToken())
                                 .utf8();
    return CIMCommandHandler::GetInstance()->DoCommand(
        new CIMHttpCommand(this, USER_CMD_APP_ACTION, HTTP_MODE_POST,
                           settings->getUserActionServerUrl().toUtf8().toStdString(), body));
}
