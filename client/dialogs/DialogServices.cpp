/*
 * Answers what the dialogs ask about the connection, the user's contact groups and translated
 * texts, by going through the singletons at each call and keeping nothing.
 */
#include "dialogs/DialogServices.h"

#include "dialogs/DialogsLog.h"
#include "foundation/Localizer.h"
#include "mainwindow/IMainWindowOps.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMRosterModel.h"

#include <QList>

namespace KxDialogs {

bool checkOnline()
{
    IMainWindowOps *ops = IMainWindowOps::installed();
    if (!ops) {
        qCWarning(lcKxDialogs) << "no main window: the action is not sent";
        return false;
    }
    return ops->checkOnline();
}

bool isContactsGroupNameUsed(const QString &name)
{
    CIMModels *hub = CIMModels::GetInstance();
    CIMRosterModel *roster = hub ? hub->GetRosterModel() : nullptr;
    if (!roster)
        return false;
    QList<int> ids;
    roster->getAllGroupIds(ids, false);
    // The comparison is exact and case-sensitive, so "Work" does not occupy "work". The first
    // match ends the search.
    for (int id : qAsConst(ids))
        if (roster->getGroupName(id) == name)
            return true;
    return false;
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

} // namespace KxDialogs
