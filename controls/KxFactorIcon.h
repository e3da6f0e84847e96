#pragma once

#include "controls/KxControlsGlobal.h"

#include <QIcon>

namespace KxControls {

// The icon drawn at its picture's size times the UI factor, never beyond the box it is asked
// for. A QIcon made from a file never draws larger than the file, so without this a button's
// picture keeps its 1.0 size at 1.5 while the button around it grows. At 1.0 (or for a null
// icon) the icon itself is returned.
KXCONTROLS_EXPORT QIcon factorIcon(const QIcon &icon, double factor);

} // namespace KxControls
