#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

// Display texts come from the client: the core knows only the text ids ("IDS_...").
class KXCORE2_EXPORT CIMLocalizer
{
public:
    virtual ~CIMLocalizer();
    // The display text of id in the current language, or an empty text when it has none.
    virtual QString translate(const QString &id) = 0;
};
