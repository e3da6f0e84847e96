#pragma once

#include <QString>

class CKxPushButtonEx;
class CKxLabel;
class QWidget;

namespace kxtools {

// ":/ScreenCapture/skin/ScreenCapture/<name>".
QString capturePicture(const QString &name);
// A square icon button of the capture toolbars in their look: clear at rest, a grey frame and
// shade under the mouse, pressed and checked; side in unscaled pixels.
CKxPushButtonEx *makeCaptureButton(
    QWidget *parent, const QString &picture, int side, bool checkable);
// A separator picture of a fixed size (unscaled).
CKxLabel *makeCaptureSeparator(QWidget *parent, const QString &picture, int width, int height);

} // namespace kxtools
