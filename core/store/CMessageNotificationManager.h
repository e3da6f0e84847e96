#pragma once

#include "runtime/KxCore2Global.h"
#include "store/CBaseManager.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

class CMessageItem;
class CMessageNotificationItem;
class CUserAccount;

// The signed-in user's unread messages and notices, newest first, each with its read, prompt and
// at-me flags, one per message. They are owned here; the NewMessages table is their durable copy:
// each change is written through the history's file (in the batch of the push that brought it),
// and a sign-in reads the table back, keeping it.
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

    // Stores a copy, stamped now (in a push's batch, with the push's time), in front; an entry
    // of the same conversation and message takes the copy's prompt and at-me flags instead.
    // False in every case.
    bool addNewMessage(CMessageNotificationItem *item);
    // Adds the table's entries not in the list yet, behind it.
    void loadFromDB();
    // Makes the table hold the list again (one transaction); the list stays.
    void saveCacheToDB();
    // Drops the entries without writing them: another user's file comes next.
    void clearCache();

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
    void write(const QString &sql, const QVariantList &binds);
    CMessageNotificationItem *findEntry(const QString &jid, const QString &msgId) const;
    void clearAtMeFlags(const QStringList &jids);
    QList<CMessageItem *> storedMessages(const QStringList &ids);
    void setReadByJid(const QString &jid);

    static QString entryKey(const QString &jid, const QString &msgId);
    void noteEntry(const CMessageNotificationItem *item);
    void forgetEntry(const CMessageNotificationItem *item);

    CUserAccount *m_pAccount;
    QList<CMessageNotificationItem *> m_listItems;
    // The conversation and message of every entry, so that a message's entry is found at once.
    QSet<QString> m_entryKeys;
};
