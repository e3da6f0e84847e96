#pragma once

// Pictures and places of windows on an X server a test has its own connection to (a second
// Xvfb included), for tests that run programs on displays of their own.

#include <QImage>
#include <QRect>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kxtest {

// The window's inside in root coordinates; null when the server does not know it.
inline QRect xWindowRect(Display *display, unsigned long window)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a))
        return QRect();
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, a.root, 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

// What the screen shows in the rectangle (root coordinates); black where it leaves the screen,
// null when nothing of it is on the screen.
inline QImage grabXScreen(Display *display, const QRect &area)
{
    const int screen = DefaultScreen(display);
    const QRect shown = area.intersected(
        QRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)));
    if (shown.isEmpty())
        return QImage();
    XImage *image = XGetImage(display, DefaultRootWindow(display), shown.x(), shown.y(),
        unsigned(shown.width()), unsigned(shown.height()), AllPlanes, ZPixmap);
    if (!image)
        return QImage();
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    const QPoint at = shown.topLeft() - area.topLeft();
    for (int y = 0; y < shown.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y + at.y())) + at.x();
        for (int x = 0; x < shown.width(); ++x)
            line[x] = QRgb(XGetPixel(image, x, y)) | 0xff000000u;
    }
    XDestroyImage(image);
    return out;
}

} // namespace kxtest
