/*
 * Draws small interface pictures with QPainter from a SkinPicture's kind, size and colours. draw()
 * starts from a transparent image and offers the picture to drawStrip() first, which works in real
 * pixels; if that declines, the painter is scaled to the 100 x 100 box and the person, barcode or
 * mosaic code or an entry of the glyph table does the drawing. A kind nobody knows gives a null
 * image and an error text. Animated kinds go through drawFrames() instead, which returns one image
 * per frame. Nothing is kept from one picture to the next except the glyph table, which is built
 * once.
 */
#include "SkinPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>
#include <map>

namespace {

// Serves both as the number of dots in the spinner's ring and as its number of frames, so the ring
// has turned exactly once when the animation starts over. drawFrames() uses 12 - age as a dot's
// radius, with age running up to one less than this number, so 12 is the highest value that keeps
// the radii above zero.
constexpr int kSpinnerFrames = 8;

// Every glyph is drawn in a 100 x 100 box that the painter maps onto the picture.
// hole: the colour of details cut into a glyph (the background's, or white).
using Glyph = std::function<void(QPainter &, const QColor &, const QColor &)>;

// The round caps reach half the width beyond the end points: the "plus" glyph's lines run from 18
// to 82 with width 12 and so cover 12 to 88. Leave that much room to the edge of the box when
// placing a line.
QPen strokePen(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Places a head and shoulders by fractions of the box, so the same figure fills a whole picture, a
// mosaic tile or a part of a glyph. In the full 100 x 100 box the head is centred at (50, 38) with
// radius 17 and ends at y 55; the shoulders' curve peaks at 0.25 * 100 + 0.75 * 62 = 71.5, which
// leaves a gap as the neck.
void drawPerson(QPainter &p, const QColor &figure, const QRectF &box)
{
    // Saved and restored so that the caller's pen and brush survive the call; the figure changes
    // both.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(figure);
    const qreal w = box.width();
    const qreal h = box.height();
    p.drawEllipse(QPointF(box.left() + w * 0.5, box.top() + h * 0.38), w * 0.17, h * 0.17);
    QPainterPath shoulders;
    shoulders.moveTo(box.left() + w * 0.18, box.bottom());
    shoulders.cubicTo(box.left() + w * 0.18, box.top() + h * 0.62, box.left() + w * 0.82,
        box.top() + h * 0.62, box.left() + w * 0.82, box.bottom());
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.restore();
}

// The boxes of n persons in a mosaic of the 100 x 100 box.
QList<QRectF> mosaicBoxes(int n)
{
    // Coordinates are in the 100 x 100 box. Up to four persons get 46-wide tiles (one person gets
    // a single tile of 80), more get tiles of 30 in two rows.
    QList<QRectF> boxes;
    const qreal gap = 4;
    // Zero and negative counts end up here too, so there is at least one box.
    if (n <= 1) {
        boxes << QRectF(10, 10, 80, 80);
    } else if (n == 2) {
        // Tiles of 46 starting at 4 and at 50 meet in the middle and leave the gap of 4 at the
        // outer edges: 4 + 46 = 50 and 50 + 46 = 96.
        boxes << QRectF(gap, 26, 46, 46) << QRectF(50, 26, 46, 46);
    } else if (n == 3) {
        boxes << QRectF(27, gap, 46, 46) << QRectF(gap, 50, 46, 46) << QRectF(50, 50, 46, 46);
    } else if (n == 4) {
        boxes << QRectF(gap, gap, 46, 46) << QRectF(50, gap, 46, 46) << QRectF(gap, 50, 46, 46)
              << QRectF(50, 50, 46, 46);
    } else {
        const qreal s = 30;
        // Five persons make rows of two and three. Six or more make two rows of three, so a larger
        // count still shows six persons.
        const int top = n == 5 ? 2 : 3;
        // Centres a row of tiles. Three tiles take 3 * 30 + 2 * 4 = 98, so they start at x 1, 35
        // and 69; two take 64 and start at 18 and 52.
        const auto row = [&](int count, qreal y) {
            for (int i = 0; i < count; ++i)
                boxes << QRectF((100 - count * s - (count - 1) * gap) / 2 + i * (s + gap), y, s, s);
        };
        row(top, 17);
        row(3, 53);
    }
    return boxes;
}

// Paints the rounded background, then a tile and a white figure for each box. The foreground
// colours the tiles, not the persons.
void drawMosaic(QPainter &p, const QColor &fg, const QColor &bg, int n)
{
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(0, 0, 100, 100), 16, 16);
    for (const QRectF &box : mosaicBoxes(n)) {
        // Tints the tiles by their column so that neighbours can be told apart: a box at x 4 gets
        // factor 100, the plain foreground, while one at x 50 gets 100 + 4 * 5 = 120 and is
        // lighter. Boxes in the same column share their tint.
        p.setBrush(fg.lighter(100 + 4 * int(box.left() / 10)));
        p.drawRoundedRect(box, 8, 8);
        drawPerson(p, QColor(255, 255, 255), box);
    }
}

// A two-dimensional code of 25 x 25 modules on a quiet zone: three finder squares and a fixed
// pseudo-random field (the same picture at every build).
void drawBarcode(QPainter &p, const QColor &fg, const QColor &bg)
{
    constexpr int kModules = 25;
    constexpr qreal kQuiet = 6;
    // The quiet zone takes 6 on both sides, so a module is 88 / 25 = 3.52 units wide. Module edges
    // therefore rarely fall on whole pixels.
    const qreal module = (100 - 2 * kQuiet) / kModules;
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRect(QRectF(0, 0, 100, 100));
    // Draws one module with the current brush. The extra 0.05 makes neighbours overlap slightly,
    // because smoothed edges that merely touch would show the background as a thin line between
    // them.
    const auto cell = [&](int x, int y) {
        p.drawRect(QRectF(kQuiet + x * module, kQuiet + y * module, module + 0.05, module + 0.05));
    };
    // Keeps the random field out of three corners of 8 x 8 modules: the 7 of a finder square and
    // one more that stays empty to set it apart from the field.
    const auto inFinder = [](int x, int y) {
        return (x < 8 && y < 8) || (x >= kModules - 8 && y < 8) || (x < 8 && y >= kModules - 8);
    };
    p.setBrush(fg);
    // The fixed start value makes the field repeatable. The arithmetic is unsigned 32-bit, so it
    // wraps around by definition and gives the same sequence on each platform.
    quint32 state = 0x9E3779B9u;
    for (int y = 0; y < kModules; ++y) {
        for (int x = 0; x < kModules; ++x) {
            // Stepped for each module, also for those in the corners, so a module's value depends
            // on its place alone and not on the outline of the finder areas.
            state = state * 1664525u + 1013904223u;
            // Takes the upper half of the state, since the low bits of such a generator repeat
            // after short periods. A remainder of 0 or 1 out of five sets about two modules in
            // five.
            if (!inFinder(x, y) && (state >> 16) % 5 < 2)
                cell(x, y);
        }
    }
    // The squares sit at the top left, top right and bottom left; 25 - 7 = 18 is the first column
    // or row of the far ones. The fourth corner belongs to the random field.
    for (const QPoint &corner :
        { QPoint(0, 0), QPoint(kModules - 7, 0), QPoint(0, kModules - 7) }) {
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                // The outer ring is one module wide and the centre covers places 2 to 4. Places 1
                // and 5 between them are left in the background colour.
                const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
                const bool centre = x >= 2 && x <= 4 && y >= 2 && y <= 4;
                if (ring || centre)
                    cell(corner.x() + x, corner.y() + y);
            }
        }
    }
}

// A five-pointed star as one closed path: ten points, 36 degrees apart, that lie in turn on the
// outer radius and on 0.45 of it.
void drawStar(QPainter &p, const QColor &c, const QPointF &centre, qreal outer)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? outer * 0.45 : outer;
        // Starts at -90 degrees, which is straight up because y grows downwards, so the even
        // points are the tips and the first tip points upwards.
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(centre.x() + r * qCos(a), centre.y() + r * qSin(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(star);
}

// A round status mark with the white ring it wears on photos.
void drawStatus(QPainter &p, const QColor &c, const std::function<void(QPainter &)> &mark)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRectF(0, 0, 100, 100));
    p.setBrush(c);
    p.drawEllipse(QRectF(14, 14, 72, 72));
    // The "dot" glyph passes an empty function for a plain mark, and calling an empty
    // std::function would throw. The mark is drawn last so that it lies on the coloured disc.
    if (mark)
        mark(p);
}

// Finds the glyphs by the picture's kind. An entry gets the painter already mapped to the 100 x
// 100 box, the foreground colour and the hole colour, and draws straight away. To add a kind, add
// an entry; its name must be unique here and must not be one that draw() or drawStrip() handles
// earlier, because they would take the picture first.
const std::map<QString, Glyph> &glyphs()
{
    // Built at the first call and kept until the program ends, so the references and iterators
    // that draw() gets from it stay valid.
    static const std::map<QString, Glyph> table = {
        { QStringLiteral("disc"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawEllipse(QRectF(0, 0, 100, 100));
            } },
        { QStringLiteral("ring"),
            [](QPainter &p, const QColor &c, const QColor &) {
                // drawEllipse() fills with the current brush, and drawBackground() may have left
                // one set. Without this line the ring would then come out as a filled disc.
                p.setBrush(Qt::NoBrush);
                // A pen straddles its outline: with width 6 on a box that starts at 3 the stroke
                // covers 0 to 6 and just touches the picture's edge without being cut off.
                p.setPen(QPen(c, 6));
                p.drawEllipse(QRectF(3, 3, 94, 94));
                // A second, translucent ring just inside the first. It takes the red, green and
                // blue of the foreground and replaces its alpha by 90.
                p.setPen(QPen(QColor(c.red(), c.green(), c.blue(), 90), 3));
                p.drawEllipse(QRectF(8, 8, 84, 84));
            } },
        { QStringLiteral("plus"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(strokePen(c, 12));
                p.drawLine(QPointF(50, 18), QPointF(50, 82));
                p.drawLine(QPointF(18, 50), QPointF(82, 50));
            } },
        { QStringLiteral("minus"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(strokePen(c, 12));
                p.drawLine(QPointF(18, 50), QPointF(82, 50));
                p.setPen(strokePen(QColor(c.red(), c.green(), c.blue(), 60), 4));
                p.drawEllipse(QRectF(6, 6, 88, 88));
            } },
        { QStringLiteral("cross"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(strokePen(c, 12));
                p.drawLine(QPointF(24, 24), QPointF(76, 76));
                p.drawLine(QPointF(76, 24), QPointF(24, 76));
            } },
        { QStringLiteral("tick"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(strokePen(c, 12));
                p.drawPolyline(QPolygonF({ QPointF(20, 52), QPointF(42, 74), QPointF(80, 28) }));
            } },
        { QStringLiteral("box"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                p.setBrush(hole);
                // The pen of 8 on a box from 8 to 92 puts the outer edge at 4 and 96, the same as
                // the filled square of "boxtick", so the two states of a check box cover the same
                // area. Change both together.
                p.setPen(QPen(c, 8));
                p.drawRoundedRect(QRectF(8, 8, 84, 84), 14, 14);
            } },
        { QStringLiteral("boxtick"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawRoundedRect(QRectF(4, 4, 92, 92), 16, 16);
                p.setPen(strokePen(hole, 12));
                p.drawPolyline(QPolygonF({ QPointF(24, 52), QPointF(44, 72), QPointF(78, 30) }));
            } },
        { QStringLiteral("arrowright"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawPolygon(QPolygonF({ QPointF(30, 15), QPointF(80, 50), QPointF(30, 85) }));
            } },
        { QStringLiteral("arrowleft"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                // The points of "arrowright" mirrored at x = 50: 30 becomes 70 and 80 becomes 20.
                // "arrowdown" is the same triangle with x and y swapped.
                p.drawPolygon(QPolygonF({ QPointF(70, 15), QPointF(20, 50), QPointF(70, 85) }));
            } },
        { QStringLiteral("arrowdown"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawPolygon(QPolygonF({ QPointF(15, 30), QPointF(85, 30), QPointF(50, 80) }));
            } },
        { QStringLiteral("bell"),
            [](QPainter &p, const QColor &c, const QColor &) {
                QPainterPath bell;
                bell.moveTo(20, 72);
                // The two curves mirror each other at x = 50 and meet at the top in (50, 20),
                // where the knob sits; the clapper hangs below the flat edge at y 72.
                bell.cubicTo(30, 62, 26, 22, 50, 20);
                bell.cubicTo(74, 22, 70, 62, 80, 72);
                bell.closeSubpath();
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawPath(bell);
                p.drawEllipse(QRectF(42, 72, 16, 14));
                p.drawEllipse(QRectF(45, 10, 10, 10));
            } },
        { QStringLiteral("clock"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(QPen(c, 9));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(QRectF(12, 12, 76, 76));
                p.setPen(strokePen(c, 8));
                p.drawLine(QPointF(50, 50), QPointF(50, 26));
                p.drawLine(QPointF(50, 50), QPointF(68, 60));
            } },
        { QStringLiteral("calendar"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(QPen(c, 7));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(14, 20, 72, 66), 8, 8);
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawRect(QRectF(14, 20, 72, 16));
                p.drawRect(QRectF(30, 10, 7, 18));
                p.drawRect(QRectF(63, 10, 7, 18));
                for (int r = 0; r < 2; ++r)
                    for (int k = 0; k < 3; ++k)
                        p.drawRect(QRectF(26 + k * 18, 46 + r * 18, 10, 10));
            } },
        { QStringLiteral("report"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(QPen(c, 7));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(20, 10, 60, 80), 6, 6);
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                // The three bars stand on one base line: 58 + 20, 44 + 34 and 30 + 48 all give 78.
                p.drawRect(QRectF(32, 58, 9, 20));
                p.drawRect(QRectF(46, 44, 9, 34));
                p.drawRect(QRectF(60, 30, 9, 48));
            } },
        { QStringLiteral("building"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawRect(QRectF(22, 14, 56, 76));
                p.setBrush(hole);
                for (int r = 0; r < 4; ++r)
                    for (int k = 0; k < 3; ++k)
                        p.drawRect(QRectF(30 + k * 15, 22 + r * 15, 9, 9));
                // The door starts at 76, where the lowest row of windows ends (22 + 3 * 15 + 9),
                // and reaches the foot of the wall at 90.
                p.drawRect(QRectF(44, 76, 12, 14));
            } },
        { QStringLiteral("folder"),
            [](QPainter &p, const QColor &c, const QColor &) {
                QPainterPath folder;
                folder.moveTo(8, 22);
                folder.lineTo(38, 22);
                folder.lineTo(46, 32);
                folder.lineTo(92, 32);
                folder.lineTo(92, 84);
                folder.lineTo(8, 84);
                folder.closeSubpath();
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawPath(folder);
                // The lighter front starts at 42 while the folder's body starts at 32, so a darker
                // strip of the back stays visible above it.
                p.setBrush(c.lighter(125));
                p.drawRect(QRectF(8, 42, 84, 42));
            } },
        { QStringLiteral("alert"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawEllipse(QRectF(4, 4, 92, 92));
                // The mark is painted in the hole colour, not cut out, so it is opaque white in a
                // picture without a background.
                p.setBrush(hole);
                p.drawRoundedRect(QRectF(43, 20, 14, 40), 5, 5);
                p.drawEllipse(QRectF(43, 66, 14, 14));
            } },
        // A sheet with its corner folded and lines of text: the file-type icons, told apart by
        // colour.
        { QStringLiteral("filepage"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                QPainterPath sheet;
                sheet.moveTo(16, 4);
                sheet.lineTo(64, 4);
                sheet.lineTo(86, 26);
                sheet.lineTo(86, 96);
                sheet.lineTo(16, 96);
                sheet.closeSubpath();
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawPath(sheet);
                QPainterPath fold;
                fold.moveTo(64, 4);
                fold.lineTo(64, 26);
                fold.lineTo(86, 26);
                fold.closeSubpath();
                p.setBrush(c.lighter(140));
                p.drawPath(fold);
                p.setPen(strokePen(hole, 6));
                // The last line of text ends at 56 instead of 74, as the end of a paragraph does.
                // The first lies at 48, well below the fold, which ends at 26.
                for (int y : { 48, 62, 76 })
                    p.drawLine(QPointF(28, y), QPointF(y == 76 ? 56 : 74, y));
            } },
        { QStringLiteral("info"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawEllipse(QRectF(4, 4, 92, 92));
                p.setBrush(hole);
                p.drawEllipse(QRectF(43, 20, 14, 14));
                p.drawRoundedRect(QRectF(43, 42, 14, 38), 5, 5);
            } },
        { QStringLiteral("mute"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawPolygon(QPolygonF({ QPointF(14, 38), QPointF(32, 38), QPointF(54, 18),
                    QPointF(54, 82), QPointF(32, 62), QPointF(14, 62) }));
                p.setPen(strokePen(c, 9));
                p.drawLine(QPointF(66, 36), QPointF(88, 64));
                p.drawLine(QPointF(88, 36), QPointF(66, 64));
            } },
        { QStringLiteral("phone"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(QPen(c, 8));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(28, 10, 44, 80), 9, 9);
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawRect(QRectF(42, 18, 16, 5));
                p.drawEllipse(QRectF(44, 74, 12, 10));
            } },
        { QStringLiteral("trash"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawRect(QRectF(18, 22, 64, 9));
                p.drawRect(QRectF(40, 12, 20, 10));
                QPainterPath bin;
                bin.moveTo(24, 36);
                bin.lineTo(76, 36);
                bin.lineTo(70, 90);
                bin.lineTo(30, 90);
                bin.closeSubpath();
                p.drawPath(bin);
                p.setPen(strokePen(hole, 5));
                p.drawLine(QPointF(42, 46), QPointF(42, 80));
                p.drawLine(QPointF(58, 46), QPointF(58, 80));
            } },
        // The text toolbar's style buttons: a bold B, a slanted I and an underlined U.
        { QStringLiteral("letterbold"),
            [](QPainter &p, const QColor &c, const QColor &) {
                QPainterPath b;
                b.moveTo(32, 80);
                b.lineTo(32, 20);
                b.lineTo(52, 20);
                b.cubicTo(70, 20, 70, 48, 52, 48);
                b.lineTo(32, 48);
                // Starts the lower bowl as a second part of the path where the upper one ended,
                // without drawing a line between them. The path is stroked with no brush, as a
                // fill would close both bowls.
                b.moveTo(52, 48);
                b.lineTo(56, 48);
                b.cubicTo(76, 48, 76, 80, 56, 80);
                b.lineTo(32, 80);
                p.setBrush(Qt::NoBrush);
                p.setPen(strokePen(c, 11));
                p.drawPath(b);
            } },
        { QStringLiteral("letteritalic"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(strokePen(c, 8));
                p.drawLine(QPointF(56, 20), QPointF(44, 80));
                // The cross strokes are centred on the ends of the slanted stem: 44 to 68 around
                // 56 at the top and 32 to 56 around 44 at the bottom.
                p.drawLine(QPointF(44, 20), QPointF(68, 20));
                p.drawLine(QPointF(32, 80), QPointF(56, 80));
            } },
        { QStringLiteral("letterunderline"),
            [](QPainter &p, const QColor &c, const QColor &) {
                QPainterPath u;
                u.moveTo(32, 16);
                u.lineTo(32, 50);
                u.cubicTo(32, 76, 68, 76, 68, 50);
                u.lineTo(68, 16);
                p.setBrush(Qt::NoBrush);
                p.setPen(strokePen(c, 8));
                p.drawPath(u);
                p.drawLine(QPointF(24, 86), QPointF(76, 86));
            } },
        // The tabs of the emoji classes.
        { QStringLiteral("smiley"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setBrush(Qt::NoBrush);
                p.setPen(strokePen(c, 7));
                p.drawEllipse(QRectF(10, 10, 80, 80));
                // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock.
                // From 200 degrees over a span of 140 it passes 270, the lowest point, which gives
                // a smile.
                p.drawArc(QRectF(30, 34, 40, 36), 200 * 16, 140 * 16);
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawEllipse(QPointF(37, 40), 6, 6);
                p.drawEllipse(QPointF(63, 40), 6, 6);
            } },
        { QStringLiteral("flower"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                for (int i = 0; i < 5; ++i) {
                    const qreal a = -M_PI / 2 + i * 2 * M_PI / 5;
                    // The petals' centres lie 24 from the middle with a radius of 18, so
                    // neighbours overlap but a gap of radius 6 stays open in the middle. The
                    // centre drawn afterwards, with radius 12, covers it.
                    p.drawEllipse(QPointF(50 + 24 * qCos(a), 50 + 24 * qSin(a)), 18, 18);
                }
                p.setBrush(hole);
                p.drawEllipse(QPointF(50, 50), 12, 12);
            } },
        { QStringLiteral("star"),
            [](QPainter &p, const QColor &c, const QColor &) {
                // The centre lies 3 below the middle because the star reaches 44 upwards but only
                // 44 * cos(36 degrees) = 35.6 downwards.
                drawStar(p, c, QPointF(50, 53), 44);
            } },
        { QStringLiteral("gear"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                for (int i = 0; i < 8; ++i) {
                    // Saved and restored for each tooth, since translate() and rotate() add to the
                    // current transformation and would otherwise pile up over the loop.
                    p.save();
                    p.translate(50, 50);
                    p.rotate(i * 45);
                    // A tooth spans 24 to 46 from the centre. The body drawn next has radius 32
                    // and overlaps its root, so no seam shows between them.
                    p.drawRoundedRect(QRectF(-9, -46, 18, 22), 4, 4);
                    p.restore();
                }
                p.drawEllipse(QPointF(50, 50), 32, 32);
                p.setBrush(hole);
                p.drawEllipse(QPointF(50, 50), 13, 13);
            } },
        { QStringLiteral("grid"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawRoundedRect(QRectF(12, 12, 34, 34), 6, 6);
                p.drawRoundedRect(QRectF(54, 12, 34, 34), 6, 6);
                p.drawRoundedRect(QRectF(12, 54, 34, 34), 6, 6);
                p.setBrush(c.lighter(140));
                p.drawRoundedRect(QRectF(54, 54, 34, 34), 6, 6);
            } },
        { QStringLiteral("picture"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(QPen(c, 7));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(10, 18, 80, 64), 6, 6);
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawPolygon(QPolygonF({ QPointF(16, 76), QPointF(40, 46), QPointF(56, 64),
                    QPointF(66, 54), QPointF(84, 76) }));
                p.drawEllipse(QRectF(62, 28, 14, 14));
            } },
        { QStringLiteral("docs"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                QPainterPath page;
                page.moveTo(20, 8);
                page.lineTo(62, 8);
                page.lineTo(80, 26);
                page.lineTo(80, 92);
                page.lineTo(20, 92);
                page.closeSubpath();
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawPath(page);
                p.setBrush(hole);
                for (int i = 0; i < 3; ++i)
                    p.drawRect(QRectF(30, 40 + i * 14, 40, 6));
            } },
        { QStringLiteral("film"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawRoundedRect(QRectF(8, 20, 84, 60), 8, 8);
                p.setBrush(hole);
                for (int i = 0; i < 5; ++i) {
                    // The holes start at 14, 30, 46, 62 and 78 and end at 86, which leaves 6 free
                    // at both ends of the strip; the rows keep 4 from its upper and lower edge.
                    p.drawRect(QRectF(14 + i * 16, 24, 8, 7));
                    p.drawRect(QRectF(14 + i * 16, 69, 8, 7));
                }
                p.drawPolygon(QPolygonF({ QPointF(42, 38), QPointF(62, 50), QPointF(42, 62) }));
            } },
        { QStringLiteral("note"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawEllipse(QRectF(18, 62, 26, 20));
                p.drawEllipse(QRectF(56, 54, 26, 20));
                p.drawRect(QRectF(38, 16, 7, 56));
                p.drawRect(QRectF(76, 10, 7, 56));
                p.drawPolygon(QPolygonF(
                    { QPointF(38, 16), QPointF(83, 10), QPointF(83, 22), QPointF(38, 28) }));
            } },
        { QStringLiteral("dots"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                for (int i = 0; i < 3; ++i)
                    p.drawEllipse(QRectF(12 + i * 28, 40, 20, 20));
            } },
        { QStringLiteral("dot"),
            [](QPainter &p, const QColor &c, const QColor &) { drawStatus(p, c, {}); } },
        { QStringLiteral("dotminus"),
            [](QPainter &p, const QColor &c, const QColor &) {
                // The mark is drawn by the same painter after the discs, in white whatever the
                // foreground is. With its round caps the line covers 25 to 75 and stays within the
                // coloured disc of 14 to 86.
                drawStatus(p, c, [](QPainter &q) {
                    q.setPen(strokePen(QColor(255, 255, 255), 14));
                    q.drawLine(QPointF(32, 50), QPointF(68, 50));
                });
            } },
        { QStringLiteral("dotclock"),
            [](QPainter &p, const QColor &c, const QColor &) {
                drawStatus(p, c, [](QPainter &q) {
                    q.setPen(strokePen(QColor(255, 255, 255), 10));
                    q.drawLine(QPointF(50, 50), QPointF(50, 28));
                    q.drawLine(QPointF(50, 50), QPointF(66, 60));
                });
            } },
        // Title-bar buttons: thin strokes, drawn small in their square.
        { QStringLiteral("winmin"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(strokePen(c, 5));
                p.drawLine(QPointF(34, 52), QPointF(66, 52));
            } },
        { QStringLiteral("winmax"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(QPen(c, 5));
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(35, 35, 30, 30));
            } },
        { QStringLiteral("winrestore"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(QPen(c, 5));
                p.setBrush(Qt::NoBrush);
                // The window behind shows only its top and right edges. The front one is drawn
                // without a fill, so the hidden part of the other has to be left out rather than
                // painted over.
                p.drawPolyline(QPolygonF({ QPointF(40, 33), QPointF(67, 33), QPointF(67, 60) }));
                p.drawRect(QRectF(33, 40, 27, 27));
            } },
        { QStringLiteral("winclose"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(strokePen(c, 5));
                p.drawLine(QPointF(36, 36), QPointF(64, 64));
                p.drawLine(QPointF(64, 36), QPointF(36, 64));
            } },
        { QStringLiteral("pin"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(strokePen(c, 5));
                p.setBrush(Qt::NoBrush);
                p.drawPolygon(QPolygonF({ QPointF(42, 30), QPointF(58, 30), QPointF(56, 48),
                    QPointF(64, 56), QPointF(36, 56), QPointF(44, 48) }));
                p.drawLine(QPointF(50, 56), QPointF(50, 72));
            } },
        // The client's mark: a speech bubble.
        { QStringLiteral("logo"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                QPainterPath bubble;
                bubble.addRoundedRect(QRectF(6, 10, 88, 64), 22, 22);
                bubble.moveTo(24, 70);
                bubble.lineTo(18, 94);
                bubble.lineTo(44, 72);
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawPath(bubble.simplified());
                p.setBrush(hole);
                // The three dots lie at x 30, 50 and 70 on y 42, the middle of the bubble's body,
                // which spans 10 to 74. The "loginbg" kind in drawStrip() repeats these shapes, so
                // change both together.
                for (int i = 0; i < 3; ++i)
                    p.drawEllipse(QPointF(30 + i * 20, 42), 7, 7);
            } },
        // The small chevrons of drop-down buttons, centred in their picture.
        { QStringLiteral("chevrondown"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(strokePen(c, 7));
                p.drawPolyline(QPolygonF({ QPointF(36, 44), QPointF(50, 58), QPointF(64, 44) }));
            } },
        { QStringLiteral("chevronup"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(strokePen(c, 7));
                p.drawPolyline(QPolygonF({ QPointF(36, 56), QPointF(50, 42), QPointF(64, 56) }));
            } },
        { QStringLiteral("search"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(QPen(c, 10));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(QRectF(14, 14, 52, 52));
                p.setPen(strokePen(c, 12));
                // The handle starts 28 from the lens's centre at (40, 40), inside the ring's
                // stroke of 21 to 31, so it joins the ring without reaching into the glass.
                p.drawLine(QPointF(60, 60), QPointF(86, 86));
            } },
        { QStringLiteral("useradd"),
            [](QPainter &p, const QColor &c, const QColor &) {
                // The person takes the left 76 units so that the plus fits at the upper right.
                // drawPerson() restores the painter, and the pen for the plus is set after it.
                drawPerson(p, c, QRectF(0, 10, 76, 86));
                p.setPen(strokePen(c, 9));
                p.drawLine(QPointF(80, 16), QPointF(80, 46));
                p.drawLine(QPointF(65, 31), QPointF(95, 31));
            } },
        { QStringLiteral("radiooff"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                p.setBrush(hole);
                p.setPen(QPen(c, 8));
                p.drawEllipse(QRectF(8, 8, 84, 84));
            } },
        { QStringLiteral("radioon"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                p.setBrush(hole);
                p.setPen(QPen(c, 8));
                p.drawEllipse(QRectF(8, 8, 84, 84));
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawEllipse(QRectF(28, 28, 44, 44));
            } },
        // The colour picker's cursor: a white ring with a dark edge, seen on every colour.
        { QStringLiteral("target"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setBrush(Qt::NoBrush);
                // Both rings follow the same circle. The dark one is 24 wide and the coloured one
                // over it 12, so an edge of 6 remains visible on the inside and on the outside.
                p.setPen(QPen(QColor(0, 0, 0, 160), 24));
                p.drawEllipse(QRectF(16, 16, 68, 68));
                p.setPen(QPen(c, 12));
                p.drawEllipse(QRectF(16, 16, 68, 68));
            } },
        { QStringLiteral("dotcross"),
            [](QPainter &p, const QColor &c, const QColor &) {
                drawStatus(p, c, [](QPainter &q) {
                    q.setPen(strokePen(QColor(255, 255, 255), 10));
                    q.drawLine(QPointF(36, 36), QPointF(64, 64));
                    q.drawLine(QPointF(64, 36), QPointF(36, 64));
                });
            } },
        // The screen capture's tools.
        { QStringLiteral("arrowdiag"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(strokePen(c, 9));
                // The shaft stops at (70, 30), inside the head, because its round cap would
                // otherwise stick out beyond the tip at (84, 16).
                p.drawLine(QPointF(20, 80), QPointF(70, 30));
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawPolygon(QPolygonF({ QPointF(84, 16), QPointF(78, 50), QPointF(50, 22) }));
            } },
        { QStringLiteral("pencil"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawPolygon(QPolygonF(
                    { QPointF(64, 14), QPointF(86, 36), QPointF(38, 84), QPointF(16, 62) }));
                p.drawPolygon(QPolygonF({ QPointF(14, 68), QPointF(32, 86), QPointF(10, 90) }));
                // The strip along the shaft is a fixed white and does not follow the hole colour.
                p.setBrush(QColor(255, 255, 255));
                p.drawPolygon(QPolygonF(
                    { QPointF(58, 20), QPointF(64, 26), QPointF(26, 64), QPointF(20, 58) }));
            } },
        { QStringLiteral("lettert"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawRect(QRectF(16, 14, 68, 14));
                p.drawRect(QRectF(43, 14, 14, 72));
                p.drawRect(QRectF(34, 76, 32, 10));
            } },
        { QStringLiteral("undo"),
            [](QPainter &p, const QColor &c, const QColor &) {
                p.setPen(strokePen(c, 10));
                // drawPath() fills an open path as if it were closed, so the brush has to be off
                // for the curved stroke. It is set again for the arrowhead, which covers the start
                // of the stroke at (30, 40).
                p.setBrush(Qt::NoBrush);
                QPainterPath turn;
                turn.moveTo(30, 40);
                turn.lineTo(62, 40);
                turn.cubicTo(92, 40, 92, 84, 62, 84);
                turn.lineTo(36, 84);
                p.drawPath(turn);
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawPolygon(QPolygonF({ QPointF(10, 40), QPointF(38, 18), QPointF(38, 62) }));
            } },
        { QStringLiteral("disk"),
            [](QPainter &p, const QColor &c, const QColor &hole) {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawRoundedRect(QRectF(12, 12, 76, 76), 8, 8);
                p.setBrush(hole);
                p.drawRect(QRectF(28, 12, 40, 24));
                p.drawRoundedRect(QRectF(24, 52, 52, 30), 4, 4);
                p.setBrush(c);
                p.drawRect(QRectF(54, 16, 9, 16));
            } },
    };
    return table;
}

// Paints the shape behind a glyph in the 100 x 100 box. Nothing is drawn for an invalid background
// or the shape "none"; a shape other than "circle" and "round", an empty one included, gives the
// full square. draw() tests the same condition for the glyph's margin, so the two have to change
// together.
void drawBackground(QPainter &p, const SkinPicture &picture)
{
    if (!picture.background.isValid() || picture.shape == QLatin1String("none"))
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(picture.background);
    if (picture.shape == QLatin1String("circle"))
        p.drawEllipse(QRectF(0, 0, 100, 100));
    else if (picture.shape == QLatin1String("round"))
        p.drawRoundedRect(QRectF(0, 0, 100, 100), 18, 18);
    else
        p.drawRect(QRectF(0, 0, 100, 100));
}

// Pictures whose shape follows their pixel size rather than a square box.
bool drawStrip(QPainter &p, const SkinPicture &picture)
{
    // The painter is not scaled yet, so these are pixels. The function returns true once it has
    // drawn the picture and false, with nothing drawn, for a kind that is not its own; draw()
    // relies on that to go on with the same image.
    const qreal w = picture.size.width();
    const qreal h = picture.size.height();
    const QColor &c = picture.foreground;
    if (picture.kind == QLatin1String("fill")) {
        // One colour, or the foreground on the left half and the background on the right.
        p.fillRect(QRectF(0, 0, w, h), c);
        if (picture.background.isValid()) {
            // Rounded down, and the right part takes the remainder, so an odd width is still
            // filled: 5 pixels give 2 on the left and 3 on the right.
            const int half = picture.size.width() / 2;
            p.fillRect(QRect(half, 0, picture.size.width() - half, picture.size.height()),
                picture.background);
        }
        return true;
    }
    if (picture.kind == QLatin1String("hline")) {
        // The gradient runs over the picture's width and holds the full colour between 20 and 80
        // percent: in a line of 100 pixels the first 20 fade in and the last 20 fade out.
        QLinearGradient fade(0, 0, w, 0);
        fade.setColorAt(0, QColor(c.red(), c.green(), c.blue(), 0));
        fade.setColorAt(0.2, c);
        fade.setColorAt(0.8, c);
        fade.setColorAt(1, QColor(c.red(), c.green(), c.blue(), 0));
        p.fillRect(QRectF(0, 0, w, h), fade);
        return true;
    }
    if (picture.kind == QLatin1String("panel")) {
        // A menu's background, cut in nine slices: the fill, a one-pixel frame, round corners.
        const QColor fill = picture.background.isValid() ? picture.background : QColor(Qt::white);
        p.setPen(QPen(c, 1));
        p.setBrush(fill);
        // The half-pixel inset puts the one-pixel pen in the middle of the outermost pixels, so it
        // fills them fully instead of smearing over two rows. The bubbles and the pop-up arrow use
        // the same offset.
        p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
        return true;
    }
    if (picture.kind == QLatin1String("shadow")) {
        // A window's drop shadow in nine slices: it fades out over the outer 4 pixels; the
        // window paints its body over the rest.
        for (int i = 0; i < 4; ++i) {
            p.setPen(QPen(QColor(c.red(), c.green(), c.blue(), 14 + 14 * i), 1));
            p.setBrush(Qt::NoBrush);
            // Four nested frames, each one pixel further in. Their alpha values are 14, 28, 42 and
            // 56 from the outside to the inside and replace the foreground's own; the radius
            // shrinks from 6 to 3 to keep the corners parallel.
            p.drawRoundedRect(QRectF(i + 0.5, i + 0.5, w - 2 * i - 1, h - 2 * i - 1), 6 - i, 6 - i);
        }
        return true;
    }
    // The frames of the message cards, sliced by the page's border image: a body with a tail
    // towards the head on the left or the right, or none.
    if (picture.kind == QLatin1String("bubbleleft") || picture.kind == QLatin1String("bubbleright")
        || picture.kind == QLatin1String("bubble")) {
        const bool left = picture.kind == QLatin1String("bubbleleft");
        const bool right = picture.kind == QLatin1String("bubbleright");
        const qreal tail = left || right ? 6 : 0;
        // The body gives up 6 pixels on the side of the tail. At a width of 40 it spans 6.5 to
        // 39.5 with the tail on the left, 0.5 to 33.5 with it on the right and 0.5 to 39.5 without
        // one.
        const QRectF body(left ? tail + 0.5 : 0.5, 0.5, w - tail - 1, h - 1);
        QPainterPath frame;
        frame.addRoundedRect(body, 9, 9);
        if (left || right) {
            QPainterPath point;
            const qreal edge = left ? body.left() : body.right();
            const qreal tip = left ? 0.5 : w - 0.5;
            // The tail sits at a fixed height, from 9 to 17 with its tip at 12, just below the
            // rounded corner. The body's side is straight down to h - 9.5, so the picture has to
            // be at least 27 pixels high for the whole foot of the tail to lie on it.
            point.moveTo(edge, 9);
            point.lineTo(tip, 12);
            point.lineTo(edge, 17);
            point.closeSubpath();
            // Joins both shapes into one outline. Drawn one after the other, the pen would also
            // trace the body's edge across the foot of the tail.
            frame = frame.united(point);
        }
        const QColor fill
            = picture.background.isValid() ? picture.background : QColor(255, 255, 255);
        p.setPen(QPen(c, 1));
        p.setBrush(fill);
        p.drawPath(frame);
        return true;
    }
    // The corner of a bubble, pointing from its top towards the head.
    if (picture.kind == QLatin1String("cornerleft")
        || picture.kind == QLatin1String("cornerright")) {
        QPainterPath corner;
        if (picture.kind == QLatin1String("cornerleft")) {
            // A right-angled triangle that fills the half above the diagonal: the right angle is
            // at the top right here and at the top left in the mirrored case below.
            corner.moveTo(0, 0);
            corner.lineTo(w, 0);
            corner.lineTo(w, h);
        } else {
            corner.moveTo(w, 0);
            corner.lineTo(0, 0);
            corner.lineTo(0, h);
        }
        corner.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(corner);
        return true;
    }
    if (picture.kind == QLatin1String("vline")) {
        // A separator between buttons, fading out at both ends.
        QLinearGradient fade(0, 0, 0, h);
        fade.setColorAt(0, QColor(c.red(), c.green(), c.blue(), 0));
        fade.setColorAt(0.25, c);
        fade.setColorAt(0.75, c);
        fade.setColorAt(1, QColor(c.red(), c.green(), c.blue(), 0));
        p.fillRect(QRectF(0, 0, w, h), fade);
        return true;
    }
    if (picture.kind == QLatin1String("frame")) {
        // A one-pixel frame around a clear inside.
        p.setRenderHint(QPainter::Antialiasing, false);
        // Smoothing was switched off above so that the frame consists of hard pixels in the full
        // colour. The hint needs no reset, since draw() returns this picture right after and makes
        // a new painter for the next.
        p.setPen(QPen(c, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
        return true;
    }
    if (picture.kind == QLatin1String("stroke")) {
        // A horizontal line whose thickness grows with the count, for the line-width buttons.
        const qreal thick = h * (0.08 + 0.06 * picture.count);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // The line is centred and takes 70 percent of the width. With a height of 20, a count of 2
        // gives 20 * (0.08 + 0.12) = 4 pixels; from a count of 16 on the line would be thicker
        // than the picture is high.
        p.drawRoundedRect(QRectF(w * 0.15, (h - thick) / 2, w * 0.7, thick), thick / 2, thick / 2);
        return true;
    }
    // The arrow of a pop-up bubble: a triangle whose base lies on the bubble's one-pixel edge,
    // with the bubble's fill on the far side of the base, so it covers the edge it opens.
    if (picture.kind == QLatin1String("pointerdown")
        || picture.kind == QLatin1String("pointerup")) {
        const bool down = picture.kind == QLatin1String("pointerdown");
        const qreal tip = w / 2;
        // The triangle is half as high as it is wide, so its sides slope at 45 degrees. For a
        // picture of 12 x 8 pointing down the base lies at 8 - 6 - 0.5 = 1.5 and the tip at 7.5.
        // The height must exceed w / 2 + 0.5, or nothing is left for the strip beyond the base.
        const qreal base = down ? h - tip - 0.5 : tip + 0.5;
        const QColor fill = picture.background.isValid() ? picture.background : QColor(Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRect(down ? QRectF(0, 0, w, base) : QRectF(0, base, w, h - base));
        const QPolygonF triangle = down
            ? QPolygonF({ QPointF(0, base), QPointF(w / 2, h - 0.5), QPointF(w, base) })
            : QPolygonF({ QPointF(0, base), QPointF(w / 2, 0.5), QPointF(w, base) });
        p.drawPolygon(triangle);
        p.setPen(QPen(c, 1));
        // A polyline does not return to its start, so the frame colour follows the two slanted
        // sides and the base stays open towards the bubble.
        p.drawPolyline(triangle);
        return true;
    }
    // The login screen: a band of the foreground colour over the upper part with the client's
    // mark, and the background colour below.
    if (picture.kind == QLatin1String("loginbg")) {
        const QColor lower = picture.background.isValid() ? picture.background : QColor(Qt::white);
        // The band keeps its share at any height; at 338 pixels it is 178 high. The positions and
        // the size of the mark derive from it.
        const qreal band = h * 178.0 / 338.0;
        p.fillRect(QRectF(0, 0, w, h), lower);
        QLinearGradient sky(0, 0, 0, band);
        sky.setColorAt(0, c.lighter(125));
        sky.setColorAt(1, c);
        p.fillRect(QRectF(0, 0, w, band), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 28));
        p.drawEllipse(QPointF(w * 0.85, band * 0.2), w * 0.22, w * 0.22);
        p.drawEllipse(QPointF(w * 0.1, band * 0.95), w * 0.16, w * 0.16);
        // The mark, as the "logo" glyph draws it, in white on the band.
        const qreal size = band * 0.42;
        // Within this block the mark is drawn in glyph coordinates: the scale maps its 100 x 100
        // box to 42 percent of the band's height, centred across the width. Pixel coordinates
        // return with restore().
        p.save();
        p.translate(w / 2 - size / 2, band * 0.22);
        p.scale(size / 100.0, size / 100.0);
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(6, 10, 88, 64), 22, 22);
        bubble.moveTo(24, 70);
        bubble.lineTo(18, 94);
        bubble.lineTo(44, 72);
        p.setBrush(QColor(255, 255, 255));
        p.drawPath(bubble.simplified());
        // The dots take the plain foreground, so on the white mark they look like openings to the
        // band.
        p.setBrush(c);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(30 + i * 20, 42), 7, 7);
        p.restore();
        return true;
    }
    if (picture.kind == QLatin1String("bar")) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(0, 0, w, h), h / 2, h / 2);
        p.setBrush(QColor(255, 255, 255, 70));
        // A translucent highlight on the upper half, kept clear of the round ends: on a bar 10
        // pixels high it starts at x 5 and is 4 high. It has an area only if the bar is wider than
        // it is high and more than 2 pixels high.
        p.drawRoundedRect(QRectF(h / 2, 1, w - h, h / 2 - 1), h / 4, h / 4);
        return true;
    }
    return false;
}

QImage blank(const QSize &size)
{
    // The constructor leaves the pixels uninitialised, so the fill is needed before anything is
    // drawn on them. The format carries alpha, which the transparent parts of the pictures depend
    // on.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// Tells callers which of the two drawing functions to use. draw() knows neither of these kinds and
// reports them as unknown, and drawFrames() refuses the others.
bool SkinPainter::isAnimated(const SkinPicture &picture)
{
    return picture.kind == QLatin1String("spinner") || picture.kind == QLatin1String("frames");
}

// Tries the kinds in a fixed order: strips in pixels, then person, barcode and mosaic, then the
// glyph table. Failure shows as a null image with the reason in error; on success error is left as
// it was, so test the image or clear the text beforehand.
QImage SkinPainter::draw(const SkinPicture &picture, QString &error)
{
    QImage image = blank(picture.size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (drawStrip(p, picture))
        return image;
    // Must come after drawStrip(), which counts in pixels. Width and height are scaled separately,
    // so a picture of 200 x 100 stretches a disc into an ellipse.
    p.scale(picture.size.width() / 100.0, picture.size.height() / 100.0);

    // The grey stands in for a missing background behind a person or a mosaic. Barcodes and glyphs
    // fall back to white instead. These two kinds also draw their own rounded square and ignore
    // the picture's shape.
    const QColor background
        = picture.background.isValid() ? picture.background : QColor(0xC8, 0xCD, 0xD3);
    if (picture.kind == QLatin1String("person")) {
        p.setPen(Qt::NoPen);
        p.setBrush(background);
        p.drawRoundedRect(QRectF(0, 0, 100, 100), 16, 16);
        drawPerson(p, picture.foreground, QRectF(0, 0, 100, 100));
        return image;
    }
    if (picture.kind == QLatin1String("barcode")) {
        drawBarcode(p, picture.foreground,
            picture.background.isValid() ? picture.background : QColor(255, 255, 255));
        return image;
    }
    if (picture.kind == QLatin1String("mosaic")) {
        drawMosaic(p, picture.foreground, background, picture.count);
        return image;
    }
    const auto glyph = glyphs().find(picture.kind);
    if (glyph == glyphs().end()) {
        p.end();
        error = QStringLiteral("%1: unknown kind %2").arg(picture.resourcePath(), picture.kind);
        return QImage();
    }
    drawBackground(p, picture);
    if (picture.background.isValid() && picture.shape != QLatin1String("none")) {
        // A glyph on a background keeps a margin to its edge.
        p.translate(18, 18);
        // Together with the shift the glyph's box lands on 18 to 82 of the picture: 18 + 0.64 *
        // 100 = 82. The background has to be drawn before this, or it would shrink as well.
        p.scale(0.64, 0.64);
    }
    // A background with the shape "none" is not painted but still reaches the glyph as its hole
    // colour. Without a background the holes are white.
    glyph->second(p, picture.foreground,
        picture.background.isValid() ? picture.background : QColor(255, 255, 255));
    return image;
}

// Returns the frames of an animated kind. An empty list means failure, either for a kind that is
// not animated or for "frames" without colours, and error then holds the reason; it is not cleared
// on success. The delays are not looked at here.
QList<QImage> SkinPainter::drawFrames(const SkinPicture &picture, QString &error)
{
    QList<QImage> frames;
    if (!isAnimated(picture)) {
        error = QStringLiteral("%1 is not an animation").arg(picture.resourcePath());
        return frames;
    }
    if (picture.kind == QLatin1String("frames")) {
        // One colour a frame.
        if (picture.frameColors.isEmpty())
            error = QStringLiteral("%1 lists no frames").arg(picture.resourcePath());
        for (const QColor &colour : picture.frameColors) {
            QImage image = blank(picture.size);
            // Replaces the pixels, alpha included, instead of blending, so a translucent colour
            // arrives unchanged.
            image.fill(colour);
            frames.append(image);
        }
        return frames;
    }
    // A ring of dots whose brightest dot moves one place per frame; drawn without smoothing so
    // the few colours suit a palette.
    for (int f = 0; f < kSpinnerFrames; ++f) {
        QImage image = blank(picture.size);
        QPainter p(&image);
        p.scale(picture.size.width() / 100.0, picture.size.height() / 100.0);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < kSpinnerFrames; ++i) {
            // The number of places this dot lies behind the leading one. In frame 2, dot 2 has age
            // 0, dot 1 has age 1 and dot 3 has age 7. The added frame count keeps the value from
            // going negative, as % would then give a negative result.
            const int age = (f - i + kSpinnerFrames) % kSpinnerFrames;
            // The leading dot has the plain foreground colour; each place behind adds 18 to the
            // factor, up to 100 + 7 * 18 = 226 for the lightest.
            const QColor c = picture.foreground.lighter(100 + age * 18);
            // Dot 0 sits at the top and the others follow clockwise, so the ring turns clockwise
            // from frame to frame.
            const qreal a = i * 2 * M_PI / kSpinnerFrames - M_PI / 2;
            // The dots shrink from 12 to 5 with age. The largest reaches 34 + 12 = 46 from the
            // centre and stays inside the box.
            const qreal r = 12 - age;
            p.setBrush(c);
            p.drawEllipse(QPointF(50 + 34 * qCos(a), 50 + 34 * qSin(a)), r, r);
        }
        frames.append(image);
    }
    return frames;
}
