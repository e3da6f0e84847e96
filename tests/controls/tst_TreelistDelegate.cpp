// The tree-list painter, every row kind painted into a picture at the UI factors 1.0 and 1.5 with
// generated images: draw states, icons, photos, badges, dots, the hover button, the hit
// rectangles, size hints and the inline editor. Text positions come from the rows' own fonts.
#include "ControlsTestUtil.h"
#include "TreeTestUtil.h"

#include "controls/CKxControls.h"
#include "controls/CKxTreelist.h"
#include "controls/CKxTreelistDelegate.h"

#include <QCursor>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>

#include <QtMath>

#include <functional>
#include <memory>

using kxtest::appendRow;
using kxtest::filledImage;

namespace {

// Pure blue keeps text apart from the other colours here: kPhoto and kBadge both have too much red
// and too little blue to pass isText.
const QColor kText(0, 0, 255);
const QColor kPhoto(200, 30, 30);
// The tests never set a badge colour, so this is the fill a row's badge has by default.
const QColor kBadge(252, 178, 60);

// Whether a pixel is (antialiased) text of kText.
bool isText(QColor c)
{
    // The thresholds accept partly covered glyph edges as long as blue dominates. On a white
    // background 60% coverage gives about (102, 102, 255) and counts, while 50% gives about (128,
    // 128, 255) and does not, so measured text bounds can miss the faintest edge pixels.
    return c.alpha() > 0 && c.blue() > 120 && c.red() < 120 && c.green() < 120;
}

// An image whose half-scaled size at the factor is `size`: the test's own reading of the rule.
QImage imageOfHalfSize(QSize size, QColor color)
{
    // Searches upwards for the smallest source size that truncates to the wanted one. For 16
    // pixels that is 32 at factor 1.0 and 22 at 1.5, since 21 * 0.75 = 15.75 still truncates to
    // 15. Both factors grow the result by less than one pixel a step, so no size is skipped and
    // the match is exact. The UI factor must be set before the call.
    const double f = CKxControls::getUIFactor();
    int w = 1;
    while (static_cast<int>(w * f * 0.5) < size.width())
        ++w;
    int h = 1;
    while (static_cast<int>(h * f * 0.5) < size.height())
        ++h;
    return filledImage(w, h, color);
}

// Fixture run once per UI factor. A test builds a row, appends it to the model, paints it through
// the delegate into a picture and then compares pixels and the rectangles the delegate remembers.
// Expected positions are computed from fonts and the factor, so no reference pictures are needed.
class Painter : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        // The factor comes first because imageOfHalfSize reads it when a test makes its pictures.
        // The font size follows it: 12 at 1.0 and 18 at 1.5.
        CKxControls::setUIFactor(GetParam());
        CKxControls::setFontSize(qRound(12 * GetParam()));
        kxtest::initModel(model);
    }

    double f() const { return GetParam(); }
    // Truncates instead of rounding, which matters at 1.5: scaled(3) is 4, not 5. Expected
    // positions built with a rounding helper would be a pixel off.
    int scaled(int n) const { return static_cast<int>(n * f()); }

    // Paints the row of `index` into `rect` of a transparent picture of `canvas` size.
    QImage paint(const QModelIndex &index, const QRect &rect,
        QStyle::State state = QStyle::State_Enabled, QSize canvas = QSize())
    {
        // A default QSize is invalid and selects a picture reaching 10 pixels beyond the right and
        // bottom of the row. For kRow that is 320 by 55, so tests can read the pixel just outside
        // the row, such as x = 310, and find out whether the painter spilled over.
        QImage image(canvas.isValid() ? canvas : QSize(rect.right() + 11, rect.bottom() + 11),
            QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents. The checks for alpha 0 rely on untouched pixels
        // being fully transparent.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Rectangle and state are the sole inputs besides the index; the remaining option fields
        // keep their defaults. The rectangles read back from the delegate belong to the row
        // painted last, so tests read them before painting another one.
        QStyleOptionViewItem option;
        option.rect = rect;
        option.state = state;
        delegate.paint(&painter, option, index);
        return image;
    }

    // The leftmost column and the rows of text pixels inside `area`; (-1, empty) without any.
    static QRect textBounds(const QImage &image, const QRect &area)
    {
        // Uniting a null rectangle with a pixel gives just that pixel, so the first hit needs no
        // special case. The validity check lets callers pass areas that reach beyond the picture.
        QRect bounds;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.valid(x, y) && isText(image.pixelColor(x, y)))
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    }

    kxtest::LookSettingsGuard guard;
    CTreeModel model;
    CKxTreelistDelegate delegate;
};

// Makes a row of the given kind whose text isText can find. The caller gets a raw pointer, passes
// it to appendRow and goes on using it to read fonts and change settings.
template <class T> T *textRow(const QString &text = QStringLiteral("Name"))
{
    auto *row = new T;
    row->setText(text);
    row->setTextColor(kText, 7);
    return row;
}

// QRect edges are inclusive, so right() is 309 and bottom() is 44. The expected positions below
// count from these values, not from 310 and 45.
const QRect kRow(10, 5, 300, 40); // x in viewport coordinates, T = 5

} // namespace

// The seven backgrounds differ in their red value, 10 to 16, so a single sampled pixel tells which
// state index the painter picked.
TEST_P(Painter, DrawStateChoosesTheBackground)
{
    const QColor colours[7] = { QColor(10, 0, 0), QColor(11, 0, 0), QColor(12, 0, 0),
        QColor(13, 0, 0), QColor(14, 0, 0), QColor(15, 0, 0), QColor(16, 0, 0) };
    // The widget is never shown; it just gives the delegate a coordinate system in which to
    // compare the cursor with the row. Going through mapToGlobal makes both cursor positions
    // follow the widget wherever it ends up.
    QWidget bound;
    bound.move(200, 200);
    delegate.setBindingWidget(&bound);
    const QPoint inside = bound.mapToGlobal(kRow.center());
    const QPoint outside = bound.mapToGlobal(kRow.bottomRight() + QPoint(5, 5));
    struct Case
    {
        const char *name;
        QStyle::State state;
        bool expandable;
        bool expanded;
        bool force;
        QPoint cursor;
        // Index into colours, so 2 expects the background with red value 12.
        int expected; // -1: no background at all
    };
    const QStyle::State none = QStyle::State_Enabled;
    // Hovering gives 2, or 5 on an expanded row, and an expanded row at rest gives 3. Selection
    // highlights a leaf like hovering but leaves an expandable row at 0 or 3. In forced mode the
    // real cursor position decides about hovering instead of the state flag, and a row that cannot
    // expand gets no background even when both say hovered.
    const Case cases[] = {
        { "plain", none, false, false, false, outside, 0 },
        { "hovered", QStyle::State_MouseOver, false, false, false, outside, 2 },
        { "hovered and expanded", QStyle::State_MouseOver, true, true, false, outside, 5 },
        { "expanded", none, true, true, false, outside, 3 },
        { "selected leaf", QStyle::State_Selected, false, false, false, outside, 2 },
        { "selected group", QStyle::State_Selected, true, false, false, outside, 0 },
        { "selected and expanded", QStyle::State_Selected, true, true, false, outside, 3 },
        { "forced, not expandable", QStyle::State_MouseOver, false, false, true, inside, -1 },
        { "forced, cursor over the row", none, true, false, true, inside, 2 },
        { "forced, cursor over the expanded row", none, true, true, true, inside, 5 },
        { "forced, cursor elsewhere", none, true, true, true, outside, 3 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *row = new CKxContactsTreeListData;
        for (int i = 0; i < 7; ++i)
            row->setItemBgColor(colours[i], i);
        row->setExpandable(c.expandable);
        row->setExpand(c.expanded);
        const QModelIndex index = appendRow(model, row);
        // The delegate is shared by the cases, so the mode is set again on each pass, also when it
        // is false.
        delegate.forceDrawUnExpand(c.force);
        // Has to happen before painting, because the forced cases look at the cursor position at
        // paint time.
        QCursor::setPos(c.cursor);
        const QImage image = paint(index, kRow, c.state);
        // The last column of the top line shows that the fill reaches the row's right edge, well
        // away from where icons and text are placed.
        const QColor corner = image.pixelColor(kRow.right(), kRow.top());
        if (c.expected < 0)
            EXPECT_EQ(corner.alpha(), 0);
        else
            EXPECT_EQ(corner, colours[c.expected]);
        // Nothing outside the row.
        EXPECT_EQ(image.pixelColor(kRow.left() - 1, kRow.top()).alpha(), 0);
    }
}

// The line image is 2 pixels high and the row ends at y = 44, so green is expected at 42 and 43,
// with the white background at 41 and 44. Column 50 lies far beyond the image's own 4 pixels from
// the row's left edge, so green there also proves that the line is spread across the row.
TEST_P(Painter, DividingLineLeavesTheLastPixelRowFree)
{
    auto *row = new CKxContactsTreeListData;
    row->setItemBgColor(Qt::white, 0);
    QImage line = filledImage(4, 2, Qt::green);
    row->setItemBgDividingLine(&line);
    const QImage image = paint(appendRow(model, row), kRow);
    EXPECT_EQ(image.pixelColor(50, kRow.bottom() - 2), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(50, kRow.bottom() - 1), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(50, kRow.bottom()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50, kRow.bottom() - 3), QColor(Qt::white));
}

// Icons exist just for states 0 and 3, which makes the painter's choice of a substitute visible. A
// checked row at rest uses 3 even when collapsed, while hovering leads to a state without an icon
// and so to the default one.
TEST_P(Painter, CheckIconFallsBackToTheDefaultState)
{
    const QColor off(1, 100, 1);
    const QColor on(2, 200, 2);
    const QSize icon(16, 16);
    QImage offImage = imageOfHalfSize(icon, off);
    QImage onImage = imageOfHalfSize(icon, on);
    struct Case
    {
        const char *name;
        bool checked;
        bool expanded;
        bool enabled;
        QStyle::State state;
        QColor expected;
    };
    const Case cases[] = {
        // Checked and hovered is state 5, which has no icon: the default state's, 3 when the
        // row is expanded, else 0.
        { "checked, hovered, expanded", true, true, true, QStyle::State_MouseOver, on },
        { "checked, hovered, collapsed", true, false, true, QStyle::State_MouseOver, off },
        { "checked", true, false, true, QStyle::State_Enabled, on },
        { "unchecked, hovered", false, false, true, QStyle::State_MouseOver, off },
        { "checking disabled", true, false, false, QStyle::State_Enabled, QColor(Qt::gray) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *row = new CKxOrgTreeListData;
        row->setCheckIconImgPtr(&offImage, 0);
        row->setCheckIconImgPtr(&onImage, 3);
        row->setExpandable(true);
        row->setExpand(c.expanded);
        row->setCheck(c.checked);
        row->enableCheck(c.enabled);
        // Moves the icon off the row's left edge, so that the expected x of 16 proves the
        // indentation is applied.
        row->setIndentation(6);
        const QModelIndex index = appendRow(model, row);
        const QImage image = paint(index, kRow, c.state);
        // Where the painter says it drew it: x in the view, y in the row.
        const QRect area = delegate.getCheckboxRect();
        // The two axes have different origins: x is 10 + 6 = 16 in the view, but y is (40 - 16) /
        // 2 = 12 from the row's top. The row's top is therefore added before pixels are looked up.
        EXPECT_EQ(area, QRect(kRow.left() + 6, (kRow.height() - 16) / 2, 16, 16));
        const QRect drawn = area.translated(0, kRow.top());
        EXPECT_EQ(image.pixelColor(drawn.center()), c.expected);
        // The rim stays the icon's when checking is disabled.
        EXPECT_EQ(image.pixelColor(drawn.topLeft()), c.enabled ? c.expected : on);
        EXPECT_NE(image.pixelColor(drawn.topLeft() - QPoint(1, 0)), c.expected);
    }
}

// Covers the three sources of a contact's picture: a shared photo shrunk to the row height less 4,
// a photo of the row's own drawn unscaled, and a ring laid over it when a cover image is set.
TEST_P(Painter, TallPhotoFitsTheRowAndUserPhotosKeepTheirSize)
{
    // A photo 48 pixels high after half-scaling, in a row 40 high: 36 high, 2 below the top.
    QImage photo = imageOfHalfSize(QSize(48, 48), kPhoto);
    auto *row = new CKxContactsTreeListData;
    row->setRowHeight(40);
    row->setHeadPhotoImgPixmap(&photo, 0);
    const QRect rect(kRow.left(), kRow.top(), kRow.width(), 40);
    QImage image = paint(appendRow(model, row), rect);
    EXPECT_EQ(delegate.getContactsHeadPhotoRect(), QRect(kRow.left(), 2, 36, 36));
    EXPECT_EQ(image.pixelColor(kRow.left(), rect.top() + 2), kPhoto);
    EXPECT_EQ(image.pixelColor(kRow.left() + 35, rect.top() + 37), kPhoto);
    EXPECT_NE(image.pixelColor(kRow.left(), rect.top() + 1), kPhoto);
    EXPECT_NE(image.pixelColor(kRow.left() + 36, rect.top() + 20), kPhoto);

    // A user-defined photo at its own size, centred rounding up: (40 - 21) / 2 + 1 = 10.
    auto *own = new CKxContactsTreeListData;
    own->setRowHeight(40);
    // Made with plain filledImage because this photo is not scaled by the UI factor: it must be 21
    // pixels at 1.5 as well as at 1.0.
    own->setHeadPhotoUserDefineImg(filledImage(21, 21, Qt::darkGreen));
    // The shared photo is set too, so the dark green result shows that the user-defined one takes
    // precedence.
    own->setHeadPhotoImgPixmap(&photo, 0);
    image = paint(appendRow(model, own), rect);
    EXPECT_EQ(delegate.getContactsHeadPhotoRect(), QRect(kRow.left(), 10, 21, 21));
    EXPECT_EQ(image.pixelColor(kRow.left() + 20, rect.top() + 10), QColor(Qt::darkGreen));

    // A cover image puts a light ring over the photo.
    auto *covered = new CKxContactsTreeListData;
    // The cover's black must not appear: the photo's centre stays dark green and just the top edge
    // takes the ring colour.
    QImage cover = filledImage(2, 2, Qt::black);
    covered->setHeadPhotoUserDefineImg(filledImage(30, 30, Qt::darkGreen));
    covered->setCoverImage(&cover);
    image = paint(appendRow(model, covered), rect);
    // This row is given no row height, so the position is read back from the delegate instead of
    // being written out.
    const QRect ring = delegate.getContactsHeadPhotoRect().translated(0, rect.top());
    EXPECT_EQ(image.pixelColor(ring.center().x(), ring.top()), QColor(243, 244, 245));
    EXPECT_EQ(image.pixelColor(ring.center()), QColor(Qt::darkGreen));
}

TEST_P(Painter, AnimatedPhotosMoveByTheOffset)
{
    QImage photo = imageOfHalfSize(QSize(20, 20), kPhoto);
    auto *row = new CKxContactsTreeListData;
    row->setHeadPhotoImgPixmap(&photo, 0);
    row->setHeadPhotoAnimate(true);
    const QModelIndex index = appendRow(model, row);
    // The photo moves from (10, 15) to (13, 13) in the picture, 3 to the right and 2 up. Samples
    // directly left of and above the new corner prove that it is not also drawn at the old place.
    delegate.setAnimateOffset(3, -2);
    const QImage image = paint(index, kRow);
    // Centred rounding up in 40: 10, then moved; the stored rectangle is not.
    EXPECT_EQ(delegate.getContactsHeadPhotoRect(), QRect(kRow.left(), 10, 20, 20));
    EXPECT_EQ(image.pixelColor(kRow.left() + 3, kRow.top() + 8), kPhoto);
    EXPECT_NE(image.pixelColor(kRow.left() + 2, kRow.top() + 8), kPhoto);
    EXPECT_NE(image.pixelColor(kRow.left() + 3, kRow.top() + 7), kPhoto);
}

namespace {

// The badge's box, by the rows' own fonts: int(18 f), widened for counts of 10 and more.
QSize expectedBadge(const CKxContactsTreeListData &row, double f)
{
    // The height is always b, 18 or 27. With a count of 12 whose text is 14 pixels wide, w is 14 +
    // 16 = 30 at factor 1.0 and the badge becomes 30 by 18; a count of 5 stays 18 by 18 whatever w
    // is. Count and extra message must be set on the row before the call.
    const int b = static_cast<int>(18 * f);
    const QString text = messageCountText(&row);
    const int w
        = QFontMetrics(row.getMessageFont()).horizontalAdvance(text) + static_cast<int>(16 * f);
    return QSize(w > b && row.getMessageCount() >= 10 ? w : b, b);
}

// Checks that a badge fills exactly `box` (its rounded ends aside).
void expectBadge(const QImage &image, const QRect &box)
{
    // Samples lie 2 pixels either side of the left and right edges at half height, where the
    // rounded ends are widest, so blended edge pixels cannot decide the outcome. The outside
    // samples need neighbours of another colour than kBadge.
    const int y = box.top() + box.height() / 2;
    EXPECT_EQ(image.pixelColor(box.left() + 2, y), kBadge) << "left end";
    EXPECT_EQ(image.pixelColor(box.right() - 2, y), kBadge) << "right end";
    EXPECT_NE(image.pixelColor(box.left() - 2, y), kBadge) << "left of it";
    EXPECT_NE(image.pixelColor(box.right() + 2, y), kBadge) << "right of it";
    EXPECT_EQ(image.pixelColor(box.center().x(), box.top() + 1), kBadge) << "top";
    EXPECT_NE(image.pixelColor(box.center().x(), box.top() - 2), kBadge) << "above";
}

// Tops of a two-line row's lines, in picture coordinates: yn for the name and ys for the signature
// below it.
struct Lines
{
    int yn;
    int ys;
};

// Centres both lines and the gap between them as one block. With two fonts 14 high, a gap of 2 and
// kRow, yn is 5 + (40 - 2 - 28) / 2 = 10 and ys is 10 + 14 + 2 = 26. Heights come from the fonts
// alone, so the result is the same with or without a signature text.
Lines lines(const CKxContactsTreeListData &row, const QRect &r, int margin)
{
    const int n = QFontMetrics(row.getTextFont()).height();
    const int g = QFontMetrics(row.getSignFont()).height();
    const int yn = r.top() + (r.height() - margin - n - g) / 2;
    return { yn, yn + n + margin };
}

} // namespace

TEST_P(Painter, ConversationBadges)
{
    // A null row must give an empty text rather than crash.
    EXPECT_EQ(messageCountText(nullptr), QString());
    struct Case
    {
        int count;
        QString ext;
        QString text;
    };
    // Covers one digit, two digits and the cap above 99. The extra message leaves messageCountText
    // at "7", so expectedBadge stays square for that row.
    const Case cases[] = {
        { 5, QString(), QStringLiteral("5") },
        { 12, QString(), QStringLiteral("12") },
        { 100, QString(), QStringLiteral("99+") },
        // A count below 10 keeps the round badge, however wide its text.
        { 7, QStringLiteral("a wide extra message"), QStringLiteral("7") },
    };
    const int rm = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        auto *row = textRow<CKxConversationTreeListData>();
        row->setMessageCount(c.count);
        row->setExtMessage(c.ext);
        // The wide text spills over the round badge; unseen, the badge's own edges show.
        if (!c.ext.isEmpty())
            row->setMessageColor(Qt::transparent);
        row->setUserSign(QStringLiteral("last message"));
        EXPECT_EQ(messageCountText(row), c.text);
        const QModelIndex index = appendRow(model, row);
        const QImage image = paint(index, kRow);
        const QSize box = expectedBadge(*row, f());
        const Lines l = lines(*row, kRow, 2);
        const int right = kRow.right() - rm;
        // The badge's last column is exactly `right`, 299: an 18 pixel badge starts at 299 - 18 +
        // 1 = 282. It sits on the signature line, raised by 2 pixels.
        expectBadge(image, QRect(right - box.width() + 1, l.ys - 2, box.width(), box.height()));
    }
}

TEST_P(Painter, MutedConversationShowsTheMuteMarkAndADot)
{
    // Smaller than the mark's box on purpose: finding its colour at the corner as well as at the
    // centre shows that the image is stretched to the full int(12 f) square.
    QImage mute = filledImage(6, 6, Qt::darkCyan);
    for (bool withCount : { true, false }) {
        SCOPED_TRACE(withCount ? "unread" : "read");
        auto *row = textRow<CKxConversationTreeListData>();
        row->setShowDisturb(true);
        row->setDisturbImage(&mute);
        row->setMessageCount(withCount ? 3 : 0);
        const QImage image = paint(appendRow(model, row), kRow);
        const int b = scaled(12);
        const Lines l = lines(*row, kRow, 2);
        const QRect badge(kRow.right() - 10 - b + 1, l.ys - 2, b, b);
        EXPECT_EQ(image.pixelColor(badge.center()), QColor(Qt::darkCyan));
        EXPECT_EQ(image.pixelColor(badge.topLeft()), QColor(Qt::darkCyan));
        // Muting replaces the counting badge, even with 3 unread messages.
        EXPECT_NE(image.pixelColor(badge.center()), kBadge);
        const int hw = b / 2;
        const int hh = b / 2;
        // The dot is half the mark's size and stands half a mark to its left, near its lower edge.
        // At factor 1.0 the mark covers columns 288 to 299 and the dot 276 to 281. It appears just
        // when there are unread messages.
        const QRect dot(badge.left() - 2 * hw, badge.bottom() - hh, hw, hh);
        const QColor middle = image.pixelColor(dot.center());
        if (withCount)
            EXPECT_EQ(middle, QColor(Qt::red));
        else
            EXPECT_NE(middle, QColor(Qt::red));
    }
    // Without a mute image only the dot shows.
    auto *bare = textRow<CKxConversationTreeListData>();
    bare->setShowDisturb(true);
    bare->setMessageCount(3);
    const QImage image = paint(appendRow(model, bare), kRow);
    const int b = scaled(12);
    const Lines l = lines(*bare, kRow, 2);
    const QRect badge(kRow.right() - 10 - b + 1, l.ys - 2, b, b);
    // The default background is almost transparent, with alpha 2. Finding exactly that value means
    // nothing was painted over it, neither a mark nor a badge.
    EXPECT_EQ(image.pixelColor(badge.center()).alpha(), 2) << "only the row's background";
    EXPECT_EQ(
        image.pixelColor(QRect(badge.left() - b, badge.bottom() - b / 2, b / 2, b / 2).center()),
        QColor(Qt::red));
}

// The row has a photo as well as a reply status, and the status wins: the photo is left out and
// the name moves to the left edge. The dot is green once replied and red before.
TEST_P(Painter, HistoryReplyDots)
{
    for (bool replied : { true, false }) {
        SCOPED_TRACE(replied ? "replied" : "not replied");
        auto *row = textRow<CKxHistoryTreeListData>();
        QImage photo = imageOfHalfSize(QSize(20, 20), kPhoto);
        row->setHeadPhotoImgPixmap(&photo, 0);
        row->setReplyStatusString(QStringLiteral("status"));
        row->setReply(replied);
        const QImage image = paint(appendRow(model, row), kRow);
        // No photo with a reply status: the name starts at the row's indented left edge.
        EXPECT_NE(image.pixelColor(kRow.left() + 1, kRow.center().y()), kPhoto);
        // Limiting the search to the first 40 columns keeps it on the beginning of the name, away
        // from the status at the right end.
        const QRect name = textBounds(image, QRect(kRow.left(), kRow.top(), 40, kRow.height()));
        EXPECT_GE(name.left(), kRow.left());
        EXPECT_LE(name.left(), kRow.left() + 3);
        // The status at the right end of the second line behind its dot.
        const QFontMetrics metrics(row->getMessageFont());
        const int mw = metrics.horizontalAdvance(row->getReplyStatusString());
        const int k = metrics.height();
        const int d = scaled(6);
        const Lines l = lines(*row, kRow, 2);
        // Built from right to left. With a status 40 pixels wide at factor 1.0 it starts at 309 -
        // 3 - 40 = 266, and the 6 pixel dot starts at 266 - 2 - 6 = 258, centred on the text's
        // height.
        const QRect message(kRow.right() - 3 - mw, l.ys, mw, k);
        const QRect dot(message.left() - 2 - d, message.top() + (k - d) / 2, d, d);
        EXPECT_EQ(
            image.pixelColor(dot.center()), replied ? QColor(160, 226, 0) : QColor(255, 0, 0));
    }
}

// Badge and button share the right end of the name line, and the mouse decides which is painted:
// the count at rest, the button while the row is hovered.
TEST_P(Painter, MessageNoticeHoverButtonTakesTheBadgesPlace)
{
    const QSize picture(14, 12);
    QImage normal = imageOfHalfSize(picture, Qt::darkMagenta);
    QImage hover = imageOfHalfSize(picture, Qt::magenta);
    // A fresh row for each painting keeps the hover flag of one pass out of the next. Pictures are
    // given for indexes 0 and 2, normal and hovered.
    const auto make = [&] {
        auto *row = textRow<CKxMessageListData>();
        row->setMessageCount(4);
        row->setImageButtonPtr(&normal, 0);
        row->setImageButtonPtr(&hover, 2);
        return row;
    };
    const int rm = 10;
    const int right = kRow.right() - rm;

    // Not under the mouse: the badge at the right of the first line.
    auto *plain = make();
    const QModelIndex plainIndex = appendRow(model, plain);
    // Remembered so that the plain painting can be shown to leave the button's hit rectangle
    // alone, as no button is drawn then.
    const QRect before = delegate.getContactsExRect();
    QImage image = paint(plainIndex, kRow);
    const Lines l = lines(*plain, kRow, 2);
    const QSize box = expectedBadge(*plain, f());
    // Ends one pixel further left than a conversation's badge: 18 pixels from 299 - 18 = 281 to
    // 298. It also sits on the name line, not on the signature line.
    expectBadge(image, QRect(right - box.width(), l.yn, box.width(), box.height()));
    EXPECT_EQ(delegate.getContactsExRect(), before);

    // Under the mouse: the button image, its hover picture when the button is hovered.
    for (bool buttonHover : { false, true }) {
        SCOPED_TRACE(buttonHover ? "button hovered" : "row hovered");
        auto *row = make();
        row->setButtonMouseHover(buttonHover);
        image = paint(appendRow(model, row), kRow, QStyle::State_MouseOver);
        const int pw = picture.width();
        const int ph = picture.height();
        const int n = QFontMetrics(row->getTextFont()).height();
        const int xr = right - 4;
        const int xb = xr - pw;
        // The hit rectangle is 4 pixels wider than the picture on both sides: at xr = 295 the
        // picture starts at 281 and the rectangle runs from 277 for 22 pixels. Its y counts from
        // the row's top and is centred on the name's height.
        EXPECT_EQ(delegate.getContactsExRect(),
            QRect(xr - pw - 4, (n - ph) / 2 + l.yn - kRow.top(), pw + 8, ph));
        // Sampled at the top of the name line, where the picture is already visible. The hit
        // rectangle's y can lie lower than that, by (n - ph) / 2, when the font is taller than the
        // picture.
        EXPECT_EQ(image.pixelColor(xb, l.yn),
            buttonHover ? QColor(Qt::magenta) : QColor(Qt::darkMagenta));
        EXPECT_NE(image.pixelColor(xb - 1, l.yn), QColor(Qt::darkMagenta));
        EXPECT_NE(image.pixelColor(right - 2, l.yn + box.height() / 2), kBadge);
    }
}

// The row is laid out from the right: button, badge, and then whatever width is left for the name.
TEST_P(Painter, ContactWithButtonPlacesButtonBadgeAndName)
{
    // A button block 20 pixels wide (no text) and 5 unread: the badge's left edge is
    // R - rm - 28 - int(18 f).
    QImage button = imageOfHalfSize(QSize(20, 10), Qt::darkYellow);
    auto *row = textRow<CKxContactsTreeListDataEx>();
    row->setImageButtonPtr(&button, 0);
    row->setMessageCount(5);
    const QModelIndex index = appendRow(model, row);
    const QImage image = paint(index, kRow);
    const int rm = 10;
    const int b = scaled(18);
    // At factor 1.0 the left edge is 309 - 10 - 28 - 18 = 253, so the badge ends at column 270.
    // The button starts at 279, which leaves 8 pixels between them.
    const QRect badge(kRow.right() - rm - 28 - b, kRow.top() + (kRow.height() - b) / 2, b, b);
    expectBadge(image, badge);
    const int xr = kRow.right() - rm;
    const int yo = (kRow.height() - 10) / 2;
    // The y is relative to the row, so the row's top is added for the pixel check that follows.
    EXPECT_EQ(delegate.getContactsExRect(), QRect(xr - 20, yo, 20, 10));
    EXPECT_EQ(image.pixelColor(xr - 20, kRow.top() + yo), QColor(Qt::darkYellow));
    // The name ends before the badge.
    const QRect name = textBounds(image, kRow);
    EXPECT_LT(name.right(), badge.left() - 4);

    // Without a button picture neither image nor button text; the name reaches R - rm - 4.
    auto *bare = textRow<CKxContactsTreeListDataEx>(QString(300, QLatin1Char('W')));
    bare->setButtonText(QStringLiteral("Add"));
    // The button text gets the colour textBounds looks for. Were it painted without a picture, it
    // would extend the bounds beyond R - rm - 4 = 295 and fail the check.
    bare->setButtonTextFontColor(kText, 0);
    const QImage bareImage = paint(appendRow(model, bare), kRow);
    const QRect bareName = textBounds(bareImage, kRow);
    EXPECT_LE(bareName.right(), kRow.right() - rm - 4);
    // Elision may leave up to about one character unused, hence the allowance of the font's widest
    // glyph.
    EXPECT_GE(
        bareName.right(), kRow.right() - rm - 4 - QFontMetrics(bare->getTextFont()).maxWidth());
}

namespace {

// One row kind: how to make it, and where its name must start for a row at x0.
struct Layout
{
    const char *name;
    std::function<CKxTreeListData *(QImage &photo, QImage &icon)> make;
    std::function<int(int x0, double f, int photoWidth, int iconWidth)> nameLeft;
};

// The fixture's scaled() as a free function, for the table's lambdas, which have no fixture to
// ask.
int truncated(int n, double f)
{
    return static_cast<int>(n * f);
}

template <class T> T *withPhoto(QImage &photo)
{
    auto *row = textRow<T>();
    row->setHeadPhotoImgPixmap(&photo, 0);
    // A signature turns on the two-line form in the kinds that have one, so the name is also
    // checked when it is not alone in the row.
    row->setUserSign(QStringLiteral("sign"));
    return row;
}

const Layout kLayouts[] = {
    { "basic",
        [](QImage &, QImage &icon) {
            auto *row = textRow<CKxTreeListData>();
            row->setExpandImgPtr(&icon, 0);
            return row;
        },
        [](int x0, double, int, int icon) { return x0 + icon + 4; } },
    { "common", [](QImage &photo, QImage &) { return withPhoto<CKxCommonTreeListData>(photo); },
        [](int x0, double, int photo, int) { return x0 + photo + 4; } },
    { "contact", [](QImage &photo, QImage &) { return withPhoto<CKxContactsTreeListData>(photo); },
        [](int x0, double, int photo, int) { return x0 + photo + 4; } },
    { "contact with button",
        [](QImage &photo, QImage &icon) {
            auto *row = textRow<CKxContactsTreeListDataEx>();
            row->setHeadPhotoImgPixmap(&photo, 0);
            row->setCheckIconImgPtr(&icon, 0);
            return row;
        },
        [](int x0, double, int photo, int icon) { return x0 + icon + 4 + photo + 4; } },
    { "group", [](QImage &photo, QImage &) { return withPhoto<CKxGroupTreeListData>(photo); },
        [](int x0, double, int photo, int) { return x0 + photo + 4; } },
    { "organisation",
        [](QImage &photo, QImage &icon) {
            auto *row = withPhoto<CKxOrgTreeListData>(photo);
            row->setCheckIconImgPtr(&icon, 0);
            row->setUserStatusImgPtr(&icon, 0);
            return row;
        },
        [](int x0, double f, int photo, int icon) {
            // Organisation gaps grow with the factor, unlike the fixed 4 or 7 pixels of the other
            // kinds. With x0 = 18, a photo of 24 and icons of 12, the name starts at 79 for factor
            // 1.0 and at 18 + 12 + 6 + 24 + 4 + 12 + 9 = 85 for 1.5. Each gap is truncated by
            // itself.
            const int afterCheck = x0 + icon + truncated(4, f);
            const int status = afterCheck + photo + truncated(3, f);
            return status + icon + truncated(6, f);
        } },
    { "conversation",
        [](QImage &photo, QImage &) { return withPhoto<CKxConversationTreeListData>(photo); },
        [](int x0, double, int photo, int) { return x0 + photo + 4; } },
    { "history", [](QImage &photo, QImage &) { return withPhoto<CKxHistoryTreeListData>(photo); },
        [](int x0, double, int photo, int) { return x0 + photo + 7; } },
    { "history, centred vertically",
        [](QImage &photo, QImage &) {
            auto *row = withPhoto<CKxHistoryTreeListData>(photo);
            // Centring the name also changes its distance from the photo, from 7 pixels to 4.
            row->setNameTextVCenter(true);
            return row;
        },
        [](int x0, double, int photo, int) { return x0 + photo + 4; } },
    { "message notice",
        [](QImage &photo, QImage &) { return withPhoto<CKxMessageListData>(photo); },
        [](int x0, double, int photo, int) { return x0 + photo + 4; } },
};

} // namespace

TEST_P(Painter, EveryRowKindPlacesItsName)
{
    const QSize photoSize(24, 24);
    const QSize iconSize(12, 12);
    for (const Layout &layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        // Both pictures live until the end of the pass, past the painting, since rows are given
        // their addresses.
        QImage photo = imageOfHalfSize(photoSize, kPhoto);
        QImage icon = imageOfHalfSize(iconSize, Qt::darkGreen);
        CKxTreeListData *row = layout.make(photo, icon);
        row->setIndentation(8);
        // As high as the row: the photo keeps its size.
        row->setRowHeight(kRow.height());
        const QModelIndex index = appendRow(model, row);
        const QImage image = paint(index, kRow);
        const int x0 = kRow.left() + 8;
        const int expected = layout.nameLeft(x0, f(), photoSize.width(), iconSize.width());
        // Name and signature are both kText here; the name is the topmost line of text.
        const QRect text = textBounds(image, kRow);
        // Stops here when no text was painted, as the band below is placed from text.top().
        ASSERT_TRUE(text.isValid());
        // A band one ascent high from the topmost text pixel holds the name but ends above the
        // signature, whose own left edge would otherwise take part in the measurement.
        const QRect name = textBounds(image,
            QRect(
                kRow.left(), text.top(), kRow.width(), QFontMetrics(row->getTextFont()).ascent()));
        // A glyph may begin slightly right of its origin, so up to 3 pixels are allowed on that
        // side, but none to the left.
        EXPECT_GE(name.left(), expected);
        EXPECT_LE(name.left(), expected + 3);
        // Nothing of the row outside it.
        EXPECT_EQ(image.pixelColor(kRow.left() - 1, kRow.center().y()).alpha(), 0);
        EXPECT_EQ(image.pixelColor(kRow.right() + 1, kRow.center().y()).alpha(), 0);
    }
}

TEST_P(Painter, GroupNameIsNotElidedAndTheBadgeFollowsIt)
{
    // A name whose exact advance is a little more than its rounded one, where there is one:
    // a box of the rounded width would elide it.
    auto *row = textRow<CKxGroupTreeListData>(QStringLiteral("Colleagues"));
    // Takes the first name that has the rounding problem with the current font. If none has it,
    // the row keeps "Colleagues" and the remaining checks still apply.
    for (const char *name : { "Colleagues", "Partners", "Team", "Engineering", "Sales", "Ana",
             "Members of the board", "Friends", "Family" }) {
        const QString text = QLatin1String(name);
        const qreal exact = QFontMetricsF(row->getTextFont()).horizontalAdvance(text);
        if (exact > QFontMetrics(row->getTextFont()).horizontalAdvance(text)) {
            row->setText(text);
            break;
        }
    }
    row->setMessageCount(3);
    // Hides the digit, so the samples meet just the badge's own fill.
    row->setMessageColor(Qt::transparent);
    const QImage image = paint(appendRow(model, row), kRow);
    // The name as drawn unclipped over the whole row, for comparison.
    QImage expected(image.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter p(&expected);
        // The same background is laid down first, so that glyph edges blend to the same colours in
        // both pictures and the bounds can be compared exactly.
        p.fillRect(kRow, row->getItemBgColor(0));
        p.setFont(row->getTextFont());
        p.setPen(kText);
        p.drawText(QRect(QPoint(kRow.left() + 4, kRow.top()), kRow.bottomRight()),
            Qt::AlignLeft | Qt::AlignVCenter, row->getText());
    }
    const QRect name = textBounds(image, kRow);
    // An elided name would end elsewhere, so equal bounds show that the whole name was painted and
    // at the same place.
    EXPECT_EQ(name, textBounds(expected, kRow));
    // The badge 4 pixels after the name's box.
    const int badgeLeft = kRow.left() + 4
        + qCeil(QFontMetricsF(row->getTextFont()).horizontalAdvance(row->getText())) + 4;
    const int b = scaled(18);
    expectBadge(image, QRect(badgeLeft, kRow.top() + (kRow.height() - b) / 2, b, b));
}

TEST_P(Painter, OrganisationStatusImageSitsBetweenPhotoAndName)
{
    QImage photo = imageOfHalfSize(QSize(20, 20), kPhoto);
    QImage status = imageOfHalfSize(QSize(8, 8), Qt::darkGreen);
    auto *row = textRow<CKxOrgTreeListData>();
    row->setHeadPhotoImgPixmap(&photo, 0);
    row->setUserStatusImgPtr(&status, 0);
    const QImage image = paint(appendRow(model, row), kRow);
    // int(3 f) right of the photo (4 at 1.5); the name int(6 f) after the status (9 at 1.5).
    const int xs = kRow.left() + 20 + scaled(3);
    const int y = kRow.top() + (kRow.height() - 8) / 2;
    EXPECT_EQ(image.pixelColor(xs, y), QColor(Qt::darkGreen));
    EXPECT_NE(image.pixelColor(xs - 1, y), QColor(Qt::darkGreen));
    EXPECT_EQ(image.pixelColor(xs + 7, y + 7), QColor(Qt::darkGreen));
    const QRect name = textBounds(image, kRow);
    EXPECT_GE(name.left(), xs + 8 + scaled(6));
    EXPECT_LE(name.left(), xs + 8 + scaled(6) + 3);
}

// Edge cases at which painting must stop early or do without parts: a row with no room for content
// and an index that has no row object behind it.
TEST_P(Painter, ThinRowsAndRowsWithoutData)
{
    // A base row 1 pixel high paints nothing at all; a contact row paints its background.
    auto *base = new CKxTreeListData;
    base->setItemBgColor(Qt::white, 0);
    const QRect thin(kRow.left(), kRow.top(), kRow.width(), 1);
    EXPECT_EQ(paint(appendRow(model, base), thin).pixelColor(50, thin.top()).alpha(), 0);
    auto *contact = new CKxContactsTreeListData;
    contact->setItemBgColor(Qt::white, 0);
    EXPECT_EQ(paint(appendRow(model, contact), thin).pixelColor(50, thin.top()), QColor(Qt::white));

    // insertRows adds a row without attaching list data. Painting it must leave the picture
    // untouched and not fail.
    model.insertRows(model.rowCount(), 1);
    const QModelIndex empty = model.index(model.rowCount() - 1, 0);
    EXPECT_EQ(paint(empty, kRow).pixelColor(kRow.center()).alpha(), 0);
}

// Part one checks which of a row's four heights applies, part two the width an organisation row
// asks for, and the last lines the fallback for an index without data.
TEST_P(Painter, SizeHints)
{
    CKxTreelist list;
    auto *hinted = new CKxTreeListData;
    hinted->setRowHeight(30);
    hinted->setSelectRowHeight(50);
    hinted->setMouseHoverRowHeight(60);
    hinted->setMouseHoverRowHeightEx(45);
    hinted->setExpandable(true);
    const QModelIndex index = appendRow(model, hinted);
    QStyleOptionViewItem option;
    struct Case
    {
        const char *name;
        bool bound;
        bool hoverChange;
        bool hover;
        bool neighbour;
        bool expanded;
        int height;
    };
    // The hover and neighbour heights go before the expanded one, but need both a bound list and
    // its permission to enlarge rows. Without either, a hovered row falls back to 50 when expanded
    // and 30 when not.
    const Case cases[] = {
        { "plain", true, true, false, false, false, 30 },
        { "expanded", true, true, false, false, true, 50 },
        { "hovered", true, true, true, false, true, 60 },
        { "neighbour", true, true, false, true, true, 45 },
        { "hovered, list not enlarging", true, false, true, true, true, 50 },
        { "hovered, no list bound", false, true, true, false, false, 30 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new delegate per case, so that the unbound case does not inherit the list from the
        // cases before it.
        CKxTreelistDelegate painter;
        if (c.bound)
            painter.setBindingWidget(&list);
        list.setMouseHoverRowChange(c.hoverChange);
        hinted->setItemMouseHover(c.hover);
        hinted->setItemMouseHoverEx(c.neighbour);
        hinted->setExpand(c.expanded);
        EXPECT_EQ(painter.sizeHint(option, index), QSize(0, c.height));
    }

    // An organisation row's width for horizontal scrolling: indentation, check, photo, status,
    // text and info.
    QImage check = imageOfHalfSize(QSize(10, 10), Qt::black);
    QImage photo = imageOfHalfSize(QSize(30, 30), Qt::black);
    QImage status = imageOfHalfSize(QSize(6, 6), Qt::black);
    auto *org = textRow<CKxOrgTreeListData>();
    org->setIndentation(3);
    org->setRowHeight(20);
    org->setCheckIconImgPtr(&check, 0);
    org->setHeadPhotoImgPixmap(&photo, 0);
    org->setUserStatusImgPtr(&status, 0);
    org->setInfoText(QStringLiteral("(12)"));
    const QModelIndex orgIndex = appendRow(model, org);
    CKxTreelistDelegate painter;
    // A row asks for no width of its own until horizontal scrolling is switched on.
    EXPECT_EQ(painter.sizeHint(option, orgIndex).width(), 0);
    painter.setHorScrollbar(true);
    // The photo is taller than the row: its width shrinks to (20 - 4) * 30 / 30.
    const int expected = 3 + (4 + 10) + (4 + 16) + (9 + 6)
        + QFontMetrics(org->getTextFont()).horizontalAdvance(org->getText())
        + QFontMetrics(org->getInfoTextFont()).horizontalAdvance(org->getInfoText()) + 5;
    EXPECT_EQ(painter.sizeHint(option, orgIndex), QSize(expected, 20));
    // Bound to a wide list: at least the list's width.
    list.resize(2000, 100);
    painter.setBindingWidget(&list);
    EXPECT_EQ(painter.sizeHint(option, orgIndex).width(), 2000);

    model.insertRows(model.rowCount(), 1);
    const QModelIndex empty = model.index(model.rowCount() - 1, 0);
    // Without row data the hint must be the one the base class gives.
    EXPECT_EQ(painter.sizeHint(option, empty), QStyledItemDelegate().sizeHint(option, empty));
}

// Follows an edit from start to end: creating the editor, filling it, placing it over the name and
// writing the text back to the row.
TEST_P(Painter, InlineEditor)
{
    auto *row = textRow<CKxContactsTreeListData>(QStringLiteral("Old name"));
    // A family and pixel size set explicitly on the row, so that a match shows the editor takes
    // the row's font and not its parent's.
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(17);
    row->setTextFont(font);
    row->setIndentation(12);
    const QModelIndex index = appendRow(model, row);
    QWidget parent;
    QStyleOptionViewItem option;
    option.rect = kRow;
    // The pointer owns the editor although it also has a parent widget. Declared after the parent,
    // it is destroyed first and the editor leaves its parent's children, so it is not deleted
    // twice.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, option, index));
    auto *line = qobject_cast<QLineEdit *>(editor.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->font().family(), font.family());
    EXPECT_EQ(line->font().pixelSize(), 17);
    EXPECT_TRUE(line->styleSheet().isEmpty());
    // Affects editors created afterwards, which is why a second one is made. The border widths
    // stay at 4 pixels at both factors.
    delegate.setEditBg(QStringLiteral(":/edit.png"));
    std::unique_ptr<QWidget> skinned(delegate.createEditor(&parent, option, index));
    EXPECT_TRUE(skinned->styleSheet().contains(
        QStringLiteral("border-left-width:4px;border-top-width:4px;border-right-width:4px;"
                       "border-bottom-width:4px;border-image:url(:/edit.png);")));

    delegate.setEditorData(line, index);
    EXPECT_EQ(line->text(), QStringLiteral("Old name"));
    delegate.updateEditorGeometry(line, option, index);
    // The editor is 6 pixels higher than the font and centred in the row. For a font 20 high that
    // is 26, from y = 12 to 37; the corner form of QRect is inclusive, hence the - 1. It starts at
    // the indentation and ends at the row's right edge.
    const int h = QFontMetrics(font).height() + 6;
    EXPECT_EQ(line->geometry(),
        QRect(QPoint(kRow.left() + 12, kRow.top() + (kRow.height() - h) / 2),
            QPoint(kRow.right(), kRow.top() + (kRow.height() - h) / 2 + h - 1)));

    // Both signals, the old text kept in the pre-text, the new one trimmed.
    QStringList seen;
    QObject::connect(&delegate, &CKxTreelistDelegate::preEditFinish, [&](const QModelIndex &i) {
        // Reads the row back through the index passed by the signal, as a receiver in the
        // application would.
        const CKxTreeListData *r = CKxTreeListItem::listItemData(i.data());
        seen << QStringLiteral("pre %1/%2").arg(r->getPreText(), r->getText());
    });
    QObject::connect(&delegate, &CKxTreelistDelegate::editFinish, [&](const QModelIndex &i) {
        const CKxTreeListData *r = CKxTreeListItem::listItemData(i.data());
        seen << QStringLiteral("done %1/%2").arg(r->getPreText(), r->getText());
    });
    // Has to exist before the text is written back, or the change would not be counted.
    QSignalSpy changed(&model, &CTreeModel::dataChanged);
    line->setText(QStringLiteral("  New name \t"));
    delegate.setModelData(line, &model, index);
    // By the first signal the old text is already saved as pre-text but not yet replaced. By the
    // second the new one is in place without its surrounding spaces and tab.
    EXPECT_EQ(seen,
        (QStringList {
            QStringLiteral("pre Old name/Old name"), QStringLiteral("done Old name/New name") }));
    EXPECT_EQ(changed.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Factors, Painter, ::testing::Values(1.0, 1.5),
    [](const ::testing::TestParamInfo<double> &info) {
        // Test names may contain just letters, digits and underscores, so 1.0 cannot be used as it
        // is. Any value other than 1.0 is named Factor1_5: a third factor needs a name of its own
        // here, because test names must be unique.
        return info.param == 1.0 ? std::string("Factor1_0") : std::string("Factor1_5");
    });
