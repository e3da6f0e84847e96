#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"
#include "session/messages/MessageTypes.h"

#include <QMap>
#include <QString>

class CIMCmdBaseParam;
class CMessageParam;

// One remote-help session as this side sees it.
class KXCORE2_EXPORT CVNCStatus
{
public:
    int m_nStatus = 0; // 0 asked, 1 running
    QString m_strUserId;
    QString m_strSessionId;
    QString m_strIP;
    bool m_bViewer = false;
    QString m_strRepeaterIP;
    QString m_strConnectId;
    // The sharing side's password for this session: on the sharing side its own, on the viewing
    // side the one the opening signal carried; empty when none came.
    QString m_strPassword;
};

// Carries the remote-help signals (type-9 one-to-one messages) and keeps the table of the
// sessions being negotiated or running. A signal changes a session only when it comes from
// that session's peer; announced addresses must be IPv4 literals and repeaters ones the
// installation names. The sharing side's one-session password travels in the help request and
// in the acceptance of a control request; it is kept in the table, never in the history.
// GUI thread only.
class KXCORE2_EXPORT CIMVNCHandler : public ICmdResultHandler
{
public:
    CIMVNCHandler();
    ~CIMVNCHandler() override;

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

    int RequestControl(const QString &peer, QString &sessionId);
    // password: the sharing side's server password for the session, sent to the viewer.
    int RequestRemoteHelp(
        const QString &peer, QString &sessionId, const QString &password = QString());
    int AcceptRemoteControl(
        const QString &peer, const QString &sessionId, const QString &password = QString());
    int AcceptRemoteHelp(const QString &peer, const QString &sessionId);
    int RejectRemoteControl(const QString &peer, const QString &sessionId);
    int RejectRemoteHelp(const QString &peer, const QString &sessionId);
    int StartRemoteControl(const QString &peer, const QString &sessionId);
    int PauseRemoteControl(const QString &peer, const QString &sessionId);
    int RestartVNCServer(const QString &peer, const QString &sessionId);
    int LinkServerToRepeater(const QString &peer, const QString &repeaterIp,
        const QString &connectId, const QString &sessionId);
    int UDPHolePunch(const QString &peer, const QString &ip, const QString &sessionId);
    int StopRemoteControl(const QString &peer, const QString &sessionId);

    void AddVNC(CVNCStatus &status);
    void RemoveVNC(const QString &sessionId);
    bool FindVNCByUserID(const QString &userId, CVNCStatus &out) const;
    bool FindVNCBySessionID(const QString &sessionId, CVNCStatus &out) const;
    int sessionCount() const { return m_sessions.size(); }
    // The sessions, asked or running, in which this side shares its desktop.
    int sharingSessionCount() const
    {
        int count = 0;
        for (const CVNCStatus &status : m_sessions)
            count += status.m_bViewer ? 0 : 1;
        return count;
    }

    void HandleVNCMessage(CMessageParam &param);

private:
    void RemoveVNCByUserID(const QString &userId);
    // stored: the record as the history keeps it; the sent one when null.
    void sendSignal(const QString &peer, CIMCmdBaseParam &record, MESSAGE_REMOTE_CONTROL_TYPE kind,
        CIMCmdBaseParam *stored = nullptr);
    int sendControl(const QString &peer, const QString &sessionId, const QString &ip,
        MESSAGE_REMOTE_CONTROL_TYPE kind, const QString &password = QString());
    void requestSession(const QString &peer, QString &sessionId, MESSAGE_REMOTE_CONTROL_TYPE kind,
        bool viewer, const QString &password);
    void acceptSession(const QString &peer, const QString &sessionId,
        MESSAGE_REMOTE_CONTROL_TYPE kind, bool viewer, const QString &password);
    // Whether the signal's sender is the peer of the session (logged when not).
    bool fromPeer(const QString &sessionId, const QString &sender) const;

    QMap<QString, CVNCStatus> m_sessions;
};
