#pragma once

#include <functional>

class QWidget;

namespace KxChat {

// Runs the screen capture modally over the desktop: 1 when its picture was put on the
// clipboard, else 0. Tests replace it; the default runs the capture window.
using CaptureRunner = std::function<int(QWidget *parent)>;
int runScreenCapture(QWidget *parent);
void setScreenCaptureRunner(CaptureRunner runner);

} // namespace KxChat
