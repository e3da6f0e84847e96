// Presence, typing, the settings cache and profiles.
#include "KxTestPeer.h"

#include "models/hub/CIMModels.h"
#include "models/people/CIMUserPresenceModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/user/CIMUserHandler.h"
#include "session/user/UserEvents.h"
#include "store/CUserAccount.h"

#include <QJsonArray>

namespace kxpeer {
namespace {

// Registers the commands for presence, typing notices, group muting, the settings cache and
// profiles, with the events that answer them. Query commands return the user handler's sequence
// number and the data follows in an event, while presenceOf and cache read what is already held
// locally. The typing commands and watchPresence answer with an empty object, so their effect
// shows only in events or in the model.
CIMUserHandler *userHandler()
{
    return CIMBussHandlers::GetInstance()->GetUserHandler();
}

// Makes an array of plain strings in list order; an empty list gives an empty array.
QJsonArray idArray(const QStringList &ids)
{
    QJsonArray out;
    for (const QString &id : ids)
        out.append(id);
    return out;
}

// The values stay strings, as the map holds them, so a reader compares with text and not with a
// number. QJsonObject keeps its keys sorted, whatever the order of the map.
QJsonObject muteMap(const CSetCacheParam::MuteMap &map)
{
    QJsonObject out;
    for (const auto &entry : map)
        out.insert(QString::fromStdString(entry.first), QString::fromStdString(entry.second));
    return out;
}

} // namespace

void addUserCommands(Registry &registry)
{
    // Adds the users to the refresh list and refreshes it: {"users": [...]}.
    registry.addCommand("watchPresence", [](const QJsonObject &in) {
        CIMModels *hub = CIMModels::GetInstance();
        QList<QString> ids = idsOf(in.value(QStringLiteral("users")));
        // The users are added first so that the refresh on the next line can include them.
        hub->getPresenceModel()->addUserToUpdateList(ids);
        hub->getPresenceManager()->updateOnlineStatus();
        return QJsonObject();
    });
    // One query of every status: {"users": [...]}.
    registry.addCommand("presence", [](const QJsonObject &in) {
        // The local seq hides the helper of the same name inside this lambda, so the answer object
        // is built by hand. A missing "onlyChanged" is false, which asks for every status.
        const int seq = userHandler()->fetchUsersOnlineStatus(idsOf(in.value(QStringLiteral("users"))),
                                                               in.value(QStringLiteral("onlyChanged")).toBool());
        return QJsonObject{ { QStringLiteral("seq"), seq } };
    });
    // What the presence model holds of a user: {"user": id}.
    registry.addCommand("presenceOf", [](const QJsonObject &in) {
        CIMUserPresenceParam entry;
        // Check "held" before the other two values: when it is false, "pc" and "mobile" may just
        // be those of a freshly made entry.
        const bool held = CIMModels::GetInstance()->getPresenceModel()->getUserPresence(
            in.value(QStringLiteral("user")).toString(), entry);
        return QJsonObject{ { QStringLiteral("held"), held },
                            { QStringLiteral("pc"), entry.getPCPresenceShow() },
                            { QStringLiteral("mobile"), entry.getPresenceShowMobile() } };
    });
    // {"to": peer, "scene": "p2p"}
    registry.addCommand("typing", [](const QJsonObject &in) {
        // The default "p2p" applies when "scene" is missing or isn't a string; an empty string is
        // passed on as it is.
        userHandler()->sendInputingStatus(
            in.value(QStringLiteral("to")).toString().toStdString(),
            in.value(QStringLiteral("scene")).toString(QStringLiteral("p2p")).toStdString());
        return QJsonObject();
    });
    // The main window's timer: typing notices without a follow-up end.
    registry.addCommand("typingTick", [](const QJsonObject &in) {
        // The window is set only when given, since reading a missing key would give 0 and
        // overwrite it. It is set before the tick, so {"windowMs": 50} already counts for this
        // call, while {} ticks with the window in force.
        if (in.contains(QStringLiteral("windowMs")))
            userHandler()->setInputStatusWindow(in.value(QStringLiteral("windowMs")).toInt());
        userHandler()->timerHandleInputStatus();
        return QJsonObject();
    });
    // {"group": id, "type": 0, 1 or 2}
    registry.addCommand("muteGroup", [](const QJsonObject &in) {
        // A missing type is sent as 0, the same as an explicit 0.
        const int seq = userHandler()->setGroupMute(
            in.value(QStringLiteral("group")).toString(),
            static_cast<GROUP_MUTE_TYPE>(in.value(QStringLiteral("type")).toInt()));
        return QJsonObject{ { QStringLiteral("seq"), seq } };
    });
    // The settings cache the account holds.
    registry.addCommand("cache", [](const QJsonObject &) {
        // The cache is read into a local object, so the answer is a snapshot and later changes
        // don't appear in it.
        CSetCacheParam cache = CIMModels::GetInstance()->getUserAccount()->getUserCacheInfo();
        return QJsonObject{ { QStringLiteral("groups"), muteMap(cache.getGroups()) },
                            { QStringLiteral("serviceNos"), muteMap(cache.getServiceNos()) } };
    });
    // {"user": id, "param": text}
    registry.addCommand("profile", [](const QJsonObject &in) {
        // The number only identifies the request; the profile itself comes with the user info
        // event, which also carries "param".
        const int seq = userHandler()->fetchUserInfo(in.value(QStringLiteral("user")).toString(),
                                                     in.value(QStringLiteral("param")).toString());
        return QJsonObject{ { QStringLiteral("seq"), seq } };
    });

    registry.addEvent<CIMUserOnlineStatusFetchedEvent>(
        IMEVENT_USER_ONLINE_STATUS_FETCHED, [](CIMUserOnlineStatusFetchedEvent *fetched) {
            // One event can cover many users, so each gets an entry of its own. The code applies
            // to the whole query, not to a single user.
            QJsonArray statuses;
            for (const CUserOnlineStatus &s : fetched->getOnlineStatusList())
                statuses.append(
                    QJsonObject { { QStringLiteral("user"), QString::fromStdString(s.getUserId()) },
                        { QStringLiteral("pc"), int(s.getUserPCOnlineStatus()) },
                        { QStringLiteral("mobile"), s.getUserMobileOnlineStatus() } });
            return QJsonObject { { QStringLiteral("code"), fetched->getErrorCode() },
                { QStringLiteral("statuses"), statuses } };
        });
    registry.addEvent<CIMInputStatusEvent>(IMEVENT_INPUT_STATUS, [](CIMInputStatusEvent *typing) {
        // "typing" is true when someone starts and false when the notice ends, so one event serves
        // both.
        return QJsonObject{ { QStringLiteral("chat"), QString::fromStdString(typing->getChatJid()) },
                            { QStringLiteral("inputer"), QString::fromStdString(typing->getInputer()) },
                            { QStringLiteral("typing"), typing->getIsInputting() } };
    });
    registry.addEvent<CIMCacheChangedEvent>(IMEVENT_CACHE_CHANGED, [](CIMCacheChangedEvent *cache) {
        // Only the ids are given here; the mute values are read with the cache command.
        return QJsonObject{ { QStringLiteral("groups"), idArray(cache->getGroups()) },
                            { QStringLiteral("serviceNos"), idArray(cache->getServiceNos()) } };
    });
    // The base event class is enough, because only the error code is read.
    registry.addEvent<CIMBaseEvent>(IMEVENT_USER_MAM_LOGIN, [](CIMBaseEvent *e) {
        return QJsonObject { { QStringLiteral("code"), e->getErrorCode() } };
    });
    registry.addEvent<
        CIMUserInfoFetchedEvent>(IMEVENT_USER_INFO_FETCHED, [](CIMUserInfoFetchedEvent *info) {
        return QJsonObject{ { QStringLiteral("code"), info->getErrorCode() },
                            { QStringLiteral("uid"), info->getUID() },
                            { QStringLiteral("info"), info->getUserInfo() },
                            { QStringLiteral("param"), info->getuserParam() } };
    });
}

} // namespace kxpeer
