#pragma once

// What the builders of CKXWebStyle share: sizes by the UI factor, numbers as text, the texts
// of IDS keys and the skin.

#include "foundation/CSkinStyle.h"
#include "foundation/Localizer.h"
#include "shell/CAppInstance.h"

#include <QString>

namespace webstyle {

// n times the UI factor, truncated toward zero (s(-25) at 1.5 is -37).
inline int s(int n)
{
    return int(n * CAppInstance::GetInstance()->getUIFactor());
}

inline QString num(int n)
{
    return QString::number(n);
}

// The localizer's text of the key, empty when it has none.
inline QString ids(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

inline CSkinStyle *skin()
{
    return CAppInstance::GetInstance()->getSkinStyle();
}

} // namespace webstyle
