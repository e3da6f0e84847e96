#pragma once

#include "KxTestFiles.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

namespace kxtest {

// The animated test picture: 8 x 8 pixels, one frame per colour, each shown for a minute, so a
// movie never moves on by itself while a test runs; tests step its frames by hand. The build
// also bundles it as ":/kxtest/blink.gif".
QList<QColor> testGifColors();
QSize testGifSize();
QByteArray testGif();

// An animated GIF of single-colour frames (the writer's limit: 255 colours).
QByteArray makeGif(QSize size, const QList<QColor> &frames, int delayCentiseconds);

} // namespace kxtest
