#pragma once

#include "runtime/KxCore2Global.h"
#include "store/CBaseManager.h"

#include <QList>
#include <QString>
#include <QStringList>

class CMessageItem;
class CMessageNotificationItem;
class CUserAccount;

// The signed-in user's unread messages and notices, newest first, each with its read, prompt and
// at-me flags. They live in memory and are owned here; the account's flush writes them to the
// NewMessages table and the next sign-in reads them back (and empties the table).
//
// Kinds: an entry of message type 8 is a notice, any other a message. A kind flag selects
// messages (true) or notices (false); a kind mask has bit 1 for messages and bit 2 for notices.
class KXCORE2_EXPORT CMessageNotificationManager : public CBaseManager
{
public:
    // The account whose history, recent sessions and settings the entries use (not owned; may be
    // null).
    explicit CMessageNotificationManager(CUserAccount *account = nullptr);
    ~CMessageNotificationManager() override;

    // Stores a copy, stamped now, in front; false in every case.
    bool addNewMessage(CMessageNotificationItem *item);
    void loadFromDB();
    void saveCacheToDB();

    bool checkNewMessageExist(const QString &jid, bool messages, bool onlyUnread);
    // Whether an unread entry is to be prompted.
    bool checkNewMessageExist();
    int countNewMessage();
    int countJIDMessages(const QString &jid, bool messages);
    bool hasAtMeNewMessage(const QString &jid);
    // Copies owned by the caller; "first" is the newest.
    CMessageNotificationItem *getNewMessage(const QString &jid, int kindMask, bool onlyUnread);
    CMessageNotificationItem *getFirstNewMessage(int kindMask, bool onlyUnread, bool onlyPrompt);
    QList<CMessageNotificationItem *> getAllNewMessages(
        bool limit, int kindMask, bool onlyUnread, bool onlyPrompt);
    // The entries themselves, still owned here: valid until removed or saved.
    QList<CMessageNotificationItem *> getAllNewMessageItems();
    // The stored messages behind the entries, owned by the caller.
    QList<CMessageItem *> getJIDMessages(const QString &jid, bool messages, bool ownDevice);
    QList<CMessageItem *> getAllNotificationItems();

    void setNewMessageRead(const QString &jid);
    void setNewNotificationRead(const QString &jid);
    void setNewNotificationSubject(const QString &msgId, const QString &text);
    // True in every case.
    bool removeNewMessage(const QString &jid, bool messages);
    bool removeNewMessageByID(const QString &msgId);
    // False in every case.
    bool clearAllNewMessages();

private:
    static bool isMessageNotice(int type) { return type == 8; }
    static bool passesMask(const CMessageNotificationItem *item, int kindMask);
    static bool isKind(const CMessageNotificationItem *item, bool messages);
    void addItemList(QList<CMessageNotificationItem *> &list, const CMessageNotificationItem *item,
        int kindMask);
    void fillData(CMessageNotificationItem *item);
    void addNewMessageDB(const CMessageNotificationItem *item);
    void clearAtMeFlags(const QStringList &jids);
    QList<CMessageItem *> storedMessages(const QStringList &ids);
    void setReadByJid(const QString &jid);

    CUserAccount *m_pAccount;
    QList<CMessageNotificationItem *> m_listItems;
};
