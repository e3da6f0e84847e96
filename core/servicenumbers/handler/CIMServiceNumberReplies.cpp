// The replies of the service-number web service and the pushed service-number messages.
#include "servicenumbers/handler/CIMServiceNumberHandler.h"

#include "models/people/CIMRosterModel.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CSNResults.h"
#include "servicenumbers/IServiceNumberHost.h"
#include "servicenumbers/SNJson.h"
#include "servicenumbers/ServiceNumbersLog.h"
#include "servicenumbers/handler/SNCommands.h"
#include "servicenumbers/handler/SNEvents.h"
#include "session/command/CIMCommandHandler.h"
#include "session/json/CJsonParam.h"
#include "session/json/KxJsonRules.h"
#include "session/messages/CMessageParam.h"
#include "session/user/IUserHandlerContext.h"
#include "session/user/RosterEvents.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <memory>

namespace {

constexpr int kServiceGroupId = -2;

// Events are created with new and handed to the bus here; the callers neither delete nor read them
// afterwards, so everything an event carries must be set before this call.
void post(CIMEvent *event)
{
    CIMEventBus::GetInstance()->postEvent(event);
}

bool parse(const QString &reply, Json::Value &root)
{
    return CJsonParam::parseJson(reply.toUtf8().toStdString(), root);
}

// Looked up at each use and null without an installed context, so callers have to check it before
// they touch the contact group.
CIMRosterModel *rosterModel()
{
    const IUserHandlerContext *context = IUserHandlerContext::installed();
    return context ? context->userRosterModel() : nullptr;
}

CMessageHistoryManager *history()
{
    CUserAccount *account = CIMCommandHandler::userAccount();
    return account ? account->getMessageHistoryManager() : nullptr;
}

// Reads a forwarded result: filled only when the reply parses, reads and carries code 1.
template <typename Result> bool readResult(const QString &reply, Result &result)
{
    // The reply is read into a local record and copied out only after all three checks pass, so on
    // failure the caller's result keeps the value it had. A reply that parses and reads but
    // carries code 5 is therefore refused without leaving half its data behind.
    Json::Value root;
    Result read;
    if (!parse(reply, root) || !read.getFromJson(root) || read.getCode() != 1)
        return false;
    result = read;
    return true;
}

// The code an event carries for a failed reply: the server's, or 2 when it gives none or 0.
int failureCode(int code)
{
    // Code 1 means success in a reply, so a failed event must not carry it. Thus 0 (no code, or a
    // reply that did not parse) and 1 become 2, while a server code such as 7 stays 7.
    return code == 0 || code == 1 ? 2 : code;
}

// Builds a new contact that the caller must pass on to a group. Contacts from the fetched list are
// made static, one added after a fresh subscription is not.
CIMRosterItem *serviceContact(const CSNListItemInfo &item, bool isStatic)
{
    auto *contact = new CIMRosterItem(CIMSNModel::getServiceJID(item.getSid()));
    contact->setName(QString::fromStdString(item.getTitle()));
    contact->setStatic(isStatic);
    contact->setIsService(true);
    return contact;
}

} // namespace

bool CIMServiceNumberHandler::isErrorResponse(Json::Value root, QString &message, int &code)
{
    // The code follows the integer rule: a JSON 1 or true is success, but the text "1" reads as 0
    // and counts as an error, as does a missing code.
    code = snjson::integer(root, "code");
    message = QString::fromStdString(kxjson::text(root, "msg"));
    return code != 1;
}

// Chooses the handler by command type. Commands that are not HTTP commands have no reply to read
// and are dropped. The command itself is passed on only where the handler needs what the request
// carried, such as the sid, the subscribed item or the icon path.
void CIMServiceNumberHandler::OnCmdComplete(CIMBaseCommand *command)
{
    auto *http = dynamic_cast<CIMHttpCommand *>(command);
    if (!http)
        return;
    const QString reply = QString::fromUtf8(http->getResponse());
    switch (command->getCommandType()) {
    case CMD_FETCH_MY_SN_LIST:
        handlefetchMySNListResponse(reply);
        break;
    case CMD_GET_SN_DETAIL:
        handleGetSNInfoResponse(reply, command);
        break;
    case CMD_SUBSCRIBE:
        handleSubcribeResponse(reply, command);
        break;
    case CMD_GET_CUSTOMER_MENU:
        handleGetCustomerMenuResponse(reply);
        break;
    case CMD_GET_UNREAD_MESSAGES:
        handleUnReadedPushListResponse(reply);
        break;
    case CMD_CANCEL_SUBSCRIPTION:
        handleUnSubcribeResponse(reply, command);
        break;
    case CMD_SEARCH_BY_KEYWORD:
        handleSearchByKeyWordResponse(reply);
        break;
    case CMD_HISTORY_PUSH_INFO:
        handleSNHistoryPushInfoResponse(reply);
        break;
    case CMD_SYS_REPLY:
        handleSNSysReplyResponse(reply);
        break;
    case CMD_KEYWORD_REPLY:
        handleSNKeyWordReplyResponse(reply, command);
        break;
    case CMD_IMAGE_TEXT:
        handleGetImageTextResponse(reply);
        break;
    case CMD_DOWNLOAD_ICON:
        handleGetSNIconResponse(command);
        break;
    default:
        // 1500, 1506, 1507 and 1514: nothing uses their replies.
        break;
    }
}

void CIMServiceNumberHandler::OnCmdError(int code, const QString &, CIMBaseCommand *command)
{
    // A failed detail request may be asked for again; nothing else changes.
    if (auto *detail = dynamic_cast<CSNBaseCommand *>(command)) {
        // Many request types share CSNBaseCommand, so the type is checked too: a failed menu
        // request for sid 5 must not release a detail request for sid 5 that is still under way.
        if (detail->getCommandType() == CMD_GET_SN_DETAIL)
            forgetDetailRequest(detail->getSid());
    }
    if (command)
        qCInfo(lcKxServiceNumbers) << "service-number request" << command->getCommandType()
                                   << "failed:" << code;
}

// Clears both lists, because a waiting sid that was sent stays in the pending list while it is
// also in the requested one. If it stayed in the requested list, getSNDetailInfoBySID would refuse
// that sid from then on.
void CIMServiceNumberHandler::forgetDetailRequest(int sid)
{
    m_pendingDetailSids.removeAll(sid);
    m_requestedDetailSids.removeAll(sid);
}

// Takes the subscription list into the model, rebuilds the contact group from it, announces both,
// and then deals with the detail requests that waited for the list. The last step runs even if the
// reply was refused or there is no model.
void CIMServiceNumberHandler::handlefetchMySNListResponse(const QString &reply)
{
    CIMSNModel *model = IServiceNumberHost::model();
    CSNMyListResult result;
    if (model && readResult(reply, result)) {
        model->setMySubItems(result.getItems());
        model->setSNListGot(true);
        CIMRosterModel *roster = rosterModel();
        CIMRosterGroup *group = nullptr;
        // The group is looked up only after addSNGroup succeeds; if either step fails, the model
        // keeps the new list but no contacts, icons or events follow.
        if (roster && roster->addSNGroup() && (group = roster->findGroup(kServiceGroupId))) {
            // Emptied before refilling, so that a repeated fetch neither doubles contacts nor
            // keeps ones that are no longer subscribed.
            group->clearItems(true);
            for (const CSNListItemInfo &item : result.getItems()) {
                group->addItem(serviceContact(item, true));
                if (!item.getIcon().empty())
                    downloadSNTitleIcon(item.getSid(), QString::fromStdString(item.getIcon()));
            }
            auto *added = new CIMRosterGroupAddedEvent();
            added->setGroupId(group->getGroupId());
            added->setGroupName(group->getGroupName());
            added->setEdit(false);
            post(added);
            auto *fetched = new CIMRosterRosterListFetechedEvent();
            fetched->setErrorCode(2);
            post(fetched);
            // Runs before the loaded flag is set below, so the sids it finds normally join the
            // pending list without duplicates and are sent by the loop at the end. It also has to
            // follow setMySubItems, or subscribed numbers would look unknown.
            refreshRecentSerialNo();
        }
    } else {
        qCInfo(lcKxServiceNumbers) << "subscription list not taken";
    }
    // Must be set before the loop, otherwise getSNDetailInfoBySID would only queue each sid again.
    // It is set after a refused reply too, so that waiting sids do not stay stuck.
    m_bMySNListLoaded = true;
    QList<int32_t> known;
    // Loops over a copy, so the member list may change while requests are sent. With 5, 7 and 9
    // waiting and 7 known to the model, 7 is dropped after the loop, while 5 and 9 are requested
    // and stay listed until their reply or failure.
    for (int32_t sid : QList<int32_t>(m_pendingDetailSids)) {
        CSNListItemInfo item;
        if (model && model->findSNInfo(sid, item))
            known.append(sid);
        else
            getSNDetailInfoBySID(sid);
    }
    for (int32_t sid : known)
        m_pendingDetailSids.removeAll(sid);
}

void CIMServiceNumberHandler::handleGetSNInfoResponse(const QString &reply, CIMBaseCommand *command)
{
    // Done before any check can return, so that a reply that cannot be used still lets the sid be
    // asked for again.
    if (auto *detail = dynamic_cast<CSNBaseCommand *>(command))
        forgetDetailRequest(detail->getSid());
    CIMSNModel *model = IServiceNumberHost::model();
    CSNCommonResult result;
    CSNListItemInfo item;
    if (!model || !readResult(reply, result) || !item.getFromJson(result.getData()))
        return;
    // A record without an icon has nothing to download.
    if (!model->hasCashed(item.getSid()) && !item.getIcon().empty())
        downloadSNTitleIcon(item.getSid(), QString::fromStdString(item.getIcon()));
    // Stored only after the hasCashed check above; the other way round, the new item would count
    // as already cached and its icon would not be fetched.
    model->addCashedSNItem(item);
    auto *event = new CIMSNInfoGotEvent();
    event->setSNInfo(item);
    post(event);
}

// Posts the subscription event on every path, but adds to the model and the contact group only
// after a success. The item comes from the command, since the reply is read only for its code and
// message.
void CIMServiceNumberHandler::handleSubcribeResponse(const QString &reply, CIMBaseCommand *command)
{
    auto *event = new CIMSNSubEvent();
    const auto *sub = dynamic_cast<CSNSubCommand *>(command);
    if (sub)
        event->setSid(sub->getItem().getSid());
    Json::Value root;
    QString message;
    int code = 0;
    // When the text does not parse, isErrorResponse is not reached and code stays 0, which
    // failureCode turns into 2.
    if (!parse(reply, root) || isErrorResponse(root, message, code)) {
        // A refused subscription is not shown as done.
        event->setErrorCode(failureCode(code));
        post(event);
        return;
    }
    CIMSNModel *model = IServiceNumberHost::model();
    CSNListItemInfo known;
    // Skips a number that is already subscribed, so a second successful reply does not add a
    // second model entry or contact; the final event is still posted.
    if (sub && model && !model->findMySubItem(sub->getItem().getSid(), known)) {
        model->addMySubItem(sub->getItem());
        CIMRosterModel *roster = rosterModel();
        if (CIMRosterGroup *group = roster ? roster->findGroup(kServiceGroupId) : nullptr) {
            CIMRosterItem *contact = serviceContact(sub->getItem(), false);
            // The JID is read before the contact goes to the group, so that the contact need not
            // be touched after it has been handed over.
            const QString jid = contact->getUID();
            group->addItem(contact);
            auto *added = new CIMRosterRosterAddedEvent();
            added->setGroupId(group->getGroupId());
            added->setRosterId(jid);
            added->setMove(false);
            post(added);
        }
    }
    post(event);
}

// Has three outcomes: a refusal posts an alert with the server's text, a success removes the
// number from the model and the group, and an unreadable reply sets code 2. The unsubscribe event
// follows in each case, after any other event.
void CIMServiceNumberHandler::handleUnSubcribeResponse(const QString &reply, CIMBaseCommand *command)
{
    auto *event = new CIMSNUnSubEvent();
    const auto *unsub = dynamic_cast<CSNUnSubCommand *>(command);
    if (unsub)
        event->setSid(unsub->getSid());
    Json::Value root;
    if (parse(reply, root)) {
        QString message;
        int code = 0;
        if (isErrorResponse(root, message, code)) {
            auto *error = new CIMAlertCmdErrorEvent();
            error->setCommandId(command ? command->getCommandId() : 0);
            error->setCommandType(CMD_CANCEL_SUBSCRIPTION);
            // The alert carries the server's code unchanged while the unsubscribe event uses
            // failureCode, so a refusal without a code shows 0 in the alert and 2 in the event.
            error->setErrorCode(code);
            error->setErrorMsg(message.toUtf8().toStdString());
            post(error);
            event->setErrorCode(failureCode(code));
        } else if (unsub) {
            CIMSNModel *model = IServiceNumberHost::model();
            CSNListItemInfo item;
            // Only a number the model still lists is removed and announced as removed; for any
            // other, the success just leads to the final event.
            if (model && model->findMySubItem(unsub->getSid(), item)) {
                model->removeMySubItem(unsub->getSid());
                CIMRosterModel *roster = rosterModel();
                if (CIMRosterGroup *group = roster ? roster->findGroup(kServiceGroupId) : nullptr) {
                    const QString jid = CIMSNModel::getServiceJID(item.getSid());
                    group->removeItem(jid);
                    auto *removed = new CIMRosterRosterRemovedEvent();
                    removed->setGroupId(kServiceGroupId);
                    removed->setRosterId(jid);
                    post(removed);
                }
            }
        }
    } else {
        event->setErrorCode(2);
    }
    post(event);
}

// The event is posted even if the reply is refused; it then keeps the menu it was created with.
// The unread, history, automatic reply and image-text handlers follow the same pattern.
void CIMServiceNumberHandler::handleGetCustomerMenuResponse(const QString &reply)
{
    auto *event = new CIMSNCustomerMenuGotEvent();
    CSNCustomerMenu menu;
    if (readResult(reply, menu))
        event->setMenuInfo(menu);
    post(event);
}

void CIMServiceNumberHandler::handleUnReadedPushListResponse(const QString &reply)
{
    auto *event = new CIMSNUnReadedListGotEvent();
    CSNUnReadPushMsgResult unread;
    if (readResult(reply, unread))
        event->setUnReadedItems(unread);
    post(event);
}

void CIMServiceNumberHandler::handleSearchByKeyWordResponse(const QString &reply)
{
    auto *event = new CIMSNSearchByKeywordEvent();
    CSNCommonResult result;
    if (readResult(reply, result)) {
        QList<CSNListItemInfo> items;
        // The return value can be ignored, because list empties its target first: data of the
        // wrong shape gives an empty result. Elements that do not read are skipped, so three
        // records with one bad give two items.
        snjson::list(result.getData(), items);
        event->setResultItems(items);
    }
    post(event);
}

void CIMServiceNumberHandler::handleSNHistoryPushInfoResponse(const QString &reply)
{
    auto *event = new CIMSNHisGotEvent();
    CSNHisPushMsgResult page;
    if (readResult(reply, page))
        event->setHisItems(page);
    post(event);
}

void CIMServiceNumberHandler::handleSNSysReplyResponse(const QString &reply)
{
    auto *event = new CIMSNAutoReplyGotEvent();
    CSNAutoReplyResult result;
    if (readResult(reply, result))
        event->setReply(result);
    post(event);
}

void CIMServiceNumberHandler::handleSNKeyWordReplyResponse(
    const QString &reply, CIMBaseCommand *command)
{
    auto *event = new CIMSNKeywordReplyGotEvent();
    CSNKeywordReplyResult result;
    if (readResult(reply, result)) {
        event->setReply(result);
        const auto *base = dynamic_cast<CSNBaseCommand *>(command);
        // The sid comes from the command; if the command is of another kind, the JID is built for
        // sid 0.
        const QString jid = CIMSNModel::getServiceJID(base ? base->getSid() : 0);
        CMessageItem item;
        const CIMSNModel *model = IServiceNumberHost::model();
        CMessageHistoryManager *messages = history();
        // The order of the tests matters: genMessageFromKeyWordReply, given the raw reply text,
        // fills the item, and only then is there a message id to look up. An id already in the
        // history is not stored twice.
        if (model && messages && model->genMessageFromKeyWordReply(jid, reply, item)
            && !messages->checkMessageHistoryExist(item.m_strMsgID))
            messages->addMessageHistory(&item);
    }
    post(event);
}

void CIMServiceNumberHandler::handleGetImageTextResponse(const QString &reply)
{
    auto *event = new CIMSNImageTextGotEvent();
    CSNGetImageTextResult result;
    if (readResult(reply, result))
        event->setResult(result);
    post(event);
}

void CIMServiceNumberHandler::handleGetSNIconResponse(CIMBaseCommand *command)
{
    // The event needs the sid and file path that the request was made with, so without an icon
    // command nothing is posted.
    const auto *icon = dynamic_cast<CSNGetIconCommand *>(command);
    if (!icon)
        return;
    auto *event = new CIMSNIconGotEvent();
    event->setSid(icon->getSid());
    event->setIconPath(QString::fromUtf8(icon->getFilePath().c_str()));
    post(event);
}

void CIMServiceNumberHandler::handleServiceNoPushMsg(CMessageParam &message)
{
    // The body is read only as a check that the content has the expected form; the stored item is
    // built from the message itself further down.
    CSNPushMessageBody body;
    if (!body.getFromJson(message.getContent())) {
        qCInfo(lcKxServiceNumbers) << "service-number push does not read; dropped";
        return;
    }
    auto item = std::make_unique<CMessageItem>();
    if (!item->cloneFromSNPushMessage(&message))
        return;
    // Set after the cloning, so that this value stands whatever the clone put there.
    item->m_nSubType = 2;
    CMessageHistoryManager *messages = history();
    // A push delivered twice is stored and announced once. Without a history the message is
    // dropped and not announced either.
    if (!messages || messages->checkMessageHistoryExist(item->m_strMsgID))
        return;
    // Stored while the item is still owned here, and before the event goes out, so that a listener
    // can already find the message in the history.
    messages->addMessageHistory(item.get());
    auto *event = new CIMNewMessageGotEvent();
    event->setMessageID(item->m_strMsgID.toStdString());
    // Gives the item up to the event. This has to come after the id is read, because item is null
    // once released.
    event->setMessageItem(item.release());
    post(event);
}
