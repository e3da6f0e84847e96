#pragma once

// What the main window's source files share; not for other files.

#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "store/CUserAccount.h"

#include <QString>

namespace mainwin {

// The translation of an IDS key.
inline QString ids(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

// The account while a user is signed in, else null.
inline CUserAccount *signedInAccount()
{
    CUserAccount *a = CIMModels::GetInstance()->getUserAccount();
    return a && a->getLogin() ? a : nullptr;
}

} // namespace mainwin
