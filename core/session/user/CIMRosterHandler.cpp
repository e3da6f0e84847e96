/*
 * Sends the roster's fetches and changes as HTTP requests and folds the replies back into the
 * roster model. A request method reads the session values, builds an encoded query or form and
 * hands a command to the dispatcher; OnCmdComplete later picks the reply handler by command type.
 * The change handlers learn which contact or group was meant from the posted form kept in the
 * command, and from its user parameter where the form lacks a value. They alter the model when the
 * service reports success, and post the event for the request last, so its listeners find the
 * model up to date.
 */
#include "session/user/CIMRosterHandler.h"

#include "models/CIMJid.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CSystemSettings.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMHttpCommand.h"
#include "session/user/IUserHandlerContext.h"
#include "session/user/RosterEvents.h"
#include "session/user/UserLog.h"
#include "session/user/UserRequests.h"
#include "store/CUserAccount.h"

namespace {

// What every request is built from, read afresh each time.
struct RosterValues
{
    // Borrowed from the installed context; nothing here deletes it. It stays null when no context
    // is installed.
    IUserHandlerContext *context = nullptr;
    QString base;
    QString appKey;
    QString userId;
    // The access token that CIMUserHandler stores after an app-management login.
    QString token;
};

// Returns false, with v only partly filled, when the context, the settings or the account is
// missing; the request methods then return 0 and send nothing. Empty texts are not checked, so a
// true result does not promise that a token is present.
bool rosterValues(RosterValues &v)
{
    v.context = IUserHandlerContext::installed();
    CSystemSettings *settings = v.context ? v.context->userSystemSettings() : nullptr;
    CUserAccount *account = v.context ? v.context->userAccount() : nullptr;
    if (!settings || !account) {
        qCWarning(lcKxUser, "CIMRosterHandler: no installation or account; not sent");
        return false;
    }
    v.base = v.context->userServerURL();
    v.appKey = settings->getAppKey();
    v.userId = account->getUserId();
    v.token = settings->getMapAccessToken();
    return true;
}

// The result is null while no context is installed, so each caller tests it. The event is posted
// even when there is no model to change.
CIMRosterModel *rosterModel()
{
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    return ctx ? ctx->userRosterModel() : nullptr;
}

// The change handlers start with code 2, so an unreadable reply can be posted as it stands, and
// they overwrite the code once the body has parsed. Once posted, an event is not touched again.
template <class Event> Event *newEvent(int code)
{
    auto *event = new Event();
    event->setErrorCode(code);
    return event;
}

void postEvent(CIMEvent *event)
{
    CIMEventBus::GetInstance()->postEvent(event);
}

// The reply of a change request: parsed (else error 2), then "code" 1 or the failure code.
struct ChangeReply
{
    bool parsed = false;
    bool success = false;
    // The starting value is what a caller sees when the body does not parse, so readChange can
    // return early without setting anything.
    int code = 2;
    Json::Value object;
};

// Translates the service's result into an event code. A body with "code" 1 gives parsed true,
// success true and code 0; any other readable body gives success false and the code from
// failureCode; an unreadable one leaves parsed false and code 2.
ChangeReply readChange(const QByteArray &body)
{
    ChangeReply r;
    Json::Value root;
    if (!kxuser::parseReply(body, root))
        return r;
    r.parsed = true;
    // The object is kept for handleAddGroupResponse, which needs the new group's id out of it.
    r.object = kxuser::replyObject(root);
    r.success = kxuser::isSuccess(r.object);
    r.code = r.success ? 0 : kxuser::failureCode(r.object);
    return r;
}

// The contact a request named, by its id and app-key parts.
QString contactOf(const QMap<QString, QString> &form)
{
    // This reverses the split made in contactRequest. The merged text has to equal the ids
    // addGroupToModel stores, or looking up and deleting by id would miss the contact.
    return CIMJid::mergeUserId(form.value(QStringLiteral("fUid")),
                               form.value(QStringLiteral("fAppKey")));
}

} // namespace

CIMRosterHandler::CIMRosterHandler() = default;
CIMRosterHandler::~CIMRosterHandler() = default;

// Nothing is escaped here, so the caller must pass a complete URL with its query already encoded.
// Passing this makes the handler the receiver of the result.
int CIMRosterHandler::get(int type, const QString &url)
{
    return CIMCommandHandler::GetInstance()->DoCommand(new CIMHttpCommand(
        this, type, HTTP_MODE_GET, url.toUtf8().toStdString(), std::string()));
}

// The body must already be form-encoded. The path is joined to the base address without a
// separator and so has to begin with a slash.
int CIMRosterHandler::post(int type, const char *path, const std::string &body,
                           const QString &userParam)
{
    RosterValues v;
    if (!rosterValues(v))
        return 0;
    auto *command = new CIMHttpCommand(this, type, HTTP_MODE_POST,
                                       (v.base + QLatin1String(path)).toUtf8().toStdString(), body);
    // The user parameter stays with the command and is not part of the posted body. It must be set
    // before DoCommand takes the command over.
    command->setUserParam(userParam);
    return CIMCommandHandler::GetInstance()->DoCommand(command);
}

int CIMRosterHandler::fetchGroupList()
{
    // The reply handler adds groups but removes none, so the old ones have to go first. This
    // happens before the session check: the model is empty even if the request is then not sent.
    if (CIMRosterModel *model = rosterModel())
        model->clear();
    RosterValues v;
    if (!rosterValues(v))
        return 0;
    return get(ROSTER_CMD_FETCH_GROUP_LIST,
               v.base + QStringLiteral("/apiv2/contacts/listContactsGroupByUid?")
                   + kxuser::CFormText()
                         .add(QStringLiteral("appKey"), v.appKey)
                         .add(QStringLiteral("uid"), v.userId)
                         .add(QStringLiteral("accessToken"), v.token)
                         .text());
}

// Fetches one group with its contacts. Unlike fetchGroupList it leaves the model as it is until
// the reply comes.
int CIMRosterHandler::fetchRosterList(int groupId)
{
    RosterValues v;
    if (!rosterValues(v))
        return 0;
    kxuser::CFormText query;
    query.add(QStringLiteral("appKey"), v.appKey);
    // The default group is looked up through the user, so its real id need not be known. Any other
    // value goes out as gId without a uid: 5 asks getContactsGroupById for gId=5.
    if (groupId == 0) {
        query.add(QStringLiteral("uid"), v.userId).add(QStringLiteral("accessToken"), v.token);
        return get(ROSTER_CMD_FETCH_DEFAULT_GROUP,
                   v.base + QStringLiteral("/apiv2/contacts/getDefaultContactsGroupById?")
                       + query.text());
    }
    query.add(QStringLiteral("gId"), groupId).add(QStringLiteral("accessToken"), v.token);
    return get(ROSTER_CMD_FETCH_GROUP,
               v.base + QStringLiteral("/apiv2/contacts/getContactsGroupById?") + query.text());
}

// Builds the form shared by adding, moving, removing and blacking a contact. A negative groupId
// means the request concerns no group and leaves gId out; 0 still counts as a group and is sent.
int CIMRosterHandler::contactRequest(int type, const char *path, const QString &userId,
                                     int groupId, const QString &userParam)
{
    RosterValues v;
    if (!rosterValues(v))
        return 0;
    QString idPart, appKeyPart;
    CIMJid::splitUserId(userId, idPart, appKeyPart);
    // An id without an app-key part belongs to the user's own app. The key is filled in before
    // sending because contactOf later rebuilds the full id from the form alone.
    if (appKeyPart.isEmpty())
        appKeyPart = v.appKey;
    kxuser::CFormText body;
    body.add(QStringLiteral("appKey"), v.appKey).add(QStringLiteral("uid"), v.userId);
    if (groupId >= 0) {
        body.add(QStringLiteral("fUid"), idPart)
            .add(QStringLiteral("fAppKey"), appKeyPart)
            .add(QStringLiteral("gId"), groupId);
    } else {
        // The two fields stand in the other order here than in the branch above. The reply
        // handlers do not depend on it, since readForm gives them a map looked up by name.
        body.add(QStringLiteral("fAppKey"), appKeyPart).add(QStringLiteral("fUid"), idPart);
    }
    body.add(QStringLiteral("accessToken"), v.token);
    return post(type, path, body.utf8(), userParam);
}

int CIMRosterHandler::addRoster(const QString &userId, int groupId)
{
    return contactRequest(ROSTER_CMD_ADD_ROSTER, "/apiv2/contacts/add", userId, groupId, QString());
}

int CIMRosterHandler::moveRoster(const QString &userId, int newGroupId, int oldGroupId)
{
    // A move posts to the same address as an add; the command type is what tells the replies
    // apart. The form has no place for the old group, so it travels as the user parameter: moving
    // from group 3 to 7 posts gId=7 and keeps "3" for the event.
    return contactRequest(ROSTER_CMD_MOVE_ROSTER, "/apiv2/contacts/add", userId, newGroupId,
                          QString::number(oldGroupId));
}

int CIMRosterHandler::removeRoster(const QString &userId)
{
    // With -1 the form carries no gId, so the reply handler takes the group from the model
    // instead.
    return contactRequest(ROSTER_CMD_REMOVE_ROSTER, "/apiv2/contacts/remove", userId, -1, QString());
}

int CIMRosterHandler::blackRoster(const QString &userId, int)
{
    return contactRequest(ROSTER_CMD_BLACK_ROSTER, "/apiv2/contacts/black", userId, -1, QString());
}

// The edit flag is not sent to the service. It is kept as "1" or "0" in the user parameter, which
// handleAddGroupResponse turns back into a bool.
int CIMRosterHandler::addGroup(const QString &, const QString &groupName, bool edit)
{
    RosterValues v;
    if (!rosterValues(v))
        return 0;
    // No group id is sent, as the service assigns it and returns it in "data".
    const std::string body = kxuser::CFormText()
                                 .add(QStringLiteral("appKey"), v.appKey)
                                 .add(QStringLiteral("uid"), v.userId)
                                 .add(QStringLiteral("groupName"), groupName)
                                 .add(QStringLiteral("accessToken"), v.token)
                                 .utf8();
    return post(ROSTER_CMD_ADD_GROUP, "/apiv2/contacts/addGroup", body,
                edit ? QStringLiteral("1") : QStringLiteral("0"));
}

int CIMRosterHandler::removeGroup(int groupId)
{
    RosterValues v;
    if (!rosterValues(v))
        return 0;
    // The gId in this form is also what handleRemoveGroupResponse reads to find the group to take
    // out of the model.
    const std::string body = kxuser::CFormText()
                                 .add(QStringLiteral("appKey"), v.appKey)
                                 .add(QStringLiteral("gId"), groupId)
                                 .add(QStringLiteral("accessToken"), v.token)
                                 .utf8();
    return post(ROSTER_CMD_REMOVE_GROUP, "/apiv2/contacts/removeGroup", body, QString());
}

int CIMRosterHandler::renameGroup(int groupId, const QString &newName, const QString &extra)
{
    RosterValues v;
    if (!rosterValues(v))
        return 0;
    // The name is encoded like every value, so it reaches the server and the model as typed.
    const std::string body = kxuser::CFormText()
                                 .add(QStringLiteral("appKey"), v.appKey)
                                 .add(QStringLiteral("gId"), groupId)
                                 .add(QStringLiteral("newGroupName"), newName)
                                 .add(QStringLiteral("accessToken"), v.token)
                                 .utf8();
    return post(ROSTER_CMD_RENAME_GROUP, "/apiv2/contacts/renameGroup", body, extra);
}

void CIMRosterHandler::OnCmdComplete(CIMBaseCommand *command)
{
    // The requests of this handler are all HTTP commands. A null pointer or a command of another
    // class fails the cast and is ignored.
    auto *http = dynamic_cast<CIMHttpCommand *>(command);
    if (!http)
        return;
    const QByteArray &body = http->getResponse();
    // The form as it was posted is the record of what was asked for. The two kinds of fetch go
    // through get, which passes an empty body, so their handlers do not take it.
    const std::string form = http->getPostData();
    switch (http->getCommandType()) {
    case ROSTER_CMD_FETCH_GROUP_LIST:
        handleGrouplistResponse(body);
        break;
    // Both answers carry a single group record under "data", so one handler serves them.
    case ROSTER_CMD_FETCH_DEFAULT_GROUP:
    case ROSTER_CMD_FETCH_GROUP:
        handleRosterlistResponse(body);
        break;
    case ROSTER_CMD_ADD_ROSTER:
        handleAddRosterResponse(body, form);
        break;
    case ROSTER_CMD_MOVE_ROSTER:
        handleMoveRosterResponse(body, form, http->getUserParam());
        break;
    case ROSTER_CMD_REMOVE_ROSTER:
        handleRemoveRosterResponse(body, form);
        break;
    case ROSTER_CMD_BLACK_ROSTER:
        handleBlackRosterResponse(body, form);
        break;
    case ROSTER_CMD_ADD_GROUP:
        handleAddGroupResponse(body, form, http->getUserParam());
        break;
    case ROSTER_CMD_REMOVE_GROUP:
        handleRemoveGroupResponse(body, form);
        break;
    case ROSTER_CMD_RENAME_GROUP:
        handleRenameGroupResponse(body, form);
        break;
    default:
        break;
    }
}

void CIMRosterHandler::OnCmdError(int code, const QString &, CIMBaseCommand *command)
{
    // A failed transfer has no reply to read, so the reply handlers are bypassed and the error
    // goes out through the helper shared with the user handler.
    kxuser::postCommandError(command, code, true);
}

void CIMRosterHandler::handleGrouplistResponse(const QByteArray &body)
{
    // fetchGroupList emptied the model, so this group has to be put back. Doing it before the
    // parse keeps it present even when the body is unreadable.
    if (CIMRosterModel *model = rosterModel())
        model->addMyDeviceGroup();
    Json::Value root;
    if (!kxuser::parseReply(body, root)) {
        postEvent(newEvent<CIMRosterGroupListFetechedEvent>(2));
        return;
    }
    // Taken as a copy, so the list does not depend on the lifetime of what replyObject returns.
    const Json::Value list = kxuser::replyObject(root)["data"];
    // The array test guards both size and the indexing. If "data" is absent or of another type, no
    // group is added and the event still carries 0.
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i)
        addGroupToModel(list[i]);
    postEvent(newEvent<CIMRosterGroupListFetechedEvent>(0));
}

void CIMRosterHandler::handleRosterlistResponse(const QByteArray &body)
{
    Json::Value root;
    if (!kxuser::parseReply(body, root)) {
        postEvent(newEvent<CIMRosterRosterListFetechedEvent>(2));
        return;
    }
    // Here "data" is one record, not an array. addGroupToModel ignores it if it is not an object.
    addGroupToModel(kxuser::replyObject(root)["data"]);
    postEvent(newEvent<CIMRosterRosterListFetechedEvent>(0));
}

// Adds one group and its contacts from a service record; both fetch handlers use it. It does
// nothing without a model or context, or when the record is not an object.
void CIMRosterHandler::addGroupToModel(const Json::Value &record)
{
    CIMRosterModel *model = rosterModel();
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    if (!model || !ctx || !record.isObject())
        return;
    const int id = kxuser::intMember(record, "id");
    QString name = kxuser::textMember(record, "name");
    const int type = kxuser::intMember(record, "type");
    CSystemSettings *settings = ctx->userSystemSettings();
    // The default group shows the resource text in place of the service's name when the language
    // setting is not 0. Language 0 and all other group types keep the name from the record.
    if (type == ROSTER_GROUP_DEFAULT && settings && settings->getLanguage() != 0)
        name = ctx->userResString(QStringLiteral("IDS_CONTACTS_MYFRIEND"));
    CIMRosterGroup *group = model->addGroup(id, name, static_cast<ROSTER_GROUP_TYPE>(type));
    if (!group)
        return;
    CUserAccount *account = ctx->userAccount();
    const QString me = account ? account->getUserId() : QString();
    // On a const value a missing member reads as null, so a record without this list gives a group
    // with no contacts.
    const Json::Value &contacts = record["contactsesList"];
    for (Json::ArrayIndex i = 0; contacts.isArray() && i < contacts.size(); ++i) {
        // In these records the contact's key is called "appKey", while the request forms name it
        // "fAppKey". Both are merged in the same way, so the ids compare equal.
        const QString contact = CIMJid::mergeUserId(kxuser::textMember(contacts[i], "fUid"),
                                                    kxuser::textMember(contacts[i], "appKey"));
        if (contact != me) // the user is never his own contact
            group->addItem(contact);
    }
}

void CIMRosterHandler::addRosterToModel(int groupId, const QString &userId)
{
    CIMRosterModel *model = rosterModel();
    if (!model)
        return;
    // The group is looked up before anything is deleted, so a contact keeps its old place when the
    // model does not hold the target group.
    CIMRosterGroup *group = model->findGroup(groupId);
    if (!group)
        return;
    // Deletion goes by id alone, so it has to come before the insertion; the other way round it
    // could take the new entry. It also keeps a contact that is added again from appearing twice.
    model->deleteItemByUID(userId);
    group->addItem(userId);
}

// Added (302) and moved (303) contacts: the contact goes into the requested group.
template <class Event>
void CIMRosterHandler::contactPlaced(Event *event, const QByteArray &body, const std::string &form)
{
    // The event comes in with code 2 and, for a move, the old group already set. If the body does
    // not parse it is posted like that, without a group or contact.
    const ChangeReply reply = readChange(body);
    if (reply.parsed) {
        const QMap<QString, QString> values = kxuser::readForm(form);
        const int groupId = values.value(QStringLiteral("gId")).toInt();
        if (reply.success)
            addRosterToModel(groupId, contactOf(values));
        // The group and contact are filled in for refused requests too, so a listener can tell
        // which one failed. For an add to group 7 answered with "code" 1, the event holds code 0
        // and group 7.
        event->setErrorCode(reply.code);
        event->setGroupId(groupId);
        event->setRosterId(contactOf(values));
    }
    postEvent(event);
}

void CIMRosterHandler::handleAddRosterResponse(const QByteArray &body, const std::string &form)
{
    contactPlaced(newEvent<CIMRosterRosterAddedEvent>(2), body, form);
}

void CIMRosterHandler::handleMoveRosterResponse(const QByteArray &body, const std::string &form,
                                                const QString &userParam)
{
    auto *event = newEvent<CIMRosterRosterMovedEvent>(2);
    // This has to be set first, because contactPlaced posts the event before it returns.
    event->setOldGroupId(userParam.toInt());
    contactPlaced(event, body, form);
}

void CIMRosterHandler::handleRemoveRosterResponse(const QByteArray &body, const std::string &form)
{
    auto *event = newEvent<CIMRosterRosterRemovedEvent>(2);
    const ChangeReply reply = readChange(body);
    if (reply.parsed) {
        const QString contact = contactOf(kxuser::readForm(form));
        // Remains 0 in the event if the service refused, there is no model, or the contact is not
        // in it.
        int groupId = 0;
        CIMRosterModel *model = rosterModel();
        if (reply.success && model) {
            // The group is read before the deletion, since the item must not be used afterwards.
            if (const CIMRosterItem *item = model->findItemByUID(contact))
                groupId = item->getGroupId();
            model->deleteItemByUID(contact);
        }
        event->setErrorCode(reply.code);
        event->setRosterId(contact);
        event->setGroupId(groupId);
    }
    postEvent(event);
}

void CIMRosterHandler::handleBlackRosterResponse(const QByteArray &body, const std::string &form)
{
    auto *event = newEvent<CIMRosterRosterBlackedEvent>(2);
    const ChangeReply reply = readChange(body);
    if (reply.parsed) {
        const QString contact = contactOf(kxuser::readForm(form));
        CIMRosterModel *model = rosterModel();
        // A blacked contact leaves the model just as a removed one does, but this event does not
        // report the group it was in.
        if (reply.success && model)
            model->deleteItemByUID(contact);
        event->setErrorCode(reply.code);
        event->setRosterId(contact);
    }
    postEvent(event);
}

void CIMRosterHandler::handleAddGroupResponse(const QByteArray &body, const std::string &form,
                                              const QString &userParam)
{
    auto *event = newEvent<CIMRosterGroupAddedEvent>(2);
    // Set before the reply is read, so the event carries the flag even when the body does not
    // parse. An empty parameter and "0" both give false.
    event->setEdit(!userParam.isEmpty() && userParam.toInt() != 0);
    const ChangeReply reply = readChange(body);
    if (reply.parsed) {
        const QString name = kxuser::readForm(form).value(QStringLiteral("groupName"));
        int groupId = 0;
        if (reply.success) {
            // The new id comes from the service, the name from the form. After a refusal the id
            // stays 0 and the name is still reported.
            groupId = kxuser::intMember(reply.object, "data");
            if (CIMRosterModel *model = rosterModel())
                model->addGroup(groupId, name, ROSTER_GROUP_CUSTOM);
        }
        event->setErrorCode(reply.code);
        event->setGroupId(groupId);
        event->setGroupName(name);
    }
    postEvent(event);
}

void CIMRosterHandler::handleRemoveGroupResponse(const QByteArray &body, const std::string &form)
{
    auto *event = newEvent<CIMRosterGroupRemovedEvent>(2);
    const ChangeReply reply = readChange(body);
    if (reply.parsed) {
        const int groupId = kxuser::readForm(form).value(QStringLiteral("gId")).toInt();
        CIMRosterModel *model = rosterModel();
        if (reply.success && model) {
            CIMRosterGroup *removed = model->findGroup(groupId);
            CIMRosterGroup *fallback = model->findGroup(model->getDefaultGroupId());
            // The contacts are moved only if both groups exist and differ. If they were the same
            // group, the loop would add to the very list it is walking.
            if (removed && fallback && removed != fallback) {
                // The contacts of a deleted group go to the default group.
                for (CIMRosterItem *item : *removed->getAllItems()) {
                    // The item itself is handed to the default group, and its group id is changed
                    // first so that it agrees with the list it enters.
                    item->setGroupId(fallback->getGroupId());
                    fallback->addItem(item);
                    // Each moved contact is announced by its own added event, marked as a move,
                    // with code 0. These are posted before the event for the removed group.
                    auto *moved = newEvent<CIMRosterRosterAddedEvent>(0);
                    moved->setGroupId(fallback->getGroupId());
                    moved->setRosterId(item->getUID());
                    moved->setMove(true);
                    postEvent(moved);
                }
                // The loop walks this list, so it can be emptied only now. It has to happen before
                // removeGroup, so that the group being dropped no longer lists the contacts just
                // handed over.
                removed->clearItems(false);
            }
            model->removeGroup(groupId);
        }
        event->setErrorCode(reply.code);
        event->setGroupId(groupId);
    }
    postEvent(event);
}

void CIMRosterHandler::handleRenameGroupResponse(const QByteArray &body, const std::string &form)
{
    auto *event = newEvent<CIMRosterGroupRenamedEvent>(2);
    const ChangeReply reply = readChange(body);
    if (reply.parsed) {
        const QMap<QString, QString> values = kxuser::readForm(form);
        const int groupId = values.value(QStringLiteral("gId")).toInt();
        // The reply is not asked for the name: the model and the event both take the one that was
        // posted, decoded by readForm.
        const QString name = values.value(QStringLiteral("newGroupName"));
        if (reply.success) {
            if (CIMRosterModel *model = rosterModel())
                model->changeGroupName(groupId, name);
        }
        event->setErrorCode(reply.code);
        event->setGroupId(groupId);
        event->setGroupName(name);
    }
    postEvent(event);
}
