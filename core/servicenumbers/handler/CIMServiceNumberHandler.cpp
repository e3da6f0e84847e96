/*
 * Turns service-number requests into HTTP commands: a method builds its query, requestUrl joins it
 * to the server base, and send passes the command to the shared command handler. The type given to
 * a command decides which reader OnCmdComplete picks for the reply, so type and operation must
 * stay matched. Detail requests depend on state shared with the reply side: they wait in
 * m_pendingDetailSids until m_bMySNListLoaded is set, and m_requestedDetailSids then blocks
 * repeats. A small event watcher clears the model's list flag at disconnect.
 */
#include "servicenumbers/handler/CIMServiceNumberHandler.h"

#include "runtime/CIMEventHandler.h"
#include "runtime/CSystemSettings.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/IServiceNumberHost.h"
#include "servicenumbers/handler/SNCommands.h"
#include "session/command/CIMCommandHandler.h"
#include "session/messages/CMessageParam.h"
#include "session/messages/CMessageShare.h"
#include "session/messages/MessageTypes.h"
#include "session/user/UserRequests.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/CUserAccount.h"

#include <memory>

using kxuser::CFormText;

namespace {

// Whatever ended the session (a loss, a kick, a logout), the list is asked for again after the
// next login.
class DisconnectWatch : public CIMEventHandler
{
public:
    DisconnectWatch() { subscribeEvent(IMEVENT_DISCONNECT); }
    void HandleEvent(CIMEvent *event) override
    {
        if (!event || event->GetEventType() != IMEVENT_DISCONNECT)
            return;
        // The model is looked up at each event instead of being kept, because the host may be gone
        // or may not have built its model yet; then there is no flag to clear.
        if (CIMSNModel *model = IServiceNumberHost::model())
            model->setSNListGot(false);
    }
};

} // namespace

CIMServiceNumberHandler::CIMServiceNumberHandler()
    : m_pDisconnectWatch(std::make_unique<DisconnectWatch>())
{
}

// Defined here and not in the header, where CIMEventHandler is only declared: the unique_ptr
// member needs the complete type to delete the watch.
CIMServiceNumberHandler::~CIMServiceNumberHandler() = default;

QString CIMServiceNumberHandler::getServerBaseUrl() const
{
    const CSystemSettings *settings = CIMCommandHandler::systemSettings();
    return settings ? settings->getSNServerUrl() : QString();
}

QString CIMServiceNumberHandler::getLanguage() const
{
    // Only language 1 gives "en_US"; any other value, and missing settings, give "cn_ZH".
    const CSystemSettings *settings = CIMCommandHandler::systemSettings();
    return settings && settings->getLanguage() == 1 ? QStringLiteral("en_US")
                                                    : QStringLiteral("cn_ZH");
}

namespace {
QString accessToken()
{
    const CSystemSettings *settings = CIMCommandHandler::systemSettings();
    return settings ? settings->getMapAccessToken() : QString();
}

// The query shared by the operations that need nothing beyond the sid.
QString sidQuery(int sid)
{
    return CFormText()
        .add("appKey", CIMCommandHandler::appKey())
        .add("accessToken", accessToken())
        .add("sid", sid)
        .text();
}
} // namespace

std::string CIMServiceNumberHandler::requestUrl(const char *operation, const QString &query) const
{
    // The query is appended as it stands, so its values must already be encoded, which CFormText
    // does. For sid 5 the menu request ends in
    // "/api/wq/get_menus_for_sno?appKey=...&accessToken=...&sid=5". Without settings the base is
    // empty and the URL starts at "/api/wq/".
    return (getServerBaseUrl() + QStringLiteral("/api/wq/") + QLatin1String(operation)
        + QLatin1Char('?') + query)
        .toUtf8()
        .toStdString();
}

int CIMServiceNumberHandler::send(CIMHttpCommand *command)
{
    return CIMCommandHandler::GetInstance()->DoCommand(command);
}

int CIMServiceNumberHandler::sendPlain(int type, const char *operation, const QString &query)
{
    // A plain command carries no sid, so this suits only operations whose reply handler does not
    // need to know which service number was asked about.
    return send(
        new CIMHttpCommand(this, type, HTTP_MODE_GET, requestUrl(operation, query), std::string()));
}

int CIMServiceNumberHandler::sendForSid(
    int sid, int type, const char *operation, const QString &query)
{
    // The sid travels in the command, because handlers such as those for details and keyword
    // replies take it from there and not from the reply.
    return send(new CSNBaseCommand(this, sid, type, requestUrl(operation, query)));
}

int CIMServiceNumberHandler::fetchSNList(int page)
{
    // Callers count pages from 0 and the server is sent page + 1, so page 0 goes out as pageNum 1.
    // The other paged requests here send their page unchanged.
    return sendPlain(CMD_FETCH_SN_LIST, "get_all_sno_list",
        CFormText()
            .add("appKey", CIMCommandHandler::appKey())
            .add("pageNum", page + 1)
            .add("accessToken", accessToken())
            .add("locale", getLanguage())
            .text());
}

int CIMServiceNumberHandler::fetchMySNList()
{
    // Cleared before sending, so that detail requests made while the list is under way wait for
    // it; the list may already hold what they ask for.
    m_bMySNListLoaded = false;
    return sendPlain(CMD_FETCH_MY_SN_LIST, "get_user_subed_list",
        CFormText()
            .add("appKey", CIMCommandHandler::appKey())
            .add("accessToken", accessToken())
            .add("locale", getLanguage())
            .text());
}

int CIMServiceNumberHandler::getSNDetailInfoBySID(int sid)
{
    // While the list is not loaded the sid is only noted, once however often it is asked for.
    // handlefetchMySNListResponse goes through the waiting sids when the list reply arrives.
    if (!m_bMySNListLoaded) {
        if (!m_pendingDetailSids.contains(sid))
            m_pendingDetailSids.append(sid);
        return 0;
    }
    // A request for this sid is still under way. forgetDetailRequest takes the sid out again on
    // reply or failure, and only then can it be sent anew.
    if (m_requestedDetailSids.contains(sid))
        return 0;
    m_requestedDetailSids.append(sid);
    return sendForSid(sid, CMD_GET_SN_DETAIL, "get_sno_detail_by_sid",
        CFormText()
            .add("appKey", CIMCommandHandler::appKey())
            .add("accessToken", accessToken())
            .add("sid", sid)
            .add("locale", getLanguage())
            .text());
}

int CIMServiceNumberHandler::subscribeSN(CSNListItemInfo &item)
{
    // The command carries the whole item, not just its sid, so that the reply handler can add it
    // to the model and the contact group without another request.
    return send(new CSNSubCommand(this, item, requestUrl("sub_sno", sidQuery(item.getSid()))));
}

int CIMServiceNumberHandler::getCustomerMenu(int sid)
{
    return sendForSid(sid, CMD_GET_CUSTOMER_MENU, "get_menus_for_sno", sidQuery(sid));
}

int CIMServiceNumberHandler::getUnreadedMessages(int sid)
{
    return sendForSid(
        sid, CMD_GET_UNREAD_MESSAGES, "get_unread_pushed_need_confirm", sidQuery(sid));
}

int CIMServiceNumberHandler::sendMessageConfirm(int sid)
{
    return sendForSid(sid, CMD_MESSAGE_CONFIRM, "confirm_has_received", sidQuery(sid));
}

int CIMServiceNumberHandler::viewArticleDetail(int sid, int pid, const QString &articleId)
{
    return sendForSid(sid, CMD_VIEW_ARTICLE_DETAIL, "view_article_detail",
        CFormText()
            .add("appKey", CIMCommandHandler::appKey())
            .add("accessToken", accessToken())
            .add("sid", sid)
            .add("pid", pid)
            .add("articelId", articleId)
            .text());
}

int CIMServiceNumberHandler::cancalSubSN(int sid)
{
    return send(new CSNUnSubCommand(this, sid, requestUrl("cancel_sub", sidQuery(sid))));
}

int CIMServiceNumberHandler::searchSNByKeyword(const QString &keywords)
{
    return sendPlain(CMD_SEARCH_BY_KEYWORD, "search_sno_by_keywords",
        CFormText()
            .add("appKey", CIMCommandHandler::appKey())
            .add("accessToken", accessToken())
            .add("keywords", keywords)
            .add("locale", getLanguage())
            .text());
}

int CIMServiceNumberHandler::getSNHistoryPushInfo(int sid, int page, const QString &category)
{
    // The page is sent as given, with no shift as in fetchSNList.
    return sendForSid(sid, CMD_HISTORY_PUSH_INFO, "get_sno_pushed_history_by_page",
        CFormText()
            .add("appKey", CIMCommandHandler::appKey())
            .add("accessToken", accessToken())
            .add("sid", sid)
            .add("category", category)
            .add("pageNum", page)
            .text());
}

int CIMServiceNumberHandler::getSNSysReply(int sid, int replyType)
{
    return sendForSid(sid, CMD_SYS_REPLY, "get_welcome_or_sys_reply",
        CFormText()
            .add("accessToken", accessToken())
            .add("sid", sid)
            .add("replyType", replyType)
            .text());
}

int CIMServiceNumberHandler::getSNKeyWordReply(int sid, const QString &keywords)
{
    return sendForSid(sid, CMD_KEYWORD_REPLY, "get_keywords_reply",
        CFormText()
            .add("accessToken", accessToken())
            .add("sid", sid)
            .add("keywords", keywords)
            .text());
}

int CIMServiceNumberHandler::getImageTextMessage(const QString &articleId)
{
    return sendPlain(CMD_IMAGE_TEXT, "get_imgtext",
        CFormText().add("accessToken", accessToken()).add("id", articleId).text());
}

int CIMServiceNumberHandler::getUnSubSNList(int page)
{
    return sendPlain(CMD_UNSUBSCRIBED_LIST, "get_un_sub_sno_list",
        CFormText()
            .add("appKey", CIMCommandHandler::appKey())
            .add("accessToken", accessToken())
            .add("pageNum", page)
            .add("locale", getLanguage())
            .text());
}

int CIMServiceNumberHandler::downloadSNTitleIcon(int sid, const QString &iconUrl)
{
    // The icon address is used as it is, not passed through requestUrl, so it gets no token or
    // query. The target file comes from the model; without a model no path is set here.
    auto *command = new CSNGetIconCommand(this, sid, iconUrl.toUtf8().toStdString());
    if (const CIMSNModel *model = IServiceNumberHost::model())
        command->setFilePath(model->iconPathFor(sid, iconUrl));
    return send(command);
}

// Walks the recent conversations and asks for each service number that is neither subscribed nor
// cached. It goes through getSNDetailInfoBySID, so calling it before the list is loaded only
// queues the sids.
void CIMServiceNumberHandler::refreshRecentSerialNo()
{
    CUserAccount *account = CIMCommandHandler::userAccount();
    const CIMSNModel *model = IServiceNumberHost::model();
    if (!account || !model)
        return;
    const QList<CRecentSessionItem *> sessions
        = account->getRecentSessionManager()->getAllRecentSessions();
    for (CRecentSessionItem *session : sessions) {
        // The list hands over its items, so each is owned from the start of its turn; it is then
        // freed on the skipping path as well.
        const std::unique_ptr<CRecentSessionItem> owned(session);
        if (!CIMSNModel::isServiceJID(session->m_strJID))
            continue;
        const int sid = CIMSNModel::getSidFromJID(session->m_strJID);
        CSNListItemInfo known;
        // A JID that yields no positive sid is passed over. The item filled by findMySubItem is
        // not used; only whether it was found matters.
        if (sid > 0 && !model->findMySubItem(sid, known) && !model->hasCashed(sid))
            getSNDetailInfoBySID(sid);
    }
}

bool CIMServiceNumberHandler::genUrlShareMsgParam(
    CMessageParam &message, CMessageShare share, const QString &msgId)
{
    // Without an account the sender's id and name are left empty, and the message is still built;
    // the result is true in either case.
    const CUserAccount *account = CIMCommandHandler::userAccount();
    message.setFrom(account ? account->getUserId().toStdString() : std::string());
    message.setFromNick(account ? account->getUserName().toUtf8().toStdString() : std::string());
    message.setMsgID(msgId.toStdString());
    message.setScene(msgscene::P2P);
    message.setType(MESSAGE_TYPE_CHAT);
    message.setSubType(CHAT_SUBTYPE_SHARE);
    Json::Value card(Json::objectValue);
    share.toJson(card);
    message.setContent(card);
    return true;
}
