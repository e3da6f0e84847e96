/*
 * Negotiates desktop-sharing sessions between two clients by exchanging signals and tracking each
 * session in m_sessions under its id. Outgoing signals pass through sendSignal, mostly by way of
 * sendControl, which sends the message and then writes a copy to the history. Incoming ones enter
 * at HandleVNCMessage, which strips the password, checks sender and address, updates the table and
 * then stores and announces the message. A session starts as asked (0) on both sides and turns
 * running (1) on each side when the acceptance is sent or received, so an acceptance changes the
 * table only if the request was recorded first.
 */
#include "session/messaging/CIMVNCHandler.h"

#include "runtime/CIMEventBus.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"
#include "session/command/CIMCommandHandler.h"
#include "session/json/CJsonParam.h"
#include "session/messages/CMessageParam.h"
#include "session/messaging/CIMMsgSendHandler.h"
#include "session/messaging/IMessageHistory.h"
#include "session/messaging/MessageDelivery.h"
#include "session/messaging/MessagingLog.h"
#include "session/records/CVNCControlInfo.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <QHostAddress>

#include <memory>

namespace {

// Empty without an account. A receiver running this handler refuses a request or acceptance
// carrying an empty address, because isIpv4Literal fails on it.
QString ownAddress()
{
    CUserAccount *account = CIMCommandHandler::userAccount();
    return account ? account->getUserIP() : QString();
}

bool isIpv4Literal(const QString &text)
{
    // setAddress only parses and never resolves a name, so a host name fails here; an IPv6 literal
    // parses but fails the protocol check.
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

// Matches an entry in full or by the part before its first colon: the entry "host:5901" admits
// "host" and "host:5901", but not "host:5902". Without settings no repeater is known, so each one
// is refused.
bool isKnownRepeater(const QString &address)
{
    CSystemSettings *settings = CIMCommandHandler::systemSettings();
    if (!settings)
        return false;
    for (const QString &entry : settings->getVNCRepeaterServerIPs()) {
        if (entry == address || entry.section(QLatin1Char(':'), 0, 0) == address)
            return true;
    }
    return false;
}

// A password the engines can take: 1 to 7 printable ASCII characters.
bool isUsablePassword(const QString &password)
{
    if (password.isEmpty() || password.size() > 7)
        return false;
    // The range starts at 0x21, so a space (0x20) is refused too: "abc 123" has an allowed length
    // of 7 but fails on its fourth character.
    for (const QChar c : password) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Takes the password out of an arriving signal's content, so that the history and the user
// interface never see it; empty when it had none or one the engines cannot take.
QString takePassword(CMessageParam &param)
{
    Json::Value body;
    if (!msgdelivery::contentObject(param, body) || !body.isMember("password"))
        return QString();
    // A copy, not a reference: removeMember on the next line destroys the member. The stripped
    // body is written back before the password is judged, so even a refused password leaves the
    // message.
    const Json::Value value = body["password"];
    body.removeMember("password");
    param.setContent(body);
    const QString password
        = value.isString() ? QString::fromStdString(value.asString()) : QString();
    if (!isUsablePassword(password)) {
        qCInfo(lcKxMessaging) << "remote-help signal with a password the engines cannot take; "
                                 "ignored";
        return QString();
    }
    return password;
}

// The content may come as an object or as its JSON text.
bool readRecord(CMessageParam &param, CIMCmdBaseParam &record)
{
    Json::Value body;
    return msgdelivery::contentObject(param, body) && record.getFromJson(body);
}

} // namespace

CIMVNCHandler::CIMVNCHandler() = default;

CIMVNCHandler::~CIMVNCHandler() = default;

void CIMVNCHandler::OnCmdComplete(CIMBaseCommand *) {}

void CIMVNCHandler::OnCmdError(int, const QString &, CIMBaseCommand *) {}

// Sends the signal first, then writes the history copy from stored, or from record when stored is
// null. The result of the send is not looked at, so the copy is written even if sendVNCMsg
// returned 0.
void CIMVNCHandler::sendSignal(const QString &peer, CIMCmdBaseParam &record,
    MESSAGE_REMOTE_CONTROL_TYPE kind, CIMCmdBaseParam *stored)
{
    {
        // Short-lived on purpose: the answer to a signal reaches no handler.
        CIMMsgSendHandler sender;
        sender.sendVNCMsg(peer, &record, kind);
    }
    CMessageItem item;
    IMessageHistory *history = IMessageHistory::instance();
    if (!item.genVNCItem(peer, stored ? stored : &record, kind) || !history)
        return;
    // The generated signal has no id of its own; without one every stored signal would share
    // the empty id and only the first would be kept.
    if (item.m_strMsgID.isEmpty())
        item.m_strMsgID = CUtil::GenerateGUIDString();
    if (!history->checkMessageHistoryExist(item.m_strMsgID))
        history->addMessageHistory(item);
}

int CIMVNCHandler::sendControl(const QString &peer, const QString &sessionId, const QString &ip,
    MESSAGE_REMOTE_CONTROL_TYPE kind, const QString &password)
{
    CVNCControlInfo info;
    info.setSessionId(sessionId);
    info.setIP(ip);
    // The history keeps the signal without the password.
    CVNCControlInfo stored = info;
    // Must stay below the copy made for the history; set any earlier, the password would be stored
    // with it.
    info.setPassword(password);
    sendSignal(peer, info, kind, &stored);
    return 0;
}

// Makes the id under which both sides file the session and hands it back through sessionId. The
// entry has no m_strIP yet: the peer's address arrives with its acceptance. viewer tells whether
// this side watches or shares.
void CIMVNCHandler::requestSession(const QString &peer, QString &sessionId,
    MESSAGE_REMOTE_CONTROL_TYPE kind, bool viewer, const QString &password)
{
    sessionId = CUtil::GenerateGUIDString();
    sendControl(peer, sessionId, ownAddress(), kind, password);
    CVNCStatus status;
    status.m_nStatus = 0;
    status.m_strUserId = peer;
    status.m_strSessionId = sessionId;
    status.m_bViewer = viewer;
    status.m_strPassword = password;
    AddVNC(status);
}

// Answers a request that HandleVNCMessage has recorded. The signal goes out in either case, but
// for an unknown id the table stays as it is: no entry is created here.
void CIMVNCHandler::acceptSession(const QString &peer, const QString &sessionId,
    MESSAGE_REMOTE_CONTROL_TYPE kind, bool viewer, const QString &password)
{
    sendControl(peer, sessionId, ownAddress(), kind, password);
    auto found = m_sessions.find(sessionId);
    if (found == m_sessions.end())
        return;
    CVNCStatus status;
    status.m_nStatus = 1;
    status.m_strUserId = peer;
    status.m_strSessionId = sessionId;
    // The address the peer announced in its request; it has to be read from the old entry before
    // that is overwritten below.
    status.m_strIP = found->m_strIP;
    status.m_bViewer = viewer;
    // The viewer keeps the password its peer sent with the request.
    status.m_strPassword = viewer ? found->m_strPassword : password;
    *found = status;
}

// The asking side will watch, so it has no password to send; the peer's comes with its acceptance.
int CIMVNCHandler::RequestControl(const QString &peer, QString &sessionId)
{
    requestSession(peer, sessionId, RC_REQUEST_CONTROL, true, QString());
    return 0;
}

// The asking side will share, so its password already travels with the request.
int CIMVNCHandler::RequestRemoteHelp(
    const QString &peer, QString &sessionId, const QString &password)
{
    requestSession(peer, sessionId, RC_REQUEST_HELP, false, password);
    return 0;
}

int CIMVNCHandler::AcceptRemoteControl(
    const QString &peer, const QString &sessionId, const QString &password)
{
    acceptSession(peer, sessionId, RC_ACCEPT_CONTROL, false, password);
    return 0;
}

// Accepting help makes this side the viewer: it sends no password and keeps the one that came with
// the request.
int CIMVNCHandler::AcceptRemoteHelp(const QString &peer, const QString &sessionId)
{
    acceptSession(peer, sessionId, RC_ACCEPT_HELP, true, QString());
    return 0;
}

int CIMVNCHandler::RejectRemoteControl(const QString &peer, const QString &sessionId)
{
    sendControl(peer, sessionId, ownAddress(), RC_REJECT_CONTROL);
    RemoveVNC(sessionId);
    return 0;
}

int CIMVNCHandler::RejectRemoteHelp(const QString &peer, const QString &sessionId)
{
    sendControl(peer, sessionId, ownAddress(), RC_REJECT_HELP);
    RemoveVNC(sessionId);
    return 0;
}

// Only signals the peer; the session's entry, including its status, is left unchanged. Pausing and
// restarting work the same way.
int CIMVNCHandler::StartRemoteControl(const QString &peer, const QString &sessionId)
{
    return sendControl(peer, sessionId, ownAddress(), RC_START_CONTROL);
}

int CIMVNCHandler::PauseRemoteControl(const QString &peer, const QString &sessionId)
{
    return sendControl(peer, sessionId, ownAddress(), RC_PAUSE_CONTROL);
}

int CIMVNCHandler::RestartVNCServer(const QString &peer, const QString &sessionId)
{
    return sendControl(peer, sessionId, ownAddress(), RC_RESTART_SERVER);
}

// The repeater goes to the peer only and is not noted in this side's table. The record holds no
// password, so the same one serves for sending and for the history.
int CIMVNCHandler::LinkServerToRepeater(const QString &peer, const QString &repeaterIp,
    const QString &connectId, const QString &sessionId)
{
    CVNCRepeaterInfo info;
    info.setSessionId(sessionId);
    info.setRepeaterIP(repeaterIp);
    info.setConnectId(connectId);
    sendSignal(peer, info, RC_LINK_REPEATER);
    return 0;
}

// Sends the address given by the caller, where the other control signals send ownAddress().
int CIMVNCHandler::UDPHolePunch(const QString &peer, const QString &ip, const QString &sessionId)
{
    return sendControl(peer, sessionId, ip, RC_UDP_HOLE_PUNCH);
}

// Forgets the session locally and sends nothing, so the peer is not told by this call.
int CIMVNCHandler::StopRemoteControl(const QString &, const QString &sessionId)
{
    RemoveVNC(sessionId);
    return 0;
}

// Replaces an entry with the same id. HandleVNCMessage relies on this to write back a changed
// copy.
void CIMVNCHandler::AddVNC(CVNCStatus &status)
{
    m_sessions.insert(status.m_strSessionId, status);
}

void CIMVNCHandler::RemoveVNC(const QString &sessionId)
{
    m_sessions.remove(sessionId);
}

// With several sessions for one user, the one with the lowest session id wins, as the map iterates
// in key order. out is untouched when nothing is found.
bool CIMVNCHandler::FindVNCByUserID(const QString &userId, CVNCStatus &out) const
{
    for (const CVNCStatus &status : m_sessions) {
        if (status.m_strUserId == userId) {
            out = status;
            return true;
        }
    }
    return false;
}

bool CIMVNCHandler::FindVNCBySessionID(const QString &sessionId, CVNCStatus &out) const
{
    const auto found = m_sessions.constFind(sessionId);
    if (found == m_sessions.constEnd())
        return false;
    out = *found;
    return true;
}

void CIMVNCHandler::RemoveVNCByUserID(const QString &userId)
{
    // The ids are collected first because removing entries inside the loop would invalidate its
    // iterator.
    QStringList ids;
    for (const CVNCStatus &status : m_sessions) {
        if (status.m_strUserId == userId)
            ids << status.m_strSessionId;
    }
    for (const QString &id : ids)
        m_sessions.remove(id);
}

// An unknown session id also yields false, but without a log line. The ids are compared as exact
// text, so the peer passed to requestSession must be spelled as the sender id of arriving
// messages.
bool CIMVNCHandler::fromPeer(const QString &sessionId, const QString &sender) const
{
    const auto found = m_sessions.constFind(sessionId);
    if (found == m_sessions.constEnd())
        return false;
    if (found->m_strUserId != sender) {
        qCInfo(lcKxMessaging) << "remote-help signal for a session of" << found->m_strUserId
                              << "from" << sender << "refused";
        return false;
    }
    return true;
}

void CIMVNCHandler::HandleVNCMessage(CMessageParam &param)
{
    // Has to run before the item is cloned from param, since that item is what gets stored and
    // announced.
    const QString password = takePassword(param);
    auto item = std::make_unique<CMessageItem>();
    IMessageHistory *history = IMessageHistory::instance();
    // A message already in the history is dropped here, so a repeated delivery neither changes a
    // session nor is announced twice. Without a history this check is skipped.
    if (!item->cloneFromJsonMessage(&param)
        || (history && history->checkMessageHistoryExist(item->m_strMsgID)))
        return;
    const QString sender = item->m_strFromJID;
    const int subType = item->m_nSubType;
    if (subType == RC_LINK_REPEATER) {
        CVNCRepeaterInfo info;
        CVNCStatus status;
        // The session is found by the sender, not by the record's session id. status is a copy, so
        // it takes effect only through AddVNC.
        if (readRecord(param, info) && FindVNCByUserID(sender, status)) {
            if (isKnownRepeater(info.getRepeaterIP())) {
                status.m_strRepeaterIP = info.getRepeaterIP();
                status.m_strConnectId = info.getConnectId();
                AddVNC(status);
            } else {
                qCInfo(lcKxMessaging) << "remote-help repeater" << info.getRepeaterIP()
                                      << "is not one of the installation's; refused";
            }
        }
    } else {
        CVNCControlInfo info;
        if (readRecord(param, info)) {
            const QString sessionId = info.getSessionId();
            const bool addressOk = isIpv4Literal(info.getIP());
            switch (subType) {
            case RC_REQUEST_CONTROL:
            case RC_REQUEST_HELP:
                // A new id is accepted from anyone, which is why contains is asked first: fromPeer
                // alone would refuse it. A known id may be asked again only by its own peer, and
                // the entry then starts over at status 0.
                if (m_sessions.contains(sessionId) && !fromPeer(sessionId, sender))
                    break; // another user's session id
                if (!addressOk) {
                    qCInfo(lcKxMessaging) << "remote-help request with an address that is no "
                                             "IPv4 literal; refused";
                    break;
                }
                {
                    CVNCStatus status;
                    status.m_nStatus = 0;
                    status.m_strUserId = sender;
                    status.m_strSessionId = sessionId;
                    status.m_strIP = info.getIP();
                    // The roles mirror the request: a peer asking for help shares, so this side
                    // views; a peer asking for control views, so this side shares.
                    status.m_bViewer = subType == RC_REQUEST_HELP;
                    // Only the sharing side names a password: in a help request.
                    if (status.m_bViewer)
                        status.m_strPassword = password;
                    AddVNC(status);
                }
                break;
            case RC_ACCEPT_CONTROL:
            case RC_ACCEPT_HELP:
                if (!fromPeer(sessionId, sender))
                    break;
                if (!addressOk) {
                    qCInfo(lcKxMessaging) << "remote-help acceptance with an address that is no "
                                             "IPv4 literal; refused";
                    break;
                }
                {
                    // Copied out before RemoveVNCByUserID, which deletes this entry as well. If
                    // sessions A and B exist with the sender and A is accepted, both are removed
                    // and only A returns, with status 1.
                    CVNCStatus status = m_sessions.value(sessionId);
                    status.m_nStatus = 1;
                    status.m_strIP = info.getIP();
                    // The peer accepted to share: its password comes with the acceptance.
                    if (subType == RC_ACCEPT_CONTROL)
                        status.m_strPassword = password;
                    RemoveVNCByUserID(sender);
                    AddVNC(status);
                }
                break;
            case RC_REJECT_CONTROL:
            case RC_REJECT_HELP:
                if (fromPeer(sessionId, sender))
                    RemoveVNC(sessionId);
                break;
            // Start, pause, restart and hole-punch signals end up here: they change no session and
            // are only stored and announced below.
            default:
                break;
            }
        }
    }
    // Reached by refused signals too, since the breaks above leave only the switch. The history
    // must be written before announce, which takes the item over.
    if (history && !history->checkMessageHistoryExist(item->m_strMsgID))
        history->addMessageHistory(*item);
    msgdelivery::announce(std::move(item));
}
