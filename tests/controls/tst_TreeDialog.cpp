// The tree dialog's nine-part background and window kinds, and the tree widget item's signals.
#include "ControlsTestUtil.h"
#include "KxWidgetEvents.h"

#include "controls/CKxTreeDialog.h"
#include "controls/CKxTreeWidgeItem.h"
#include "controls/CKxTreelist.h"

#include <QBoxLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A dialog whose margins a test sets, as the client's picker does.
class Dialog : public CKxTreeDialog
{
public:
    void setMargins(int l, int t, int r, int b)
    {
        bgLeft = l;
        bgTop = t;
        bgRight = r;
        bgBottom = b;
    }
    // Packs the four margins into one QRect so that a single comparison covers them; the two
    // points don't describe an area. With 20, 20, 19, 19 the rectangle has width 0, and QRect
    // still compares it coordinate by coordinate.
    QRect margins() const { return QRect(QPoint(bgLeft, bgTop), QPoint(bgRight, bgBottom)); }
};

// What the dialog paints itself, without its list.
QImage paintOf(QWidget &w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill a pixel the dialog leaves alone
    // could show any alpha.
    image.fill(Qt::transparent);
    // Empty flags switch off DrawChildren, which render() has on by default; with it the list
    // would be drawn over the background under test.
    w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// A picture cut by margins l, t, r, b into nine blocks of their own colours; the centre block
// has a left and a right half of two colours.
QImage ninePartPicture(QSize size, int l, int t, int r, int b)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    // Each array holds the first pixel of the three blocks and then the end. A side of 60 with
    // margins 20 and 19 gives 0, 20, 41, 60, so blocks of 20, 21 and 19 pixels. QRect counts its
    // second corner as inside, hence the - 1 at each end.
    const int xs[] = { 0, l, size.width() - r, size.width() };
    const int ys[] = { 0, t, size.height() - b, size.height() };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.fillRect(QRect(QPoint(xs[col], ys[row]), QPoint(xs[col + 1] - 1, ys[row + 1] - 1)),
                QColor(40 + 60 * col, 40 + 60 * row, 100));
    // A centre 21 wide gives half = 10: ten white columns, then eleven black ones.
    const int half = (xs[2] - xs[1]) / 2;
    p.fillRect(QRect(QPoint(xs[1], ys[1]), QPoint(xs[1] + half - 1, ys[2] - 1)), Qt::white);
    p.fillRect(QRect(QPoint(xs[1] + half, ys[1]), QPoint(xs[2] - 1, ys[2] - 1)), Qt::black);
    return image;
}

// Has to keep the formula of ninePartPicture, or the expected colours drift from the painted ones.
// block(2, 1) is (160, 100, 100). It doesn't hold for (1, 1), which is painted over in white and
// black.
QColor block(int col, int row)
{
    return QColor(40 + 60 * col, 40 + 60 * row, 100);
}

} // namespace

TEST(TreeDialog, Construction)
{
    Dialog dialog;
    EXPECT_EQ(dialog.margins(), QRect(QPoint(20, 20), QPoint(19, 19)));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    ASSERT_NE(dialog.getTreelist(), nullptr);
    EXPECT_EQ(dialog.getTreelist()->parentWidget(), &dialog);
    ASSERT_NE(dialog.getLayout(), nullptr);
    EXPECT_EQ(dialog.getLayout()->spacing(), 0);
    EXPECT_EQ(dialog.getLayout()->contentsMargins(), QMargins(2, 2, 2, 2));
    EXPECT_EQ(dialog.getLayout()->indexOf(dialog.getTreelist()), 0);
}

TEST(TreeDialog, PaintsNothingWithoutAPicture)
{
    Dialog dialog;
    dialog.resize(200, 100);
    const QImage image = paintOf(dialog);
    for (QPoint p : { QPoint(0, 0), QPoint(100, 50), QPoint(199, 99) })
        EXPECT_EQ(image.pixelColor(p).alpha(), 0);
}

TEST(TreeDialog, PaintsThePictureInNineParts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bg.png"));
    // The margins equal the dialog's defaults, which this test leaves unchanged, so the dialog
    // cuts the picture exactly where the colours change. PNG keeps colours without loss, which the
    // exact comparisons need.
    ASSERT_TRUE(ninePartPicture(QSize(60, 60), 20, 20, 19, 19).save(path));
    Dialog dialog;
    dialog.resize(200, 100);
    dialog.setBgImage(path);
    const QImage image = paintOf(dialog);

    // The corners unscaled, the edges stretched along, the centre both ways: the picture's
    // 21 x 21 centre covers 161 x 61 pixels from (20, 20).
    struct Case
    {
        const char *name;
        QPoint at;
        QColor expected;
    };
    const Case cases[] = {
        { "top left", { 0, 0 }, block(0, 0) },
        { "top left, inner end", { 19, 19 }, block(0, 0) },
        { "top", { 100, 0 }, block(1, 0) },
        { "top right", { 181, 0 }, block(2, 0) },
        { "top right, far end", { 199, 19 }, block(2, 0) },
        { "left", { 0, 50 }, block(0, 1) },
        { "right", { 199, 50 }, block(2, 1) },
        { "bottom left", { 0, 81 }, block(0, 2) },
        { "bottom", { 100, 99 }, block(1, 2) },
        { "bottom right", { 199, 99 }, block(2, 2) },
        { "centre, first pixel", { 20, 20 }, Qt::white },
        { "centre, last pixel", { 180, 80 }, Qt::black },
        { "left edge beside the centre", { 19, 50 }, block(0, 1) },
        { "right edge beside the centre", { 181, 50 }, block(2, 1) },
        { "bottom edge below the centre", { 100, 81 }, block(1, 2) },
    };
    for (const Case &c : cases)
        EXPECT_EQ(image.pixelColor(c.at), c.expected) << c.name;
    // The centre's two halves meet near its middle, 20 + 161 / 2.
    EXPECT_EQ(image.pixelColor(90, 50), QColor(Qt::white));
    // Stretching puts the colour change at about 20 + 161 * 10 / 21, near x = 97, so both probes
    // keep clear of blended pixels. A centre repeated every 21 pixels would fail here: (110 - 20)
    // % 21 is 6, a white column.
    EXPECT_EQ(image.pixelColor(110, 50), QColor(Qt::black));
}

TEST(TreeDialog, ShowsAsPopupOrToolWindow)
{
    Dialog popup;
    popup.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&popup));
    // The masked type is compared as a whole because Qt::Tool contains the bits of Qt::Popup;
    // testing for the popup flag alone would also accept a tool window.
    EXPECT_EQ(popup.windowFlags() & Qt::WindowType_Mask, Qt::Popup);
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
    popup.hide();

    Dialog tool;
    tool.setPopupStyle(false);
    tool.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&tool));
    EXPECT_EQ(tool.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(tool.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST(TreeWidgeItem, ReportsEnterAndLeave)
{
    CKxTreeWidgeItem item;
    EXPECT_TRUE(item.hasMouseTracking());
    QSignalSpy enters(&item, &CKxTreeWidgeItem::mouse_enter);
    QSignalSpy leaves(&item, &CKxTreeWidgeItem::mouse_leave);
    kxtest::sendHover(&item, QEvent::Enter);
    kxtest::sendHover(&item, QEvent::Leave);
    // The counts are asserted first because at(0) on an empty spy is out of range and would abort
    // the run.
    ASSERT_EQ(enters.count(), 1);
    ASSERT_EQ(leaves.count(), 1);
    EXPECT_EQ(enters.at(0).at(0).value<QWidget *>(), &item);
    EXPECT_EQ(leaves.at(0).at(0).value<QWidget *>(), &item);

    // Queued, the item still arrives.
    QWidget *received = nullptr;
    // The receiver gives the lambda a thread to be queued for. Nothing reaches received until
    // processEvents runs.
    QObject receiver;
    QObject::connect(
        &item, &CKxTreeWidgeItem::mouse_enter, &receiver, [&received](QWidget *w) { received = w; },
        Qt::QueuedConnection);
    kxtest::sendHover(&item, QEvent::Enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(received, &item);
}
