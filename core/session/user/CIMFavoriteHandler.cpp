/*
 * Fetches, adds and removes the user's favourites over HTTP and reports each outcome as an event.
 * Every request takes its base address and access token from the installed context's settings and
 * returns 0 when there are none. Replies arrive in OnCmdComplete, which passes the body to one
 * handler per command type. A successful fetch or removal changes a single group of the favourites
 * model before the event is posted, while an add leaves the model alone. A removal carries the
 * favourite's id along on the command, because its reply handler needs it.
 */
#include "session/user/CIMFavoriteHandler.h"

#include "models/people/CIMFavoriteModel.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CSystemSettings.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMHttpCommand.h"
#include "session/json/CJsonParam.h"
#include "session/user/FavoriteEvents.h"
#include "session/user/IUserHandlerContext.h"
#include "session/user/UserLog.h"
#include "session/user/UserRequests.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QMap>

namespace {

// The fetched favourites live in this group, whatever the requested kind.
const int kFetchedGroup = 0;

// Null without an installed context; the reply handlers then skip the model and still post their
// events.
CIMFavoriteModel *favoriteModel()
{
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    return ctx ? ctx->userFavoriteModel() : nullptr;
}

CSystemSettings *settings()
{
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    return ctx ? ctx->userSystemSettings() : nullptr;
}

// Error 0 for "code" 1, else 2 with the reply's "msg" when it parsed.
template <class Event> Event *resultEvent(const QByteArray &body)
{
    auto *event = new Event();
    Json::Value root;
    // Parsing and success are kept apart so that a readable refusal can pass on its message, while
    // an unreadable body gives just error 2.
    const bool parsed = kxuser::parseReply(body, root);
    const Json::Value reply = kxuser::replyObject(root);
    if (parsed && kxuser::isSuccess(reply))
        return event;
    event->setErrorCode(2);
    if (parsed)
        event->setMessage(kxuser::textMember(reply, "msg").toStdString());
    return event;
}

} // namespace

CIMFavoriteHandler::CIMFavoriteHandler() = default;
CIMFavoriteHandler::~CIMFavoriteHandler() = default;

QString CIMFavoriteHandler::GetServerBaseUrl() const
{
    CSystemSettings *s = settings();
    // Empty without settings, which the request methods rule out before they build an address from
    // it.
    return s ? s->getMapServerUrl() : QString();
}

int CIMFavoriteHandler::fetchFavoriteList(FAVORITE_ITEM_TYPE type, int page, const QString &id)
{
    CSystemSettings *s = settings();
    if (!s)
        return 0;
    // The page given is zero-based and the service counts from 1: page 0 is asked for as
    // pageNum=1.
    const QString url = QStringLiteral("%1/my/favorite/list?").arg(GetServerBaseUrl())
        + kxuser::CFormText()
              .add(QStringLiteral("accessToken"), s->getMapAccessToken())
              .add(QStringLiteral("id"), id)
              .add(QStringLiteral("pageNum"), page + 1)
              .add(QStringLiteral("type"), int(type))
              .text();
    return CIMCommandHandler::GetInstance()->DoCommand(new CIMHttpCommand(
        this, FAVORITE_CMD_FETCH_LIST, HTTP_MODE_GET, url.toUtf8().toStdString(), std::string()));
}

int CIMFavoriteHandler::addFavorite(FAVORITE_ITEM_TYPE type, const QString &content,
                                    const QString &jid, const QString &sourceName)
{
    Json::Value message;
    QString mid;
    // Content that is not JSON is no obstacle: the favourite is sent all the same, with an empty
    // "mid".
    if (CJsonParam::parseJson(content.toUtf8().toStdString(), message))
        mid = kxuser::textMember(message, "mid");
    // The kind travels as the decimal text of its enum value, the form in which addCustomFavorite
    // takes any other kind.
    return addCustomFavorite(QString::number(int(type)), content, jid, sourceName, mid);
}

int CIMFavoriteHandler::addCustomFavorite(const QString &favoriteType, const QString &content,
                                          const QString &jid, const QString &sourceName,
                                          const QString &mid)
{
    IUserHandlerContext *ctx = IUserHandlerContext::installed();
    CSystemSettings *s = settings();
    CUserAccount *account = ctx ? ctx->userAccount() : nullptr;
    // Settings are found only through an installed context, so passing this test also means that
    // ctx is not null when it is used below.
    if (!s || !account)
        return 0;
    // The fields go out as a multipart form, so the content, which can be long, stays out of the
    // address.
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("accessToken"), s->getMapAccessToken());
    fields.insert(QStringLiteral("user_id"), account->getUserId());
    fields.insert(QStringLiteral("user_name"), ctx->userDisplayName(jid, JID_TYPE_USER, false, true));
    fields.insert(QStringLiteral("favorite_type"), favoriteType);
    fields.insert(QStringLiteral("mid"), mid);
    fields.insert(QStringLiteral("content"), content);
    fields.insert(QStringLiteral("source_name"), sourceName);
    const QString url = QStringLiteral("%1/my/favorite/add").arg(GetServerBaseUrl());
    return CIMCommandHandler::GetInstance()->DoCommand(new CIMHttpCommand(
        this, FAVORITE_CMD_ADD, HTTP_MODE_MULTIPART, url.toUtf8().toStdString(), fields));
}

int CIMFavoriteHandler::removeFavorite(const QString &id)
{
    CSystemSettings *s = settings();
    if (!s)
        return 0;
    const QString url = QStringLiteral("%1/my/favorite/del?").arg(GetServerBaseUrl())
        + kxuser::CFormText()
              .add(QStringLiteral("accessToken"), s->getMapAccessToken())
              .add(QStringLiteral("id"), id)
              .text();
    auto *command = new CIMHttpCommand(this, FAVORITE_CMD_REMOVE, HTTP_MODE_GET,
                                       url.toUtf8().toStdString(), std::string());
    // Kept on the command for handleRemoveFavoriteResponse, which takes the id from there and not
    // from the reply.
    command->setUserParam(id);
    return CIMCommandHandler::GetInstance()->DoCommand(command);
}

FAVORITE_ITEM_TYPE CIMFavoriteHandler::getFavoriteType(CMessageItem *message)
{
    // A null message is classed as a plain message, like any subtype not listed below.
    if (!message)
        return FAVORITE_ITEM_MESSAGE;
    switch (message->m_nSubType) {
    case FAVORITE_ITEM_FILE:
    case FAVORITE_ITEM_PICTURE:
    case FAVORITE_ITEM_VOICE:
        // The cast is sound because the case labels have already limited the value to these three
        // enumerators.
        return static_cast<FAVORITE_ITEM_TYPE>(message->m_nSubType);
    default:
        return FAVORITE_ITEM_MESSAGE;
    }
}

void CIMFavoriteHandler::OnCmdComplete(CIMBaseCommand *command)
{
    // A null command and one that is not HTTP both give null here and are ignored.
    auto *http = dynamic_cast<CIMHttpCommand *>(command);
    if (!http)
        return;
    switch (http->getCommandType()) {
    case FAVORITE_CMD_FETCH_LIST:
        handleFavoritelistResponse(http->getResponse());
        break;
    case FAVORITE_CMD_ADD:
        handleAddFavoriteResponse(http->getResponse(), http->getPostData());
        break;
    case FAVORITE_CMD_REMOVE:
        handleRemoveFavoriteResponse(http->getResponse(), http->getUserParam());
        break;
    default:
        break;
    }
}

void CIMFavoriteHandler::OnCmdError(int code, const QString &, CIMBaseCommand *command)
{
    kxuser::postCommandError(command, code, false);
}

void CIMFavoriteHandler::handleFavoritelistResponse(const QByteArray &body)
{
    auto *event = new CIMFavoriteListFetechedEvent();
    Json::Value root;
    CIMFavoriteFetchResult result;
    // The order matters: the result is read only from a body that parsed, and its code only once
    // it has been read. Any failure posts error 2 and leaves the model as it was.
    if (!kxuser::parseReply(body, root) || !result.getFromJson(root)
        || result.getResultCode() != 1) {
        event->setErrorCode(2);
        CIMEventBus::GetInstance()->postEvent(event);
        return;
    }
    if (CIMFavoriteModel *model = favoriteModel()) {
        // The first successful fetch creates the group; later ones find it and add to it.
        CIMFavoriteGroup *group = model->findGroup(kFetchedGroup);
        if (!group)
            group = model->addGroup(kFetchedGroup, QStringLiteral("default"), FAVORITE_GROUP_DEFAULT);
        CIMFavoriteFetchList &page = result.getItems();
        // These values describe the latest page and are overwritten by each fetch, whereas the
        // items are added without clearing the group. Fetching page 0 and then page 1 therefore
        // keeps the favourites of both.
        group->setFirstPage(page.getFirstPage());
        group->setLastPage(page.getLastPage());
        group->setTotalItemCounts(page.getTotal());
        for (CIMFavoriteItem &item : page.getItems())
            group->addItem(item);
    }
    // Posted last, when the model already holds the fetched page, and also when there is no model
    // to fill.
    CIMEventBus::GetInstance()->postEvent(event);
}

void CIMFavoriteHandler::handleAddFavoriteResponse(const QByteArray &body, const std::string &)
{
    // The model is not changed: the next page fetch brings the new favourite.
    CIMEventBus::GetInstance()->postEvent(resultEvent<CIMFavoriteItemAddedEvent>(body));
}

void CIMFavoriteHandler::handleRemoveFavoriteResponse(const QByteArray &body,
                                                      const QString &favoriteId)
{
    // The error code set by resultEvent decides below whether the model may change.
    auto *event = resultEvent<CIMFavoriteItemRemovedEvent>(body);
    // Only a removal the service confirms leaves the model: a refused one is still there.
    if (event->getErrorCode() == 0) {
        // A missing model or group is no error: there is nothing to take out, and the event still
        // reports success.
        if (CIMFavoriteModel *model = favoriteModel())
            if (CIMFavoriteGroup *group = model->findGroup(kFetchedGroup))
                group->removeItem(favoriteId);
    } else {
        qCWarning(lcKxUser).noquote() << "the favourites service refused to remove" << favoriteId
                                      << "; it stays";
    }
    // Set for both outcomes, so that a listener can tell which favourite was removed or refused.
    event->setFavoriteId(favoriteId);
    event->setGroupId(kFetchedGroup);
    CIMEventBus::GetInstance()->postEvent(event);
}
