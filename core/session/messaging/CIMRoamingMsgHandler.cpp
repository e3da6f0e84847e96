#include "session/messaging/CIMRoamingMsgHandler.h"

#include "models/CIMJid.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CKxSecretMask.h"
#include "runtime/CSystemSettings.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMHttpCommand.h"
#include "session/json/CJsonParam.h"
#include "session/messages/MessageTypes.h"
#include "session/messaging/IMessageHistory.h"
#include "session/messaging/MessagingLog.h"
#include "session/user/IUserHandlerContext.h"
#include "session/user/UserRequests.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CRoamMsgItem.h"

namespace {

CSystemSettings *settings()
{
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    return ctx ? ctx->userSystemSettings() : nullptr;
}

// The id part and the app key of a user or team id; the own key when it names none.
QString appKeyOf(const QString &id, const QString &ownAppKey)
{
    QString bare;
    QString appKey;
    CIMJid::splitUserId(id, bare, appKey);
    return appKey.isEmpty() ? ownAppKey : appKey;
}

// The code an event carries: 0 for success, else the reply's code, or 2 where the reply did not
// read or names none (a failure must never read as success).
int resultCode(bool accepted, int code)
{
    if (accepted && code == 1)
        return 0;
    return accepted && code != 0 ? code : 2;
}

// Reads the reply into the record and gives the event its code (and the reply's message when
// it is no success); true for a success.
template <typename Record>
bool readReply(const QString &body, Record &record, CIMBaseEvent &event, const char *what)
{
    Json::Value root;
    const bool accepted
        = CJsonParam::parseJson(body.toStdString(), root) && record.getFromJson(root);
    event.setErrorCode(resultCode(accepted, record.getCode()));
    if (event.getErrorCode() == 0)
        return true;
    event.setMessage(record.getMsg());
    qCDebug(lcKxMessaging, "%s error:%s", what, qUtf8Printable(CKxSecretMask::mask(body)));
    return false;
}

void post(CIMEvent *event)
{
    CIMEventBus::GetInstance()->postEvent(event);
}

} // namespace

CIMRoamingMsgHandler::CIMRoamingMsgHandler() = default;
CIMRoamingMsgHandler::~CIMRoamingMsgHandler() = default;

QString CIMRoamingMsgHandler::getServerBaseUrl()
{
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    return ctx ? ctx->userServerURL() : QString();
}

int CIMRoamingMsgHandler::getRoamingMsgCounts(const QString &fId, const QString &toId,
    const QString &sId, const QString &beginId, const QString &endId, int, int, int sIdType)
{
    return request(ROAMING_CMD_MSG_COUNTS, "getRoamingMsgCounts", fId, toId, sId, beginId, endId,
        nullptr, sIdType);
}

int CIMRoamingMsgHandler::getRoamingMsgList(const QString &fId, const QString &toId,
    const QString &sId, const QString &beginId, const QString &endId, int max, int, int,
    int sIdType)
{
    return request(ROAMING_CMD_MSG_LIST, "getRoamingMsgList", fId, toId, sId, beginId, endId,
        &max, sIdType);
}

int CIMRoamingMsgHandler::request(int type, const char *what, const QString &fId,
    const QString &toId, const QString &sId, const QString &beginId, const QString &endId,
    const int *max, int sIdType)
{
    CSystemSettings *system = settings();
    if (!system) {
        qCInfo(lcKxMessaging, "CIMRoamingMsgHandler::%s: no installation; not sent", what);
        return 0;
    }
    const QString ownAppKey = system->getAppKey();
    const QString url = QStringLiteral("%1/apiv2/roaming/%2")
                            .arg(getServerBaseUrl(),
                                type == ROAMING_CMD_MSG_COUNTS
                                    ? QStringLiteral("queryRoamingMessageCountWithUid")
                                    : QStringLiteral("queryRoamingMessagesWithUid"));
    // Values are percent-encoded, so an id holding '&' or '=' cannot add a pair of its own.
    kxuser::CFormText form;
    form.add(QStringLiteral("fId"), fId)
        .add(QStringLiteral("toId"), toId)
        .add(QStringLiteral("sId"), sId)
        .add(QStringLiteral("beginId"), beginId)
        .add(QStringLiteral("endId"), endId)
        .add(QStringLiteral("appKey"), appKeyOf(fId, ownAppKey));
    if (max)
        form.add(QStringLiteral("max"), *max);
    form.add(QStringLiteral("sIdType"), sIdType)
        .add(QStringLiteral("toAppKey"), appKeyOf(toId, ownAppKey));
    // The token is left out of the line logged.
    qCDebug(lcKxMessaging, "CIMRoamingMsgHandler::%s:url:%s data:%s", what, qUtf8Printable(url),
        qUtf8Printable(CKxSecretMask::mask(form.text())));
    form.add(QStringLiteral("accessToken"), system->getMapAccessToken());
    return CIMCommandHandler::GetInstance()->DoCommand(new CIMHttpCommand(
        this, type, HTTP_MODE_POST, url.toUtf8().toStdString(), form.utf8()));
}

void CIMRoamingMsgHandler::OnCmdComplete(CIMBaseCommand *command)
{
    auto *http = dynamic_cast<CIMHttpCommand *>(command);
    if (!http)
        return;
    const QString body = QString::fromUtf8(http->getResponse());
    if (command->getCommandType() == ROAMING_CMD_MSG_COUNTS)
        handleRoamingMsgCountsResult(body, command);
    else if (command->getCommandType() == ROAMING_CMD_MSG_LIST)
        handleRoamingMsgListResult(body, command);
}

void CIMRoamingMsgHandler::OnCmdError(int, const QString &, CIMBaseCommand *) {}

void CIMRoamingMsgHandler::handleRoamingMsgCountsResult(const QString &body,
    CIMBaseCommand *command)
{
    auto *event = new CIMRoamMsgCountsEvent();
    event->setMsgCounts(0);
    if (command)
        event->setCommandID(int(command->getCommandId()));
    CRoamMsgCountsInfo counts;
    if (readReply(body, counts, *event, "handleRoamingMsgCountsResult"))
        event->setMsgCounts(counts.getCounts());
    post(event);
}

void CIMRoamingMsgHandler::handleRoamingMsgListResult(const QString &body,
    CIMBaseCommand *command)
{
    auto *event = new CIMRoamMsgListGotEvent();
    if (command)
        event->setCommandID(int(command->getCommandId()));
    CRoamMsgList page;
    if (!readReply(body, page, *event, "handleRoamingMsgListResult")) {
        post(event);
        return;
    }
    IMessageHistory *history = IMessageHistory::instance();
    // The page hands out a copy of its records: each is worked on in place.
    for (CRoamMsgItem &record : page.getMsgItems()) {
        bool isNumber = false;
        if (QByteArray::fromStdString(record.gettype()).toInt(&isNumber, 10) != MESSAGE_TYPE_CHAT
            || !isNumber)
            continue;
        const QString id = QString::fromStdString(record.getId());
        // Without a history nothing can be told new; nothing is announced then.
        if (!history || history->checkMessageHistoryExist(id))
            continue;
        record.mergeAppkey();
        CMessageItem item;
        if (!item.cloneFromRoamMessage(&record))
            continue;
        event->AddMessageItem(item);
        history->addMessageHistory(item);
    }
    post(event);
}
