#pragma once

// The people models' surroundings in a test: a signed-in account whose home folder is a
// temporary one, display texts as "<id>", cards and recent conversations as the test sets them.

#include "KxTestSupport.h"
#include "models/people/IPeopleHost.h"
#include "store/CUserAccount.h"
#include "store/IUserAccountHost.h"

#include <QDir>
#include <QMap>
#include <QStringList>

#include <memory>

namespace peopletest {

class FakeHost : public IPeopleHost, public IUserAccountHost
{
public:
    FakeHost()
    {
        IPeopleHost::install(this);
        account = std::make_unique<CUserAccount>(this);
    }
    ~FakeHost() override
    {
        account.reset();
        IPeopleHost::uninstall(this);
    }

    void signIn(const QString &userId, const QString &displayName = QString())
    {
        account->changeCurrentAccount(userId, QStringLiteral("pw"), 1);
        account->setDisplayName(displayName);
    }
    QString homeOf(const QString &userId) const { return root.path() + '/' + userId + '/'; }

    // IPeopleHost
    CUserAccount *peopleAccount() const override { return account.get(); }
    QString peopleResString(const QString &key) const override
    {
        return QStringLiteral("<%1>").arg(key);
    }
    QString peopleDisplayName(const QString &jid, JID_TYPE, bool, bool) const override
    {
        return names.value(jid);
    }
    bool peopleCardName(const QString &userId, bool, QString &name) const override
    {
        if (!cardNames.contains(userId))
            return false;
        name = cardNames.value(userId);
        return true;
    }
    QStringList peopleSortGroupsByRecent(QStringList &ids) const override
    {
        QStringList ordered;
        for (const QString &id : recent)
            if (ids.removeAll(id))
                ordered << id;
        return ordered;
    }

    // IUserAccountHost
    QString userHomePath(const QString &userId) const override
    {
        const QString home = homeOf(userId);
        QDir().mkpath(home);
        return home;
    }
    QString displayNameOfUser(const QString &userId) const override { return userId; }

    kxtest::TempDataRoot root;
    std::unique_ptr<CUserAccount> account;
    QMap<QString, QString> names;     // display names by id
    QMap<QString, QString> cardNames; // card names by id
    QStringList recent;               // ids with a recent conversation, most recent first
};

} // namespace peopletest
