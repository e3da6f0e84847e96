#pragma once

// What the bulletin and shared-file handlers share: the signed-in user's identity for a
// request, sending a team command, and the command type of a completed TCP command.

#include "runtime/CIMEventBus.h"
#include "runtime/KxCore2Global.h"

#include <QString>

#include <json/json.h>

#include <string>

class CIMBaseCommand;
class CIMCmdBaseParam;
class CTeamActionParam;
class CTeamPagedParam;
class ICmdResultHandler;

namespace kxteam {

// The signed-in user's id and the installation's app key; false (and a log line) without an
// installed context or settings.
KXCORE2_EXPORT bool requestIdentity(std::string &userId, std::string &appKey);
// "id", "from" and "fApp"; false (nothing filled) without an identity.
KXCORE2_EXPORT bool fillAction(CTeamActionParam &param, const QString &teamId, bool withAppKey);
// "id" and the page, one-based as asked (page - 1 is stored).
KXCORE2_EXPORT void fillPage(CTeamPagedParam &param, const QString &teamId, int page,
                             int pageSize);
// Wraps the parameter (owned from here on) in a TCP command for the handler and hands it to
// the dispatcher; the command id.
KXCORE2_EXPORT int sendTeamCommand(ICmdResultHandler *handler, int type, CIMCmdBaseParam *param);

// The reply of a completed TCP command: its result value and error flag; false for any other
// command.
KXCORE2_EXPORT bool tcpReply(CIMBaseCommand *command, Json::Value &result, bool &error);
// The text member "team_id" of a reply object; empty when missing or not a text.
KXCORE2_EXPORT std::string replyTeamId(const Json::Value &result);

// Posts the event of a reply: error code 200 for a refusal or time-out, else 0 and what fill
// puts in.
template <class Event, class Fill> void postReplyEvent(bool error, Fill fill)
{
    auto *event = new Event();
    if (error)
        event->setErrorCode(200);
    else
        fill(*event);
    CIMEventBus::GetInstance()->postEvent(event);
}
// The event's group id from the reply's "team_id" when it names one.
template <class Event> void takeReplyTeamId(Event &event, const Json::Value &result)
{
    const std::string teamId = replyTeamId(result);
    if (!teamId.empty())
        event.setGroupId(teamId);
}

inline QString text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}
inline std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace kxteam
