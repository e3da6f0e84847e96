#pragma once

#include "models/IMJidType.h"
#include "runtime/KxCore2Global.h"
#include "session/messages/MessageTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <list>
#include <string>

class CIMCmdBaseParam;
class CMessageObj;
class CMessageParam;
class CRoamMsgItem;
class IMessageContext;

// The send state of a message.
enum MSG_STATE : int32_t {
    MSG_STATE_SENDING = 1,
    MSG_STATE_SENT = 2,
    MSG_STATE_FAILED = 3,
};

// One chat message, notice or control message as the history stores it, the message events
// carry it and the windows show it. A plain value: public fields, copied freely. The signed-in
// user ("my id") and every display text come from the installed IMessageContext.
class KXCORE2_EXPORT CMessageItem
{
public:
    CMessageItem();
    CMessageItem(const CMessageItem &other);
    CMessageItem &operator=(const CMessageItem &other);
    ~CMessageItem();

    // Copies every field of other except the read flag, which keeps this item's value.
    void clone(const CMessageItem *other);
    // Deletes every object of the list and empties it.
    static void FreeMessageObjList(QList<CMessageObj *> &objects);

    // The context of the process (not owned); null removes it.
    static void setContext(IMessageContext *context);
    static IMessageContext *context();

    // --- Conversations and ids ---
    static JID_TYPE getJIDType(const QString &scene);
    // Group notices (type 2) for team notices, else the scene's kind.
    JID_TYPE getMessageJIDType() const;
    // "a|b" (the smaller id first) for a one-to-one conversation, else the peer id itself.
    static QString getSessionId(const QString &peerId, const QString &scene);
    static QString getToUserIDFromSID(const QString &sessionId);
    QString GetMessageTalkerID() const;
    bool IsSendFromMe() const;
    bool IsFromMyPhone() const;
    bool hasMessageAtMe() const;

    // --- Member lists ---
    int getAtMemberCounts() const;
    // Mentioned members that have read the message.
    int getReadedMemberCounts() const;
    // The list text: a compact JSON array of the ids; the empty text for an empty list.
    static QString getAtIdsString(const QStringList &ids);
    static QString getReadedIdsString(const QStringList &ids);
    // An empty text keeps the list; anything else replaces it (with nothing unless it is a
    // non-empty JSON array).
    void setAtIdString(const QString &text);
    void setReadedIdsString(const QString &text);
    bool isReaded() const { return m_nReadedFlag == 1; }

    // True while at most 120 seconds have passed since the stamp (or the stamp lies ahead, or
    // does not parse).
    bool canCanceled() const;

    // --- JSON forms ---
    // False for a null message and for kinds this item does not take; the header fields are
    // copied in any case.
    bool cloneFromJsonMessage(CMessageParam *message);
    bool cloneFromRoamMessage(CRoamMsgItem *roamed);
    static bool RoamMessageToMessageParam(CRoamMsgItem *roamed, CMessageParam *message);
    bool cloneFromSNPushMessage(CMessageParam *message);
    // Appends the body objects of the item; the caller frees them (FreeMessageObjList).
    static int ParseMsgObjects(const CMessageItem *item, QList<CMessageObj *> &objects);
    // An outgoing chat message from the objects; filePath receives a file object's path.
    static bool genMessageParam(const QString &to, QList<CMessageObj *> &objects,
        const QString &scene, CMessageParam &message, QString &filePath, QStringList &mentions);
    static bool genMessageItem(const QString &to, QList<CMessageObj *> &objects,
        const QString &scene, QStringList &mentions, CMessageItem *item, QString &filePath);
    // The item as one JSON text (a favourite's content).
    QString genSendOutJson() const;
    bool ParseFromFavoriteContent(const QString &text);
    static bool QStringListFromStdList(QStringList &out, const std::list<std::string> &in);

    // --- Display texts ---
    // The sentence of a team notice or remote-help signal; empty for anything else.
    static QString GetEventDspText(const CMessageItem *item);
    // The one-line summary; singleLine turns line ends into spaces.
    static QString GetSimpleDspText(const CMessageItem *item, bool singleLine);
    static QString GetSimpleDspText(const QList<CMessageObj *> &objects, bool singleLine);
    QString getMessageSimpleText() const;
    QString getCanceledText() const;
    QString getOfflineFileText(int subType, const QString &body) const;
    // byMe: the user cancelled; iAmSender: the user sends the file.
    QString getOnlineFileText(
        int subType, bool byMe, bool iAmSender, const QString &fileName) const;
    // A stored stamp without its fraction of a second.
    static QString getDisplayTime(const QString &text);
    // The paths of a chat's voice clip and picture by the file name a message carries, of which
    // only the plain name counts; empty (and a warning) when nothing of the name is left.
    static QString getChatAudioPath(const QString &fileName);
    // thumbnail false names the full-size picture ("_org" appended).
    static QString getChatImagePath(const QString &fileName, bool thumbnail);
    // The text a copy puts on the clipboard; objects may be null (the item's own are used).
    static QString genClipboardText(const CMessageItem *item, const QList<CMessageObj *> *objects);

    // --- Generated control messages ---
    static bool genCancelMessage(const QString &to, QList<QString> &messageIds,
        const QString &scene, CMessageParam &message);
    static bool genMsgReadedNotify(
        const QString &to, QList<QString> &messageIds, CMessageParam &message);
    static bool genMyMobileMsgReadedNotify(
        QList<QString> &messageIds, QStringList sessionIds, CMessageParam &message);
    static bool genInputStatusMessage(
        const QString &to, const QString &scene, CMessageParam &message);
    static bool genOfflineFileReceivedMessage(const QString &to, const QString &unused,
        const QString &fileName, const QString &taskId, CMessageParam &message);
    static bool genOnlineFileCancelNotify(
        const QString &to, QStringList &taskIds, CMessageParam &message);
    static bool genOnlineFileFinishNotify(
        const QString &to, QStringList &taskIds, CMessageParam &message);
    static bool genOnlineFileToOfflineNotify(
        const QString &to, QStringList &taskIds, CMessageParam &message);
    // The body is the parameter's own JSON; null for a null parameter.
    static bool genVNCMessage(const QString &to, CIMCmdBaseParam *param,
        MESSAGE_REMOTE_CONTROL_TYPE type, CMessageParam &message);
    bool genVNCItem(const QString &to, CIMCmdBaseParam *param, MESSAGE_REMOTE_CONTROL_TYPE type);
    bool genVibrateItem(const QString &to);
    bool genNewBulletinItem(const QString &groupId, const QString &text, QStringList &mentions);

    int32_t m_nID = 0;
    QString m_strMsgID;
    QString m_strScene = QStringLiteral("p2p");
    int32_t m_nJidType = JID_TYPE_USER;
    QString m_strFromJID;
    QString m_strFromName;
    QString m_strToJID;
    QString m_strToName;
    int32_t m_nType = MESSAGE_TYPE_CHAT;
    int32_t m_nSubType = 0;
    QString m_strBody;
    QString m_strObject;
    QString m_strSetting;
    QString m_strPush;
    QString m_strStamp;
    QString m_strFileName;
    int32_t m_nReceipt = 0;
    int32_t m_nMsgState = MSG_STATE_SENDING;
    int32_t m_nCancelFlag = 0;
    QStringList m_listAtMembers;
    QStringList m_listReadedMembers;
    int32_t m_nDeleteFlag = 0;
    int32_t m_nReadedFlag = 0;

private:
    static bool genOnLineFileNotifycationMessage(const QString &to, QStringList &taskIds,
        const QString &scene, CMessageParam &message, int subType);
};
