#pragma once

#include "runtime/KxCore2Global.h"
#include "servicenumbers/CSNRecords.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

class CMessageItem;
class IServiceNumberHost;

// What the client knows about service numbers: the user's subscriptions as the server last
// listed them, and a cache of every service number whose details were fetched, kept in the
// user's "sernoinfo.json" between runs. A service number's JID is "service_no_" and its id
// (sid) in decimal, without a domain. GUI thread, except searchSNList (the local search's
// worker), which copies the subscriptions under the lock every change takes.
class KXCORE2_EXPORT CIMSNModel
{
public:
    // The host gives the folders and the user; it must outlive the model. Null: no folders.
    explicit CIMSNModel(const IServiceNumberHost *host = nullptr);
    CIMSNModel(const CIMSNModel &) = delete;
    CIMSNModel &operator=(const CIMSNModel &) = delete;

    // A copy: the list changes under the lock only.
    QList<CSNListItemInfo> getMySubItems() const;
    void setMySubItems(const QList<CSNListItemInfo> &items);
    bool isSNListGot() const { return m_bSNListGot; }
    void setSNListGot(bool got) { m_bSNListGot = got; }

    // Appends unless that sid is subscribed already.
    void addMySubItem(const CSNListItemInfo &item);
    void removeMySubItem(int sid);
    bool findMySubItem(int sid, CSNListItemInfo &out) const;
    void addCashedSNItem(const CSNListItemInfo &item);
    bool hasCashed(int sid) const;
    // The subscription first, else the cached record.
    bool findSNInfo(int sid, CSNListItemInfo &out) const;
    // The title; the sid's JID when the service number is not known.
    QString getSNName(int sid) const;
    // vCard folder + "service_no_<sid>.<extension of the icon URL>"; empty for an unknown sid.
    // An extension that is not 1 to 5 letters or digits counts as none.
    QString getIconPath(int sid) const;
    // The icon file of a sid with that icon URL.
    QString iconPathFor(int sid, const QString &iconUrl) const;

    // "service_no_" followed by the decimal sid.
    static QString getServiceJID(int sid);
    // 0 when the JID lacks "service_no_" (case-sensitive) or what is left after removing every
    // "service_no_" is not a decimal number (a JID with a domain gives 0).
    static int getSidFromJID(const QString &jid);
    // Whether the JID contains "service_no_" (case-sensitive).
    static bool isServiceJID(const QString &jid);

    // History items of a keyword the user typed (sub-type 0) and of the service's reply
    // (sub-type 1). The user id comes from the installed host.
    bool genMessageFromKeyWord(const QString &serviceJid, const QString &text, CMessageItem &item) const;
    bool genMessageFromKeyWordReply(
        const QString &serviceJid, const QString &text, CMessageItem &item) const;

    // The cache file of the signed-in user: loaded at each login, saved with the account.
    void loadCashItems();
    // False when the file could not be written (the old file stays).
    bool saveCashItems() const;
    // The cache file's text: cached records by sid, then subscriptions not cached; "null" when
    // there are none.
    std::string cacheText() const;
    // Subscriptions whose title, in capitals or as pinyin, contains the text in capitals.
    bool searchSNList(QString text, QList<CSNListItemInfo> &out) const;

private:
    QString cacheFilePath() const;

    const IServiceNumberHost *m_pHost;
    mutable QMutex m_lock;
    QList<CSNListItemInfo> m_mySubItems;
    QMap<int, CSNListItemInfo> m_cachedItems;
    bool m_bSNListGot = false;
};
