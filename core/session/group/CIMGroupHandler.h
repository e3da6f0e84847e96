#pragma once

#include "runtime/CIMEventHandler.h"
#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"
#include "teams/CTeamParam.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class CGroupPortraits;
class CIMCmdBaseParam;
class CIMGroupModel;
class CMessageParam;

// The core's business handler for teams and discussions. Each request becomes one command of
// module "team" and returns its command id at once; the outcome reaches the windows as team
// events from the replies or from the server's team notices. All team state lives in the team
// model. GUI thread only.
//
// While it lives, message events wait in the bus until the team model has the user's team
// list (the bus's team-list check).
class KXCORE2_EXPORT CIMGroupHandler : public ICmdResultHandler, public CIMEventHandler
{
public:
    // Any number a caller passes is a value of it: the search checks it, not the compiler.
    enum SEARCH_GROUP_TYPE : int32_t {
        SEARCH_GROUP_TYPE_GROUP = 1,
        SEARCH_GROUP_TYPE_DISCUSSION = 2,
    };

    CIMGroupHandler();
    ~CIMGroupHandler() override;

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;
    void HandleEvent(CIMEvent *event) override;

    int createGroup(const QString &teamId, const QString &name, const QString &intro,
        const QString &tag, CTeamParam::GROUP_JOIN_MODE joinMode, uint32_t level,
        QList<QString> members, bool isDiscussion, bool membersMayInvite);
    int updateGroup(const QString &teamId, const QString &name, const QString &owner,
        const QString &intro, const QString &tag, CTeamParam::GROUP_JOIN_MODE joinMode,
        uint32_t level, bool membersMayInvite);
    int applyAddGoup(const QString &teamId);
    int acceptAddGroup(const QString &teamId, const QString &applicant);
    int rejectAddGroup(const QString &teamId, const QString &applicant);
    int inviteGroupMembers(const QString &teamId, const QList<QString> &accounts);
    int removeGroupMembers(const QString &teamId, const QList<QString> &accounts);
    int acceptGroupInvite(const QString &teamId);
    int rejectGroupInvite(const QString &teamId);
    int leaveGroup(const QString &teamId);
    int getGroupInfo(const QString &teamId);
    // With fromCache the model first loads the cached team file; without, it is emptied and
    // its team-list flag cleared until the answer comes.
    int getMyGroupList(bool fromCache);
    int getGroupMembers(const QString &teamId);
    int dismissGroup(const QString &teamId);
    int addGroupManager(const QString &teamId, const QList<QString> &accounts);
    int removeGroupManager(const QString &teamId, const QList<QString> &accounts);
    // Sent only when the signed-in user owns the team in the model; otherwise 0.
    int transferGroup(const QString &teamId, const QString &newOwner);
    // Sends the signed-in user's member record of the team with the text as nick name.
    int updateMemberInfo(const QString &teamId, const QString &nickName);
    // Page 1 of 100. The fourth text is not sent (no caller fills it).
    int searchGroup(const QString &id, const QString &name, const QString &desc,
        const QString &owner, uint32_t memberCountFrom, uint32_t memberCountTo, uint32_t levelFrom,
        uint32_t levelTo, SEARCH_GROUP_TYPE type);
    int updateGroupHead(const QString &teamId, const QString &headInfo);
    int updateGroupTaskmng(const QString &teamId, const QString &taskmngId);
    // Asks for the members of every team of the model that is not a discussion; returns 0.
    int getAllGroupMembers();

    // A team's notice (message type 2), live (isOffline false) or fetched at login.
    void HandleNotifyMessage(CMessageParam &message, bool isOffline);
    // A bulletin message of a team: the team's announcement becomes the text, but only when
    // the sender is the team's owner or a manager in the model. True when applied (event 126
    // posted).
    bool applyBulletinMessage(const QString &teamId, const QString &sender, const QString &text);
    // Whether the account is a member of the team by the model (the rule the notices use).
    bool isGroupMember(const QString &teamId, const QString &account) const;

    static CTeamParam::GROUP_JOIN_MODE joinModeFromString(const std::string &text);
    static std::string joinModeToString(CTeamParam::GROUP_JOIN_MODE mode);
    // One of the built-in portraits, "group_head_01" to "group_head_04".
    static QString getRandomPortrait();

    // The team portraits (not owned) that the portrait calls go to; without them a list shows
    // no picture and nothing is fetched or sent.
    void setPortraits(CGroupPortraits *portraits) { m_pPortraits = portraits; }
    // A cached file's path, the decimal index of a built-in picture, or empty (event 123
    // follows the download); type is a GROUP_HEAD_TYPE.
    QString getPortraitPath(const QString &teamId, const QString &headInfo, int type);
    static QString getLocalPortraitPath(const QString &teamId, const QString &ext);
    int fetchGroupPortrait(const QString &teamId, const QString &url, bool force);
    int uploadGroupPortrait(const QString &teamId, const QString &filePath);

private:
    // Sends a TCP command of this handler; returns its id. The command owns param.
    int sendCommand(int commandType, CIMCmdBaseParam *param);
    void onCreateReply(CIMBaseCommand *command);
    void onUpdateReply(CIMBaseCommand *command);
    void onGetTeamReply(CIMBaseCommand *command);
    void onGetTeamsReply(CIMBaseCommand *command);
    void onGetMembersReply(CIMBaseCommand *command);
    void onSearchReply(CIMBaseCommand *command);

    CGroupPortraits *m_pPortraits = nullptr;
};
