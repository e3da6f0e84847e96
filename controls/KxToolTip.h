#pragma once

#include "controls/KxControlsGlobal.h"

class QEvent;
class QWidget;

namespace KxControls {

// The tool-tip answer of labels and buttons: a ToolTip event for a widget whose tool tip is not
// empty shows it at the event's global position and is handled (true); anything else is left to
// the widget's base class (false).
KXCONTROLS_EXPORT bool showOwnToolTip(QWidget *widget, QEvent *event);

} // namespace KxControls
