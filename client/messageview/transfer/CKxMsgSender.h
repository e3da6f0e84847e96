#pragma once

#include "runtime/CIMEventHandler.h"
#include "session/messages/MessageTypes.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class CIMCmdBaseParam;
class CIMMessageFileSentEvent;
class CIMNewMessageSentEvent;
class CKxSendMsgItem;
class CMessageItem;
class CMessageObj;
class CMessageShare;

// The client's one outgoing-message service. Every window sends through it: it stores the
// user's message (send state 1), keeps what it needs until the server has answered, and hands
// the message to the core's send handler. A message with pictures or voice clips waits for the
// attachment uploader: on its files-sent event (702) the files take the file server's ids, the
// views hear of each new id (710), the stored body is rewritten and only then the message goes
// out; a failed upload marks it failed (3) without sending it. Listens to 701 and 702 on the
// bus. GUI thread.
class CKxMsgSender : public QObject, public CIMEventHandler
{
    Q_OBJECT
public:
    static CKxMsgSender *GetInstance();
    // Deletes the service with what it still waits for (the end of the program, and tests).
    static void Release();

    // A chat message: localId is filled with a new GUID when empty; the objects pass to the
    // service; mentions may be null. Always 0.
    int SendMessage(const QString &jid, QString &localId, QList<CMessageObj *> objects,
        const QString &scene, bool addToHistory, QStringList *mentions);
    // A withdrawal; the send handler's result.
    int SendCancelMessage(const QString &jid, QList<QString> messageIds, const QString &scene);
    // Read notices, batched by the send handler's read-notice sender. 0.
    int SendReadNotices(const QString &jid, QList<QString> messageIds);
    // Tells the user's own phone that these messages were read; the send handler's result.
    int SendReadNoticeToMyMobile(QList<QString> messageIds, const QStringList &sessionIds);
    // A new bulletin's notice to the group; localId receives the notice's id. The sequence.
    int SendBulletinMessage(
        const QString &groupId, QString &localId, const QString &text, QStringList mentions);
    // An online-file notice (kind 0 finished, 3 switched to offline, else cancelled) for the
    // transfers of the session ids; fills the caller's item. The sequence.
    int SendOnlineFileMessage(
        const QString &jid, const QStringList &sessionIds, int kind, CMessageItem *item);
    // The share card to each receiver, one message each. 0.
    int SendShareMessage(const QStringList &receivers, CMessageShare *share);
    // A shake; the send handler's result.
    int SendVibrateMessage(const QString &jid);
    // A remote-help signal; the sequence, 0 when no message could be built.
    int SendVNCMessage(
        const QString &jid, CIMCmdBaseParam *param, MESSAGE_REMOTE_CONTROL_TYPE subType);

    void HandleEvent(CIMEvent *event) override;

    // What waits, for tests: the number of pending messages and the sequence of one (-1 when
    // it is not pending).
    int pendingCount() const { return m_mapSending.size(); }
    int pendingSequence(const QString &localId) const;

private:
    CKxMsgSender();
    ~CKxMsgSender() override;

    // Hands the message to the send handler; the command's sequence.
    int SendItem(CKxSendMsgItem *item);
    // Stores the item under its local id, replacing (and deleting) one there before.
    void keep(CKxSendMsgItem *item);
    // A message without body objects whose command went: pending and on the sending list.
    void keepSent(const QString &jid, const QString &localId, const QString &scene,
        const QStringList &mentions, int seq);
    void onFilesSent(CIMMessageFileSentEvent *event);
    // The uploads of a message failed: it is marked failed and not sent.
    void failMessage(const QString &localId);
    void onMessageSent(CIMNewMessageSentEvent *event);
    // Adds the item to the history unless its id is there.
    static void store(CMessageItem &item);

    static CKxMsgSender *m_pInstance;
    QMap<QString, CKxSendMsgItem *> m_mapSending;
};
