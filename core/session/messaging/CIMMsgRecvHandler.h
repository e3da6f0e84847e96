#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"

#include <QList>
#include <QString>

#include <json/json.h>

#include <functional>
#include <string>

class CIMMsgSendHandler;
class CIMServiceNumberHandler;
class CIMVNCHandler;
class CMessageParam;
class CSetCacheParam;

// Takes the messages the server pushes ("msg" online, "offMsg" kept while offline): stores
// each new chat message once with its unread entry and recent session and announces it, applies
// read notices and recalls to the history - each only from the peer entitled to send it - and
// acknowledges the push once what it brought is committed (one transaction per push). Each
// message is handled on its own: one that fails is logged and dropped alone. Keeps no state of
// its own. GUI thread only.
class KXCORE2_EXPORT CIMMsgRecvHandler : public ICmdResultHandler
{
public:
    // Receipts go out through sender (not owned; it must outlive this handler).
    explicit CIMMsgRecvHandler(CIMMsgSendHandler *sender);
    ~CIMMsgRecvHandler() override;

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

    void HandlerMsgRecved(const Json::Value &data, const QString &sid, const QString &cid, int sq);
    void HandleCacheInfoNotify(CSetCacheParam &cache);
    // Asks for the messages kept while the user was offline; returns the command id.
    int SyncOfflineMessage();

    // Remote-help signals go to vnc (not owned; null drops them).
    void setVNCHandler(CIMVNCHandler *vnc) { m_pVNCHandler = vnc; }
    // Service-number pushes go to sn (not owned; null drops them).
    void setSNHandler(CIMServiceNumberHandler *sn) { m_pSNHandler = sn; }
    // Typing notices go here (the user handler's): the conversation and who types in it.
    using InputStatusReceiver
        = std::function<void(const std::string &chatId, const std::string &inputer)>;
    void setInputStatusReceiver(InputStatusReceiver receiver)
    {
        m_fnInputStatus = std::move(receiver);
    }
    // The local path of a file this user shared into a team, by its task id
    // (CIMGroupShareFileHandler::FindMyUploadShareFile); empty when unknown.
    using ShareFileLookup = std::function<QString(const QString &taskId)>;
    void setShareFileLookup(ShareFileLookup lookup) { m_shareFileLookup = std::move(lookup); }

    // Team notices (message type 2) go to notices with the offline flag; a team bulletin message
    // changes the team's announcement through bulletin (team id, sender, text; false when
    // refused). Empty functions drop notices and apply no bulletin.
    using TeamNoticeFn = std::function<void(CMessageParam &notice, bool offline)>;
    using BulletinFn
        = std::function<bool(const QString &teamId, const QString &sender, const QString &text)>;
    void setTeamHandlers(TeamNoticeFn notices, BulletinFn bulletin)
    {
        m_fnTeamNotice = std::move(notices);
        m_fnBulletin = std::move(bulletin);
    }

    // Whether an account is a member of a team (the team handler's rule); a read notice of a
    // team message counts only from a member. Without one no team read notice counts.
    using TeamMemberFn = std::function<bool(const QString &teamId, const QString &account)>;
    void setTeamMemberCheck(TeamMemberFn check) { m_fnTeamMember = std::move(check); }

    // Routes the dispatcher's "msg", "offMsg" and "setCache" pushes here until destruction.
    void registerPushes();

private:
    void handleMessage(CMessageParam &message, bool offline);
    void HandleChatMessage(CMessageParam &message);
    void HandleNormalNotifyMessage(CMessageParam &message);
    void HandleMsgReadedNotify(CMessageParam &message);
    void HandleMobileMsgReadedNotify(CMessageParam &message);
    void HandleMsgCancelNotify(CMessageParam &message);
    void HandleMsgOfflineFileReceived(CMessageParam &message);
    void HandleMsgOnLineFileNotify(CMessageParam &message, int subType);
    QString sharedFilePath(CMessageParam &message, const QString &path) const;

    CIMMsgSendHandler *m_pSender;
    CIMVNCHandler *m_pVNCHandler = nullptr;
    ShareFileLookup m_shareFileLookup;
    CIMServiceNumberHandler *m_pSNHandler = nullptr;
    InputStatusReceiver m_fnInputStatus;
    QList<int> m_pushTokens;
    TeamNoticeFn m_fnTeamNotice;
    BulletinFn m_fnBulletin;
    TeamMemberFn m_fnTeamMember;
    // A message of the push being handled needed the history and found none.
    bool m_bUnstored = false;
};
