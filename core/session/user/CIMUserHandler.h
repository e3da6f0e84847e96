#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"
#include "session/messages/CSetCacheParam.h"
#include "store/CUserAccount.h" // GROUP_MUTE_TYPE

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <string>

class CIMHttpCommand;
class CIMTcpCommand;

// Command types of the user handler.
enum USER_COMMAND_TYPE {
    USER_CMD_UPLOAD_PORTRAIT = 200,
    USER_CMD_FETCH_PORTRAIT = 201,
    USER_CMD_DOWNLOAD_PORTRAIT = 202,
    USER_CMD_DOWNLOAD_EXT_PORTRAIT = 203,
    USER_CMD_FETCH_USER_INFO = 204,
    USER_CMD_FETCH_USER_EXT_INFO = 205,
    USER_CMD_UPDATE_SIGN = 206,
    // 208 and 209 are the TCP commands TCP_CMD_REFRESH_ONLINE_STATUS and TCP_CMD_SET_CACHE.
    USER_CMD_APP_ACTION = 211,
    USER_CMD_PHONE_AREA = 212,
    USER_CMD_LOGIN_HREF = 213,
    USER_CMD_MAM_LOGIN = 220,
    USER_CMD_MAM_AUTO_LOGIN = 221,
};

enum USER_APP_ACTION {
    USER_APP_ACTION_LOGIN = 0,
    USER_APP_ACTION_LOGOUT = 1,
};

// Everything about one user rather than a conversation: the app-management login and the
// login links; profiles, head photos and signatures; presence, typing notices, the settings
// cache with its mutes, phone areas and the usage log. Requests return the dispatcher's command
// id; results arrive as events. GUI thread only. Created once by the handler registry.
class KXCORE2_EXPORT CIMUserHandler : public ICmdResultHandler
{
public:
    // Typing notices are sent at most once per peer in this window, and a received one is
    // taken back when none follows within it.
    static constexpr qint64 DEFAULT_INPUT_STATUS_WINDOW_MS = 5000;
    // Sends one typing notice to a peer in a scene ("p2p", "p2p_mobile").
    using InputStatusSender = std::function<void(const QString &peer, const QString &scene)>;

    CIMUserHandler();
    CIMUserHandler(const CIMUserHandler &other);
    CIMUserHandler &operator=(const CIMUserHandler &other);
    ~CIMUserHandler() override;

    // App management (the access token of every profile request) and the login links.
    int logintoMAM();
    // The key login while a secret key is held, else the password login.
    int autoLogin();
    int fetchLoginHref();

    // Profiles, head photos, signatures.
    int fetchPortrait(const QString &id);
    int fetchUserInfo(const QString &uid, const QString &userParam);
    int fetchUserExtInfo(const QString &id, const QString &userParam);
    int uploadPortrait(const QString &uid, const QString &filePath);
    int updateUserSign(const QString &uid, const QString &sign);

    // Presence, typing, the settings cache, phone areas and the usage log.
    int fetchUserOnlineStatus(const QString &id, bool onlyChanged);
    int fetchUsersOnlineStatus(QList<QString> ids, bool onlyChanged);
    void sendInputingStatus(const std::string &peerId, const std::string &scene);
    void handleInputStatusNotify(const std::string &chatId, const std::string &inputer);
    void timerHandleInputStatus();
    int setGroupMute(const QString &groupId, GROUP_MUTE_TYPE type);
    int setServiceNOMute(const QString &serviceId, GROUP_MUTE_TYPE type);
    int uploadCacheInfo(CSetCacheParam &cache);
    // For the server's replies and "setCache" pushes alike: stores the cache in the account and
    // posts event 124.
    void HandleCacheInfoNotify(CSetCacheParam &cache);
    int getPhoneNumberArea(QString numbers);
    int postUserAppAction(USER_APP_ACTION action, const QString &userAccount,
                          const QString &appVersion);

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

    // The message send handler sends the typing notices; until one is set none go out.
    void setInputStatusSender(InputStatusSender sender) { m_fnInputStatusSender = std::move(sender); }
    // Runs after each successful app-management login (the service-number list follows it).
    void setMAMLoginFollowUp(std::function<void()> work) { m_fnMAMLoginFollowUp = std::move(work); }
    void setInputStatusWindow(qint64 ms) { m_nInputStatusWindowMs = ms; }
    qint64 getInputStatusWindow() const { return m_nInputStatusWindowMs; }

private:
    struct InputStatus
    {
        std::string inputer;
        qint64 time = 0;
    };

    // Routines of the results (Algorithms of each request).
    void handleMamAutoLoginResponse(const QByteArray &body);
    void handleLoginHrefGot(const QByteArray &body);
    void handlePortraitUploaded(const QByteArray &body, const std::string &postData,
                                const std::string &filePath);
    void handlePortraitUrl(const QByteArray &body, const std::string &postData);
    void handlePortraitDownloaded(const QByteArray &body, const std::string &postData,
                                  const std::string &filePath);
    void handleExtPortraitDownloaded(const QByteArray &body, const std::string &postData,
                                     const std::string &filePath, const QString &sign,
                                     const QString &userParam);
    void handleUserInfo(const QByteArray &body, const std::string &postData,
                        const QString &userParam);
    void handleUserExtInfo(const QByteArray &body, const std::string &postData,
                           const QString &userParam);
    void handleSignUpdated(const QByteArray &body, const std::string &postData);
    void handleOnlineStatus(CIMTcpCommand *command);
    void handlePhoneArea(const QByteArray &body, CIMBaseCommand *command);

    // The cached head photo of a user: the card folder, the user id as a file name and an
    // extension of 1 to 5 letters or digits (else none); empty for an empty id.
    QString getLocalPortraitPath(const QString &uid, const QString &ext) const;
    // Whether the photo at url must be downloaded; fills path where it goes (size < 0: always,
    // path untouched). Never for an empty path.
    bool CheckDownloadPortraitPath(const QString &uid, const QString &url, int size,
                                   QString &path) const;
    // Issues the download of a head photo into path.
    int downloadPortrait(int type, const QString &url, const std::string &postData,
                         const QString &path, const QString &userParam,
                         const QString &userParamExt);
    int setMute(const QString &id, GROUP_MUTE_TYPE type, bool serviceNumber);

    std::map<std::string, qint64> m_mapInputSendTime;
    std::map<std::string, InputStatus> m_mapInputStatus;
    InputStatusSender m_fnInputStatusSender;
    std::function<void()> m_fnMAMLoginFollowUp;
    qint64 m_nInputStatusWindowMs = DEFAULT_INPUT_STATUS_WINDOW_MS;
    // This handler installed the presence manager's refresh (a copy does not).
    bool m_bRefreshesPresence = false;
};
