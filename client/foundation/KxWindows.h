#pragma once

#include <QWidget>

// Whether a stored native window id still belongs to a live widget that has its native window.
// A window id outlives neither its widget nor the widget's native window, so a dialog that was
// closed and destroyed, or never shown (id 0), is not a window any more.
bool IsWindow(WId windowId);
