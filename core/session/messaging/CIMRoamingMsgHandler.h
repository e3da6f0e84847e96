#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"

#include <QString>

class CIMBaseCommand;

enum ROAMING_COMMAND_TYPE {
    ROAMING_CMD_MSG_COUNTS = 1600,
    ROAMING_CMD_MSG_LIST = 1601,
};

// The server's copy of every conversation: the number of stored messages of a range (event
// 708) and the stored messages themselves (event 709), the new ones added to the history before
// the event goes out. Both events carry the request's command id; a reply that is no success
// carries its code, or 2. A request that fails in transfer posts nothing. Holds no state.
// GUI thread only.
class KXCORE2_EXPORT CIMRoamingMsgHandler : public ICmdResultHandler
{
public:
    CIMRoamingMsgHandler();
    ~CIMRoamingMsgHandler() override;

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

    // fId and toId as the client knows them (another app's user with "@" and its key); the
    // unnamed arguments are not sent. Both return the command id, 0 when nothing was sent.
    int getRoamingMsgCounts(const QString &fId, const QString &toId, const QString &sId,
        const QString &beginId, const QString &endId, int, int, int sIdType);
    int getRoamingMsgList(const QString &fId, const QString &toId, const QString &sId,
        const QString &beginId, const QString &endId, int max, int, int, int sIdType);

    // command may be null: the event's command id stays 0.
    void handleRoamingMsgCountsResult(const QString &body, CIMBaseCommand *command);
    void handleRoamingMsgListResult(const QString &body, CIMBaseCommand *command);

protected:
    // The user service's base ("…/imm-api").
    QString getServerBaseUrl();

private:
    int request(int type, const char *what, const QString &fId, const QString &toId,
        const QString &sId, const QString &beginId, const QString &endId, const int *max,
        int sIdType);
};
