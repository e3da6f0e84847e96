#pragma once

#include <QImage>
#include <QRawFont>
#include <QString>

// The text a font draws for an emoji code: the code points of the code, with the copyright and
// registered signs as themselves and keycaps as base, U+FE0F and U+20E3, the sequence colour
// fonts draw as one keycap.
QString emojiGlyphText(const QString &code);

// Draws the code's text with the font into a square picture of `size` pixels, centred. The
// font must draw the text as one glyph of its own; otherwise the picture is null and `error`
// says why.
QImage drawEmojiPicture(const QFont &font, const QString &code, int size, QString &error);
