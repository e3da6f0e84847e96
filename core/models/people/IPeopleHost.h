#pragma once

#include "models/IMJidType.h"
#include "runtime/KxCore2Global.h"

#include <QHash>
#include <QString>
#include <QStringList>

class CUserAccount;

// What the people models need of whoever holds them (the model hub): the signed-in account, the
// display texts and the names other models know. One host is installed for the process while it
// lives; without one there is no signed-in user and every name is empty.
class KXCORE2_EXPORT IPeopleHost
{
public:
    virtual ~IPeopleHost();

    // The signed-in account; null when there is none.
    virtual CUserAccount *peopleAccount() const = 0;
    virtual QString peopleResString(const QString &key) const = 0;
    virtual QString peopleDisplayName(const QString &jid, JID_TYPE type, bool ownIdIsMyDevice,
                                      bool fromOrgDb) const = 0;
    // The common name on the user's card; false when no card of the user is known.
    virtual bool peopleCardName(const QString &userId, bool fromOrgDb, QString &name) const = 0;
    // The same for many users at once, into names by user id (users without a card left out);
    // a host that can read many cards in one go does so.
    virtual void peopleCardNames(const QStringList &userIds, QHash<QString, QString> &names) const;
    // The ids with a recent conversation first (most recent first), then the others in their
    // order; the ids placed are taken out of the argument.
    virtual QStringList peopleSortGroupsByRecent(QStringList &ids) const = 0;

    static void install(IPeopleHost *host);
    // Puts nothing in place of another host than the one given.
    static void uninstall(IPeopleHost *host);
    static IPeopleHost *installed();

    // Shorthands over the installed host.
    static CUserAccount *account();
    static QString userId();
    static QString resString(const QString &key);
};
