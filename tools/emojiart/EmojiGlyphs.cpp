/*
 * Turns an emoji code, hexadecimal code points joined by '_', into text and draws that text as a
 * square picture. The drawing first shapes the text to prove that the font has one glyph for it,
 * then paints it large, scales it down and checks that something is visible. Each failure gives a
 * null picture and a reason in error.
 */
#include "EmojiGlyphs.h"

#include <QGlyphRun>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>

namespace {

constexpr char32_t kKeycap = 0x20E3;
constexpr char32_t kEmojiStyle = 0xFE0F;

// '#' and the digits 0 to 9.
bool isKeycapBase(char32_t point)
{
    return point == 0x23 || (point >= 0x30 && point <= 0x39);
}

// The glyphs the font makes of the text, merging no other font in.
QList<QGlyphRun> shaped(const QFont &font, const QString &text)
{
    // Merging is not turned off here: the caller's font must carry QFont::NoFontMerging. The huge
    // line width keeps a sequence from wrapping.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return layout.glyphRuns();
}

} // namespace

QString emojiGlyphText(const QString &code)
{
    QVector<char32_t> points;
    for (const QString &part : code.split(QLatin1Char('_'))) {
        bool ok = false;
        const uint point = part.toUInt(&ok, 16);
        if (!ok || point == 0 || point > 0x10FFFF)
            return QString();
        points.append(char32_t(point));
    }
    if (points.size() == 1 && code.size() == 4 && isKeycapBase(points.first())) {
        points.append(kEmojiStyle);
        points.append(kKeycap);
    }
    return QString::fromUcs4(points.constData(), points.size());
}

QImage drawEmojiPicture(const QFont &font, const QString &code, int size, QString &error)
{
    const QString text = emojiGlyphText(code);
    if (text.isEmpty()) {
        error = QStringLiteral("%1 is no emoji code").arg(code);
        return QImage();
    }
    const QList<QGlyphRun> runs = shaped(font, text);
    // Glyph index 0 is the font's "missing" glyph. More than one glyph means that the font does
    // not join the sequence.
    if (runs.size() != 1 || runs.first().glyphIndexes().size() != 1
        || runs.first().glyphIndexes().first() == 0) {
        error = QStringLiteral("%1: the font draws no single glyph for it").arg(code);
        return QImage();
    }
    // The font's pictures are a little wider than high; they are drawn on a square of their
    // width and scaled down once.
    const QFontMetrics metrics(font);
    const int side = qMax(metrics.height(), metrics.horizontalAdvance(text));
    QImage big(side, side, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter painter(&big);
    painter.setFont(font);
    painter.drawText(big.rect(), Qt::AlignCenter, text);
    painter.end();
    const QImage picture = big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32);
    // A glyph can exist and still paint nothing, so the pixels that are not fully transparent are
    // counted.
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            opaque += qAlpha(picture.pixel(x, y)) > 0;
    if (opaque == 0) {
        error = QStringLiteral("%1: the font drew nothing").arg(code);
        return QImage();
    }
    return picture;
}
