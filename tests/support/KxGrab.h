#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

namespace kxtest {

// The folder the pictures of the running test go to: test-grabs/<suite>.<test> in the build
// folder, made on first use.
QString grabFolder();

// Grabs what the widget paints (QWidget::grab(), so no compositor is needed even for translucent
// windows), writes it as <name>.png into grabFolder() and returns the picture read back from that
// file: what a test checks is what a person can open. A null image when writing fails.
QImage grabToFile(QWidget *widget, const QString &name);

// Reads a pixel premultiplied, so that every fully transparent pixel reads 0.
QRgb pixelAt(const QImage &image, QPoint at);

// Whether the block of `image` at `at` equals the block `from` of `source`, pixel for pixel
// (premultiplied); on a difference *why names the first pixel that differs.
bool sameBlock(const QImage &image, QPoint at, const QImage &source, const QRect &from,
    QString *why = nullptr);

// "#aarrggbb" of a premultiplied pixel, for failure messages.
QString describePixel(QRgb pixel);

} // namespace kxtest
