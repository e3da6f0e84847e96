#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"

#include <QList>
#include <QString>

#include <json/json.h>

#include <cstdint>
#include <memory>

class CIMEventHandler;
class CIMHttpCommand;
class CIMSNModel;
class CMessageParam;
class CMessageShare;
class CSNListItemInfo;

// The core's handler of the service-number web service: each request becomes an HTTP command
// to "<SNBaseUrl>/api/wq/<operation>?<query>" (values percent-encoded as UTF-8, RFC 3986) and
// returns the command id; the replies update the service-number model, the contact group -2
// and the history, and post the events 1202-1215. Detail requests wait for the subscription
// list and go out once per sid at a time. The list counts as fetched until the session ends:
// at every disconnect (event 51) the model's flag is cleared, so the next login asks again.
// GUI thread only.
class KXCORE2_EXPORT CIMServiceNumberHandler : public ICmdResultHandler
{
public:
    enum COMMAND_TYPE {
        CMD_FETCH_SN_LIST = 1500,
        CMD_FETCH_MY_SN_LIST = 1501,
        CMD_GET_SN_DETAIL = 1502,
        CMD_SUBSCRIBE = 1503,
        CMD_GET_CUSTOMER_MENU = 1504,
        CMD_GET_UNREAD_MESSAGES = 1505,
        CMD_MESSAGE_CONFIRM = 1506,
        CMD_VIEW_ARTICLE_DETAIL = 1507,
        CMD_CANCEL_SUBSCRIPTION = 1508,
        CMD_SEARCH_BY_KEYWORD = 1509,
        CMD_HISTORY_PUSH_INFO = 1510,
        CMD_SYS_REPLY = 1511,
        CMD_KEYWORD_REPLY = 1512,
        CMD_IMAGE_TEXT = 1513,
        CMD_UNSUBSCRIBED_LIST = 1514,
        CMD_DOWNLOAD_ICON = 1515,
    };

    CIMServiceNumberHandler();
    ~CIMServiceNumberHandler() override;

    void OnCmdComplete(CIMBaseCommand *command) override;
    // A failed or timed-out request posts nothing; a detail request may be asked again.
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

    int fetchSNList(int page);
    int fetchMySNList();
    // 0 without a request while the list is not loaded (the sid waits) or the sid is asked for.
    int getSNDetailInfoBySID(int sid);
    int subscribeSN(CSNListItemInfo &item);
    int getCustomerMenu(int sid);
    int getUnreadedMessages(int sid);
    int sendMessageConfirm(int sid);
    int viewArticleDetail(int sid, int pid, const QString &articleId);
    int cancalSubSN(int sid);
    int searchSNByKeyword(const QString &keywords);
    int getSNHistoryPushInfo(int sid, int page, const QString &category);
    int getSNSysReply(int sid, int replyType);
    int getSNKeyWordReply(int sid, const QString &keywords);
    int getImageTextMessage(const QString &articleId);
    int getUnSubSNList(int page);
    // Into the model's icon file of the sid.
    int downloadSNTitleIcon(int sid, const QString &iconUrl);

    // Asks for the details of the recent conversations' service numbers the model lacks.
    void refreshRecentSerialNo();
    // A shared link for a person-to-person chat, the card in "content"; the caller sets the
    // receiver.
    static bool genUrlShareMsgParam(
        CMessageParam &message, CMessageShare share, const QString &msgId);
    // A service-number message pushed through the IM session: stored once and announced (700).
    void handleServiceNoPushMsg(CMessageParam &message);

    // Stores the root's "code" and "msg"; true when the code is not 1.
    static bool isErrorResponse(Json::Value root, QString &message, int &code);

    bool isMySNListLoaded() const { return m_bMySNListLoaded; }
    QList<int32_t> pendingDetailSids() const { return m_pendingDetailSids; }
    QList<int32_t> requestedDetailSids() const { return m_requestedDetailSids; }

protected:
    QString getServerBaseUrl() const;
    QString getLanguage() const;

    void handlefetchMySNListResponse(const QString &reply);
    void handleGetSNInfoResponse(const QString &reply, CIMBaseCommand *command);
    void handleSubcribeResponse(const QString &reply, CIMBaseCommand *command);
    void handleGetCustomerMenuResponse(const QString &reply);
    void handleUnReadedPushListResponse(const QString &reply);
    void handleUnSubcribeResponse(const QString &reply, CIMBaseCommand *command);
    void handleSearchByKeyWordResponse(const QString &reply);
    void handleSNHistoryPushInfoResponse(const QString &reply);
    void handleSNSysReplyResponse(const QString &reply);
    void handleSNKeyWordReplyResponse(const QString &reply, CIMBaseCommand *command);
    void handleGetImageTextResponse(const QString &reply);
    void handleGetSNIconResponse(CIMBaseCommand *command);

private:
    // "<base>/api/wq/<operation>?<query>".
    std::string requestUrl(const char *operation, const QString &query) const;
    int send(CIMHttpCommand *command);
    int sendPlain(int type, const char *operation, const QString &query);
    int sendForSid(int sid, int type, const char *operation, const QString &query);
    void forgetDetailRequest(int sid);

    QList<int32_t> m_pendingDetailSids;
    QList<int32_t> m_requestedDetailSids;
    bool m_bMySNListLoaded = false;
    std::unique_ptr<CIMEventHandler> m_pDisconnectWatch; // subscribed to 51
};
