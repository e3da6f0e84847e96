#pragma once

#include "controls/KxControlsGlobal.h"

#include <functional>

namespace KxControls {

// The width of the desktop pop-ups are kept inside: that of all screens together, 0 without a
// screen. GUI thread only.
KXCONTROLS_EXPORT int desktopWidth();
// Installs another source of that width (tests run the placements of a wide desktop on a small
// one); an empty function puts the screens back. Returns the source it replaces (empty for the
// screens).
KXCONTROLS_EXPORT std::function<int()> setDesktopWidthSource(std::function<int()> source);

} // namespace KxControls
