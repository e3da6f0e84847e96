#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"

#include <QByteArray>
#include <QString>

#include <string>

class CMessageItem;

// Command types of the favourites handler (all HTTP).
enum FAVORITE_COMMAND_TYPE {
    FAVORITE_CMD_FETCH_LIST = 250,
    FAVORITE_CMD_ADD = 251,
    FAVORITE_CMD_REMOVE = 252,
};

// The kind of a favourite: the chat sub-types it keeps apart, 1 for every other message.
enum FAVORITE_ITEM_TYPE {
    FAVORITE_ITEM_NONE = 0, // the list of every kind
    FAVORITE_ITEM_MESSAGE = 1,
    FAVORITE_ITEM_FILE = 7,
    FAVORITE_ITEM_PICTURE = 8,
    FAVORITE_ITEM_VOICE = 9,
};

// The user's favourites on the app-management service: pages of them into the favourites model
// (group 0), adding and deleting; results as events 450-452. GUI thread only. Created once by
// the handler registry.
class KXCORE2_EXPORT CIMFavoriteHandler : public ICmdResultHandler
{
public:
    CIMFavoriteHandler();
    CIMFavoriteHandler(const CIMFavoriteHandler &other) = default;
    CIMFavoriteHandler &operator=(const CIMFavoriteHandler &other) = default;
    ~CIMFavoriteHandler() override;

    // The app-management service.
    QString GetServerBaseUrl() const;
    // page counts from 0.
    int fetchFavoriteList(FAVORITE_ITEM_TYPE type, int page, const QString &id);
    // content: the message's JSON text; jid names the person shown as the user name.
    int addFavorite(FAVORITE_ITEM_TYPE type, const QString &content, const QString &jid,
                    const QString &sourceName);
    int addCustomFavorite(const QString &favoriteType, const QString &content, const QString &jid,
                          const QString &sourceName, const QString &mid);
    int removeFavorite(const QString &id);
    static FAVORITE_ITEM_TYPE getFavoriteType(CMessageItem *message);

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

private:
    void handleFavoritelistResponse(const QByteArray &body);
    void handleAddFavoriteResponse(const QByteArray &body, const std::string &form);
    void handleRemoveFavoriteResponse(const QByteArray &body, const QString &favoriteId);
};
