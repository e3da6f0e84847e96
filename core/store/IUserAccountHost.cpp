/*
 * Gives hosts neutral defaults: card and group lookups fail and leave name untouched, a service
 * number answers with its JID, and the two void hooks do nothing.
 */
#include "store/IUserAccountHost.h"

#include "servicenumbers/CIMSNModel.h"

IUserAccountHost::~IUserAccountHost() = default;

bool IUserAccountHost::userCardName(const QString &, bool, QString &) const
{
    return false;
}

bool IUserAccountHost::groupName(const QString &, QString &) const
{
    return false;
}

QString IUserAccountHost::serviceNumberName(int sid) const
{
    return CIMSNModel::getServiceJID(sid);
}

void IUserAccountHost::pointUserDatabases(const QString &)
{
}

void IUserAccountHost::saveUserModelCaches()
{
}
