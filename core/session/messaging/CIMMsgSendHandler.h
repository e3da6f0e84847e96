#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"
#include "session/messages/MessageTypes.h"
#include "session/messaging/CIMMsgReadNotifySender.h"

#include <QList>
#include <QString>
#include <QStringList>

class CIMBaseCommand;
class CIMCmdBaseParam;
class CKxMsgSendingList;
class CMessageObj;
class CMessageParam;
class CMessageShare;

// The one way messages leave the client: each operation builds a message, sends it as command
// 300 (a receipt as 301) through the dispatcher and returns the command's id. The answer to a
// chat message marks it sent or failed in the history, takes it off the sending list and posts
// the sent event. GUI thread only.
class KXCORE2_EXPORT CIMMsgSendHandler : public ICmdResultHandler
{
public:
    enum ONLINE_FILE_MSG {
        ONLINE_FILE_FINISH = 0,
        ONLINE_FILE_CANCEL = 1,
        ONLINE_FILE_CANCEL_BY_PEER = 2,
        ONLINE_FILE_TO_OFFLINE = 3,
    };

    // Joins a local id and a content text in an online-file notice's caller text.
    static const char *const ONLINE_FILE_SEPARATOR;

    CIMMsgSendHandler();
    ~CIMMsgSendHandler() override;

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

    int sendChatMessage(const QString &to, QList<CMessageObj *> &objects, const QString &scene,
        QStringList &mentions);
    int sendNewBulletinMessage(const QString &teamId, const QString &text, QStringList &mentions);
    int sendVibrateMessage(const QString &peer);
    // A share card to a person (the card in "content").
    int sendShareMessage(const QString &peer, CMessageShare &card);
    // Recalls the messages and marks those the history holds recalled at once.
    int sendCancelMsg(const QString &to, QList<QString> &messageIds, const QString &scene);
    int sendMsgReadedNotify(const QString &conversation, QList<QString> &messageIds);
    int sendMsgReadedNotifyToMyMobile(QList<QString> &messageIds, QStringList conversations);
    int sendInputStatusMessage(const QString &to, const QString &scene);
    int sendMsgOfflineFileReceived(const QString &to, const QString &unused,
        const QString &fileName, const QString &taskId);
    int sendOnlineFileMsg(const QString &peer, QStringList &taskIds, ONLINE_FILE_MSG kind,
        const QString &callerText);
    // 0 when the generator refuses the record.
    int sendVNCMsg(const QString &peer, CIMCmdBaseParam *record, MESSAGE_REMOTE_CONTROL_TYPE kind);
    // The receipt of a push; always says "talk"/"msg" with the push's sq. 0 without ids.
    int sendMsgReceipt(const QString &sid, const QString &cid, int sq, QStringList transferIds);

    CIMMsgReadNotifySender *GetNotifySender() { return &m_notifySender; }

    // The hub's list of messages being sent (not owned); null removes it.
    static void setSendingList(CKxMsgSendingList *list);
    static CKxMsgSendingList *sendingList();

private:
    // Wraps the message in command 300 and hands it to the dispatcher.
    int sendMessage(CMessageParam &message, bool split, const QString &userParam = QString());
    void completeSend(CIMBaseCommand *command);
    void failSend(CIMBaseCommand *command);

    CIMMsgReadNotifySender m_notifySender;
};
