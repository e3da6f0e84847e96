#pragma once

#include <QColor>
#include <QString>
#include <QVector>

#include <array>

// Values of the client that exist once per process. The shared containers of the windows are
// created with their first users (the open file dialogs: CNativeDialogWindowList).
namespace KxClient {

// The window messages shared with the updater; on this desktop a message is known by its name.
inline constexpr char NotifyAppQuit[] = "notify_app_quit";
inline constexpr char NotifyCheckUpdate[] = "notify_check_update";

// The message view's page: %1 the style sheet, %2 the page background, %3 the body.
QString pageTemplate();
// The message view's base style sheet, to which it appends its own: %1 the scroll-bar track,
// %2 the thumb.
QString baseStyleSheet();

// The skin colour picker's 18 colours and the screen capture's 16, in their order.
const QVector<QColor> &colorPickerPalette();
const QVector<QColor> &screenCapturePalette();
// The current colour of each of the three screen-capture tools; black at start. GUI thread.
std::array<QColor, 3> &screenCaptureToolColors();

// A built-in picture's resource path: base ":/Login" and file "/login/bg.png" give
// ":/Login/skin/login/bg.png".
QString skinPath(const QString &base, const QString &file);

// The UI factor every pixel size is multiplied by: 1.0, or 1.5 on a screen more than 1200
// pixels high. Set by the program entry; any thread may read it.
double uiFactor();
void setUIFactor(double factor);
double uiFactorForScreenHeight(int height);

} // namespace KxClient
