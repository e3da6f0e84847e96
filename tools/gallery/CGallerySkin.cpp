/*
 * Paints the gallery's pictures once, in the constructor, and keeps each under one name both as a
 * QImage in a hash and as a PNG file in the skin's folder. The helpers in the unnamed namespace do
 * the drawing, paintAll combines them, and add stores the results. A failed folder or save leaves
 * m_valid false, so isValid is worth asking before the paths are used. A path is good only as long
 * as the skin lives.
 */
#include "CGallerySkin.h"

#include "controls/CKxControls.h"
#include "controls/CKxDialog.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A window background: rounded corners of radius `slice` with a one-pixel edge, drawn pixel by
// pixel without antialiasing so that every pixel is either opaque or fully transparent.
QImage roundedPanel(int slice)
{
    // One slice for each corner block and three between them: a slice of 8 gives a 40 by 40
    // picture.
    const int size = 5 * slice;
    QImage image = blank(size, size);
    const QColor fill = CGallerySkin::backgroundColor();
    const QColor edge = CGallerySkin::edgeColor();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance from the centre of the corner's circle, for pixels in a corner block.
            const int cx = x < slice ? slice : (x >= size - slice ? size - slice - 1 : x);
            // Outside the corner blocks the centre takes the pixel's own coordinate, so d becomes
            // the distance along one axis. With a slice of 8, a pixel at x 20, y 0 has d 8 and
            // gets the edge colour, y 1 has d 7 and gets the fill, and the corner pixel 0, 0 has d
            // 11.3 and stays transparent.
            const int cy = y < slice ? slice : (y >= size - slice ? size - slice - 1 : y);
            const double d = std::hypot(x - cx, y - cy);
            if (d <= slice)
                image.setPixelColor(x, y, d > slice - 1 ? edge : fill);
        }
    }
    return image;
}

// A picture whose corner blocks carry a gradient, so that a corner drawn scaled, moved or
// mirrored shows; the rest is `fill`.
QImage cornerPattern(int width, int height, int slice, const QColor &fill)
{
    QImage image = blank(width, height);
    image.fill(fill);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool left = x < slice;
            const bool right = x >= width - slice;
            const bool top = y < slice;
            const bool bottom = y >= height - slice;
            // Only pixels in both an outer column and an outer row belong to a corner; the others
            // keep the fill.
            if (!(left || right) || !(top || bottom))
                continue;
            // Counted inwards from the nearest outer edges, so u and v stay below slice and the
            // colour below 240. With a slice of 10, red and green run from 40 to 220. Blue tells
            // the corners apart: 60 and 120 at the top, 180 and 240 at the bottom, left before
            // right.
            const int u = left ? x : width - 1 - x;
            const int v = top ? y : height - 1 - y;
            image.setPixelColor(x, y,
                QColor(40 + u * 200 / slice, 40 + v * 200 / slice,
                    (top ? 60 : 180) + (left ? 0 : 60)));
        }
    }
    return image;
}

// A menu picture: a top band, the body and a bottom band, each `slice` high, corners patterned.
QImage menuPanel(int slice)
{
    const int size = 4 * slice;
    QImage image = cornerPattern(size, size, slice, CGallerySkin::menuBodyColor());
    QPainter p(&image);
    // The bands run only between the corner blocks, which would otherwise lose their pattern. With
    // a slice of 10 they are 20 wide, and the body shows in rows 10 to 29.
    p.fillRect(slice, 0, size - 2 * slice, slice, CGallerySkin::menuTopColor());
    p.fillRect(slice, size - slice, size - 2 * slice, slice, CGallerySkin::menuBottomColor());
    return image;
}

enum class Glyph { Minimise, Maximise, Close, Tick, Dot, Arrow, ArrowUp, Star };

// Draws one sign in `ink`, centred, over an optional backdrop. The sign's reach follows the
// picture's shorter side, while the pen width and the backdrop's rounding follow `factor`, so
// sizes passed in must already be scaled by it.
QImage glyph(
    int width, int height, Glyph kind, const QColor &background, const QColor &ink, double factor)
{
    QImage image = blank(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, width - 1.0, height - 1.0);
    // A fully transparent background skips the backdrop and leaves the picture clear around the
    // sign.
    if (background.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(background);
        if (kind == Glyph::Dot)
            p.drawEllipse(box);
        else
            p.drawRoundedRect(box, 2 * factor, 2 * factor);
    }
    QPen pen(ink, 1.6 * factor);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    // For a 28 by 22 button this is 4.84, so a cross is nearly 10 pixels wide.
    const double r = std::min(width, height) * 0.22;
    switch (kind) {
    case Glyph::Minimise:
        p.drawLine(QPointF(c.x() - r, c.y() + r * 0.6), QPointF(c.x() + r, c.y() + r * 0.6));
        break;
    case Glyph::Maximise:
        p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
        break;
    case Glyph::Close:
        p.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
        p.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
        break;
    case Glyph::Tick: {
        QPainterPath tick;
        tick.moveTo(c.x() - r, c.y());
        tick.lineTo(c.x() - r * 0.2, c.y() + r * 0.8);
        tick.lineTo(c.x() + r, c.y() - r * 0.8);
        p.drawPath(tick);
        break;
    }
    case Glyph::Dot:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(c, r * 0.9, r * 0.9);
        break;
    case Glyph::Arrow:
    case Glyph::ArrowUp: {
        // Flips the two strokes: y grows downwards, so 1 puts the tip below the ends and -1 above
        // them.
        const double s = kind == Glyph::Arrow ? 1 : -1;
        p.drawLine(QPointF(c.x() - r, c.y() - s * r * 0.5), QPointF(c.x(), c.y() + s * r * 0.5));
        p.drawLine(QPointF(c.x(), c.y() + s * r * 0.5), QPointF(c.x() + r, c.y() - s * r * 0.5));
        break;
    }
    case Glyph::Star:
        p.setBrush(ink);
        p.drawEllipse(c, r * 1.4, r * 1.4);
        break;
    }
    return image;
}

// Fills everything with the edge colour and then covers all but a one-pixel border. Passing the
// same colour twice gives a solid box.
QImage frameBox(int width, int height, const QColor &fill, const QColor &edge)
{
    QImage image = blank(width, height);
    image.fill(edge);
    QPainter p(&image);
    p.fillRect(1, 1, width - 2, height - 2, fill);
    return image;
}

} // namespace

CGallerySkin::CGallerySkin(double factor)
    : m_factor(factor)
{
    // Set before painting, because add can only keep m_valid or clear it.
    m_valid = m_dir.isValid();
    if (m_valid)
        paintAll();
}

int CGallerySkin::scaled(int pixels) const
{
    return qRound(pixels * m_factor);
}

QString CGallerySkin::path(const QString &name) const
{
    return m_dir.filePath(name + QStringLiteral(".png"));
}

// An unknown name gives a null image, while path builds a file name without checking that the file
// exists.
QImage CGallerySkin::image(const QString &name) const
{
    return m_images.value(name);
}

void CGallerySkin::add(const QString &name, const QImage &image)
{
    m_images.insert(name, image);
    // After the first failure the && skips the save, so no later file is written, though the
    // pictures still go into the hash.
    m_valid = m_valid && image.save(path(name), "PNG");
}

void CGallerySkin::paintAll()
{
    const double f = m_factor;
    add(QStringLiteral("background"), roundedPanel(backgroundSlice()));
    add(QStringLiteral("menu"), menuPanel(menuSlice()));

    const int bw = scaled(28);
    const int bh = scaled(22);
    const struct
    {
        const char *name;
        Glyph kind;
        QColor hover;
    } buttons[] = { { "minimise", Glyph::Minimise, QColor(255, 255, 255, 60) },
        { "maximise", Glyph::Maximise, QColor(255, 255, 255, 60) },
        { "close", Glyph::Close, QColor(232, 17, 35) } };
    for (const auto &b : buttons) {
        const QString name = QLatin1String(b.name);
        add(name, glyph(bw, bh, b.kind, Qt::transparent, Qt::white, f));
        add(name + QStringLiteral("_hover"), glyph(bw, bh, b.kind, b.hover, Qt::white, f));
        // darker(130) divides the brightness by 1.3 and keeps the alpha, so the pressed look
        // follows from the hover colour.
        add(name + QStringLiteral("_pressed"),
            glyph(bw, bh, b.kind, b.hover.darker(130), Qt::white, f));
    }

    const int box = scaled(16);
    const QColor accent = titleColor();
    add(QStringLiteral("check_off"), frameBox(box, box, Qt::white, edgeColor()));
    // The inner scope ends the painter before the finished picture is copied and saved.
    QImage on = frameBox(box, box, accent, accent);
    {
        QPainter p(&on);
        p.drawImage(0, 0, glyph(box, box, Glyph::Tick, Qt::transparent, Qt::white, f));
    }
    add(QStringLiteral("check_on"), on);
    // Both radio pictures have a white dot; only the colour of the disc behind it tells the states
    // apart.
    add(QStringLiteral("radio_off"), glyph(box, box, Glyph::Dot, edgeColor(), Qt::white, f));
    add(QStringLiteral("radio_on"), glyph(box, box, Glyph::Dot, accent, Qt::white, f));

    add(QStringLiteral("combo"), frameBox(scaled(40), scaled(24), Qt::white, edgeColor()));
    add(QStringLiteral("combo_hover"), frameBox(scaled(40), scaled(24), Qt::white, accent));
    add(QStringLiteral("arrow"), glyph(box, box, Glyph::Arrow, Qt::transparent, edgeColor(), f));
    add(QStringLiteral("arrow_open"), glyph(box, box, Glyph::ArrowUp, Qt::transparent, accent, f));
    add(QStringLiteral("popup"), frameBox(scaled(40), scaled(40), Qt::white, edgeColor()));
    add(QStringLiteral("tool"),
        glyph(scaled(24), scaled(24), Glyph::Star, Qt::transparent, accent, f));
}

void CGallerySkin::dress(CKxDialog &dialog, const QString &title) const
{
    dialog.SetDialogBackgroundImage(path(QStringLiteral("background")), backgroundSlice());
    dialog.SetDialogTitleColor(titleColor().name());
    dialog.SetTitleBarHeight(titleBarHeight());
    dialog.SetTitle(title);
    dialog.SetTitleFormat(
        QStringLiteral("rgb(255,255,255)"), CKxControls::getFontName(), scaled(13), true);
}
