#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <json/json.h>

#include <string>

// Command types of the roster handler (all HTTP).
enum ROSTER_COMMAND_TYPE {
    ROSTER_CMD_FETCH_GROUP_LIST = 100,
    ROSTER_CMD_FETCH_DEFAULT_GROUP = 101,
    ROSTER_CMD_FETCH_GROUP = 102,
    ROSTER_CMD_ADD_ROSTER = 104,
    ROSTER_CMD_MOVE_ROSTER = 105,
    ROSTER_CMD_REMOVE_ROSTER = 106,
    ROSTER_CMD_BLACK_ROSTER = 107,
    ROSTER_CMD_ADD_GROUP = 108,
    ROSTER_CMD_REMOVE_GROUP = 109,
    ROSTER_CMD_RENAME_GROUP = 110,
};

// Keeps the user's contacts and contact groups in step with the contacts service: every reply
// changes the roster model first and then posts one of the events 300-308. Requests return the
// dispatcher's command id. GUI thread only. Created once by the handler registry.
class KXCORE2_EXPORT CIMRosterHandler : public ICmdResultHandler
{
public:
    CIMRosterHandler();
    CIMRosterHandler(const CIMRosterHandler &other) = default;
    CIMRosterHandler &operator=(const CIMRosterHandler &other) = default;
    ~CIMRosterHandler() override;

    // Empties the roster model, then asks for every group with its contacts.
    int fetchGroupList();
    // groupId 0: the default group.
    int fetchRosterList(int groupId);
    int addRoster(const QString &userId, int groupId);
    int moveRoster(const QString &userId, int newGroupId, int oldGroupId);
    int removeRoster(const QString &userId);
    // flag does not reach the request.
    int blackRoster(const QString &userId, int flag);
    // userId is not used; edit comes back in event 306.
    int addGroup(const QString &userId, const QString &groupName, bool edit);
    int removeGroup(int groupId);
    // extra is kept as the command's user parameter.
    int renameGroup(int groupId, const QString &newName, const QString &extra);

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

private:
    void handleGrouplistResponse(const QByteArray &body);
    void handleRosterlistResponse(const QByteArray &body);
    void handleAddRosterResponse(const QByteArray &body, const std::string &form);
    void handleMoveRosterResponse(const QByteArray &body, const std::string &form,
                                  const QString &userParam);
    void handleRemoveRosterResponse(const QByteArray &body, const std::string &form);
    void handleBlackRosterResponse(const QByteArray &body, const std::string &form);
    void handleAddGroupResponse(const QByteArray &body, const std::string &form,
                                const QString &userParam);
    void handleRemoveGroupResponse(const QByteArray &body, const std::string &form);
    void handleRenameGroupResponse(const QByteArray &body, const std::string &form);

    template <class Event>
    void contactPlaced(Event *event, const QByteArray &body, const std::string &form);
    void addGroupToModel(const Json::Value &group);
    // Moves the contact into the group, when the model holds the group.
    void addRosterToModel(int groupId, const QString &userId);
    int contactRequest(int type, const char *path, const QString &userId, int groupId,
                       const QString &userParam);
    int post(int type, const char *path, const std::string &body, const QString &userParam);
    int get(int type, const QString &url);
};
