// Service numbers and the portal: the user's subscriptions, their replies and the jump page.
#include "KxTestPeer.h"

#include "models/hub/CIMModels.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CZevService.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "servicenumbers/handler/SNEvents.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMHttpCommand.h"
#include "session/user/RosterEvents.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace kxpeer {

namespace {

// Drives the service-number handler and the portal service, and prints what comes back. Requests
// to the handler answer with a command number, and their results follow as events; the state and
// name commands read the models and answer directly. The jump page takes a path of its own: the
// service builds the URL, a self-owned object fetches it, and that object writes the page line
// itself instead of using an event writer. The server addresses can be changed by a command, which
// a test should send before the requests that are to use them.
CIMServiceNumberHandler *sn()
{
    return CIMBussHandlers::GetInstance()->GetSNHandler();
}

// An absent or non-numeric "sid" gives 0, which the callers pass on unchecked.
int sidOf(const QJsonObject &in)
{
    return in.value(QStringLiteral("sid")).toInt();
}

// The short form shared by the subscription list, the search results and the info event, so all
// three can be compared directly.
QJsonObject item(const CSNListItemInfo &info)
{
    return QJsonObject { { "sid", info.getSid() },
        { "title", QString::fromStdString(info.getTitle()) } };
}

QJsonArray items(const QList<CSNListItemInfo> &list)
{
    QJsonArray out;
    for (const CSNListItemInfo &info : list)
        out.append(item(info));
    return out;
}

// Opens one page and prints its answer as {"event": "page", "id", "body"} (or "error"), then
// goes; the body of the jump page names the user and the target, never the password.
class PageOpener : public ICmdResultHandler
{
public:
    // The caller gets no pointer back: the object lives on the heap until one of the two callbacks
    // deletes it. The constructor is private to keep this the only way to make one.
    static void open(const QJsonValue &id, const QString &url)
    {
        auto *opener = new PageOpener(id);
        CIMCommandHandler::GetInstance()->DoCommand(
            new CIMHttpCommand(opener, 9100, HTTP_MODE_GET, url.toStdString(), std::string()));
    }
    void OnCmdComplete(CIMBaseCommand *command) override
    {
        // The cast holds because open gives this handler to a CIMHttpCommand and to no other kind
        // of command.
        auto *http = static_cast<CIMHttpCommand *>(command);
        writeLine(QJsonObject { { "event", "page" }, { "id", m_id },
            { "body", QString::fromUtf8(http->getResponse()) } });
        // Must stay the last statement, since m_id is gone after it. The object counts on a single
        // callback for its command: a second one would reach freed memory.
        delete this;
    }
    void OnCmdError(int code, const QString &, CIMBaseCommand *) override
    {
        // Only the code is printed. The error text is left out, so nothing it may quote from the
        // request reaches the output.
        writeLine(QJsonObject { { "event", "page" }, { "id", m_id }, { "error", code } });
        delete this;
    }

private:
    explicit PageOpener(const QJsonValue &id)
        : m_id(id)
    {
    }
    // A copy of the command's id, needed because the page arrives after the input line has been
    // dealt with.
    QJsonValue m_id;
};

} // namespace

void addServiceNumberCommands(Registry &registry)
{
    // {"base": service-number base URL, "sso": the jump page, "zev": the portal services}
    registry.addCommand("sn_settings", [](const QJsonObject &in) {
        // Only the members present are set, so a test can move one server and leave the other two
        // alone.
        CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings();
        if (in.contains(QStringLiteral("base")))
            settings->setSNServerUrl(in.value(QStringLiteral("base")).toString());
        if (in.contains(QStringLiteral("sso")))
            settings->setSsoToken(in.value(QStringLiteral("sso")).toString());
        if (in.contains(QStringLiteral("zev")))
            settings->setZevServiceUrl(in.value(QStringLiteral("zev")).toString());
        return QJsonObject();
    });
    registry.addCommand("sn_state", [](const QJsonObject &) {
        const CIMSNModel *model = CIMModels::GetInstance()->getSNModel();
        // The model is the one object here that is checked for null; without it the answer is an
        // error in place of the state.
        if (!model)
            return QJsonObject { { "error", "no model" } };
        // "listGot" is the model's flag and "loaded" the handler's. They are printed apart so that
        // a test can see when the two differ.
        return QJsonObject { { "listGot", model->isSNListGot() },
            { "subscriptions", items(model->getMySubItems()) },
            { "loaded", sn()->isMySNListLoaded() } };
    });
    // The lookup works on JIDs, so the number is first turned into a service JID and the matching
    // type is passed with it.
    registry.addCommand("sn_name", [](const QJsonObject &in) {
        return QJsonObject { { "name",
            CIMModels::GetInstance()->getDisplayNameByJID(
                CIMSNModel::getServiceJID(sidOf(in)), JID_TYPE_SERVICE_NO) } };
    });
    registry.addCommand("sn_fetch_list", [](const QJsonObject &) {
        return QJsonObject { { "command", sn()->fetchMySNList() } };
    });
    registry.addCommand("sn_detail", [](const QJsonObject &in) {
        return QJsonObject { { "command", sn()->getSNDetailInfoBySID(sidOf(in)) } };
    });
    registry.addCommand("sn_search", [](const QJsonObject &in) {
        return QJsonObject { { "command",
            sn()->searchSNByKeyword(in.value(QStringLiteral("keywords")).toString()) } };
    });
    registry.addCommand("sn_subscribe", [](const QJsonObject &in) {
        // subscribeSN takes a whole list item, but just the id and the title are filled in from
        // the input; the rest keeps its defaults.
        CSNListItemInfo info;
        info.setSid(sidOf(in));
        info.setTitle(in.value(QStringLiteral("title")).toString().toStdString());
        return QJsonObject { { "command", sn()->subscribeSN(info) } };
    });
    registry.addCommand("sn_unsubscribe", [](const QJsonObject &in) {
        return QJsonObject { { "command", sn()->cancalSubSN(sidOf(in)) } };
    });
    registry.addCommand("sn_keyword", [](const QJsonObject &in) {
        return QJsonObject { { "command",
            sn()->getSNKeyWordReply(sidOf(in), in.value(QStringLiteral("keywords")).toString()) } };
    });
    // Opens the portal's jump page for the target; the URL itself is never printed.
    registry.addCommand("sn_open_jump", [](const QJsonObject &in) {
        const QString url = CIMModels::GetInstance()->getZevService()->getJumpURL(
            in.value(QStringLiteral("target")).toString());
        // An empty URL means there is no page to ask for, so no opener is made and no page line
        // will follow.
        if (url.isEmpty())
            return QJsonObject { { "opened", false } };
        // The command's own id goes along so that the later line can be matched: for "id": 7 the
        // page line also has "id": 7. "opened" says only that the request was handed over, not
        // that the page loaded.
        PageOpener::open(in.value(QStringLiteral("id")), url);
        return QJsonObject { { "opened", true } };
    });

    registry.addEvent<CIMSNInfoGotEvent>(
        IMEVENT_SN_INFO_GOT, [](CIMSNInfoGotEvent *e) { return item(e->getSNInfo()); });
    registry.addEvent<CIMSNSubEvent>(IMEVENT_SN_SUB, [](CIMSNSubEvent *sub) {
        return QJsonObject { { "sid", sub->getSid() }, { "code", sub->getErrorCode() } };
    });
    registry.addEvent<CIMSNUnSubEvent>(IMEVENT_SN_UN_SUB, [](CIMSNUnSubEvent *unsub) {
        return QJsonObject { { "sid", unsub->getSid() }, { "code", unsub->getErrorCode() } };
    });
    registry.addEvent<CIMSNSearchByKeywordEvent>(
        IMEVENT_SN_SEARCH_BY_KEYWORD, [](CIMSNSearchByKeywordEvent *e) {
            return QJsonObject { { "items", items(e->getResultItems()) } };
        });
    registry.addEvent<
        CIMSNKeywordReplyGotEvent>(IMEVENT_SN_KEYWORD_REPLY_GOT, [](CIMSNKeywordReplyGotEvent *e) {
        return QJsonObject { { "content", QString::fromStdString(e->getReply().getContent()) } };
    });
    // The icon is reported by the size of its file on disk, read when the event is printed. A file
    // that doesn't exist gives 0.
    registry.addEvent<CIMSNIconGotEvent>(IMEVENT_SN_ICON_GOT, [](CIMSNIconGotEvent *icon) {
        return QJsonObject { { "sid", icon->getSid() },
            { "size", QFile(icon->getIconPath()).size() } };
    });
    registry.addEvent<CIMRosterGroupAddedEvent>(
        IMEVENT_ROSTER_GROUP_ADDED, [](CIMRosterGroupAddedEvent *e) {
            return QJsonObject { { "group", e->getGroupId() } };
        });
    // Registered under the base event class because the error code is all that is printed.
    registry.addEvent<CIMBaseEvent>(IMEVENT_ROSTER_ROSTER_LIST_FETECHED, [](CIMBaseEvent *e) {
        return QJsonObject { { "code", e->getErrorCode() } };
    });
    // The command's type is printed in place of a command number, so a test tells failures apart
    // by kind of command.
    registry.addEvent<
        CIMAlertCmdErrorEvent>(IMEVENT_ALERT_CMD_ERROR, [](CIMAlertCmdErrorEvent *error) {
        return QJsonObject { { "type", error->getCommandType() }, { "code", error->getErrorCode() },
            { "msg", QString::fromStdString(error->getErrorMsg()) } };
    });
}

} // namespace kxpeer
