// The screen capture over a known pattern, driven by real input: cancelling, choosing a region
// by click and drag, its handles, the arrow keys at the edges, the magnifier, where the toolbar
// goes, every drawing tool with undo, the endings on the clipboard and in a file, and the
// toolbars' settings.
#include "CaptureFixture.h"

#include "controls/CKxLabel.h"
#include "foundation/CKxMessageBox.h"
#include "input/CKXGeneralCombobox.h"
#include "tools/CScreenCapSubToolbar.h"
#include "tools/CScreenCaptureScene.h"
#include "tools/CScreenCaptureText.h"
#include "tools/CScreenCaptureView.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <X11/keysym.h>

using namespace capturetest;

namespace {

// The bound given to the waits of the tests below. The fixture's own constant sits in an unnamed
// namespace of its .cpp and cannot be seen here.
constexpr int kWait = 30000;

// Whether a colour is near another, channel by channel.
bool near(QRgb a, QRgb b, int tolerance)
{
    // The channels are compared as ints, so a difference may be negative before abs(); alpha is
    // ignored. With kRed and a tolerance of 40, (220, 70, 90) passes: the differences are 31, 14
    // and 34.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The drawing colour of a new user's tools.
const QRgb kRed = qRgb(251, 56, 56);

// Clearly of the drawing colour rather than the pattern (whose red never exceeds 240 with a
// green of at most 240): red high, green and blue low.
bool reddish(QRgb c)
{
    // The limits leave room for a stroke blended with the pattern under it. Some pattern colours
    // pass as well, so a point tested with this must be one where the pattern itself fails.
    return qRed(c) > 200 && qGreen(c) < 130 && qBlue(c) < 130;
}

// Gives a std::string, which a gtest failure message can stream.
std::string describe(QRgb c)
{
    return kxtest::describePixel(c).toStdString();
}

} // namespace

// The clipboard is filled before the capture opens, so that both replacing the text and adding an
// image would be noticed after the cancel.
TEST_F(CaptureTest, EscAtOnceCancelsAndLeavesTheClipboard)
{
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    open();
    // An ASSERT inside a fixture helper returns from that helper alone. Without this check the
    // test would go on after a failed open(), perhaps with no capture to work on.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(capture->phase(), CScreenCapture::Choosing);
    key(XK_Escape);
    EXPECT_EQ(waitForEnd(), QDialog::Rejected);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
}

// Goes from a press and release at one point to the smallest region, then ends the capture by
// mouse alone and reads the clipboard.
TEST_F(CaptureTest, AClickChoosesOnePixelAndADoubleClickFinishesWithIt)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    click(QPoint(500, 400));
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return capture->phase() == CScreenCapture::Selected; }, kWait));
    // Left and right are both 500, top and bottom both 400. QRect counts both ends, so this is 1
    // by 1, while the selection's own width() and height() below give the distance between the
    // ends.
    EXPECT_EQ(region(), QRect(500, 400, 1, 1));
    // A one-pixel region reads 0 by 0.
    EXPECT_EQ(capture->selection()->width(), 0);
    EXPECT_EQ(capture->selection()->height(), 0);
    ASSERT_NE(toolbar(), nullptr);
    EXPECT_TRUE(toolbar()->isVisible());

    // The second click of a double-click lands on the region and finishes.
    click(QPoint(500, 400));
    // Follows the first click without a wait for a result in between, since Qt joins two presses
    // into a double-click only when they are close in time and place.
    click(QPoint(500, 400));
    ASSERT_EQ(waitForEnd(), QDialog::Accepted);
    const QImage image = QApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(1, 1));
    // The OR sets the alpha byte to 0xff, as qRgb() does in patternAt(), so the colour alone
    // decides. The expected colour here is (140, 40, 146).
    EXPECT_EQ(image.pixel(0, 0) | 0xff000000, patternAt(500, 400));
}

// One region is carried through the whole test: each drag and key starts from what the step before
// left, so the order of the steps and the coordinates belong together.
TEST_F(CaptureTest, TheRegionFollowsItsHandlesTheMouseAndTheKeys)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    // Dragged from the lower right to the upper left; the region must still come out with its left
    // and top as the smaller values.
    choose(QPoint(800, 600), QPoint(400, 300));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(region(), QRect(QPoint(400, 300), QPoint(800, 600)));
    // The region shows undimmed, the rest dimmed.
    EXPECT_TRUE(kxtest::waitUntil(
        [&] { return screenPixel(QPoint(600, 450)) == patternAt(600, 450); }, kWait));
    // Dimming takes six tenths of each channel in whole numbers: the pattern's (40, 140, 221)
    // becomes (24, 84, 132) here.
    EXPECT_EQ(screenPixel(QPoint(200, 900)), dimmed(patternAt(200, 900)));

    struct Row
    {
        const char *name;
        QPoint from, to;
        QRect expected;
        int step;
    };
    // Each row grabs the region where the previous row's expected rectangle put it, so a row
    // cannot be moved or removed alone. A dragged edge lands on the pointer: grabbed at 802 with
    // the edge at 800 and released at 900, it ends at 900, not 898. Dragging the inside adds the
    // pointer's movement instead: (500, 400) to (600, 450) shifts the box by 100 and 50.
    const Row rows[] = {
        { "right edge, 2 pixels outside", { 802, 450 }, { 900, 450 },
            QRect(QPoint(400, 300), QPoint(900, 600)), 20 },
        { "the right edge's line far below the box", { 898, 1000 }, { 700, 1000 },
            QRect(QPoint(400, 300), QPoint(700, 600)), 20 },
        { "top-left corner before its edges", { 400, 300 }, { 350, 250 },
            QRect(QPoint(350, 250), QPoint(700, 600)), 20 },
        { "bottom-right corner", { 700, 600 }, { 760, 640 },
            QRect(QPoint(350, 250), QPoint(760, 640)), 20 },
        { "top edge", { 500, 249 }, { 500, 200 }, QRect(QPoint(350, 200), QPoint(760, 640)), 20 },
        { "inside moves", { 500, 400 }, { 600, 450 }, QRect(QPoint(450, 250), QPoint(860, 690)),
            20 },
        // Pushed by its inside against the right edge, the region grows: its left stays.
        { "inside against the right edge", { 600, 450 }, { 1919, 450 },
            QRect(QPoint(450, 250), QPoint(1919, 690)), 5000 },
        { "left edge to the screen's edge", { 449, 500 }, { 0, 500 },
            QRect(QPoint(0, 250), QPoint(1919, 690)), 20 },
    };
    // The check does not stop the loop, so after one failed row the later ones may fail too, as
    // they start from the wrong region. The first message is the one to read.
    for (const Row &row : rows) {
        drag(row.from, row.to, row.step);
        EXPECT_TRUE(kxtest::waitUntil([&] { return region() == row.expected; }, kWait))
            << row.name << ": " << region().left() << "," << region().top() << " "
            << region().right() << "," << region().bottom();
    }

    // At both side edges Left and Right change nothing; Up and Down move by one.
    const QRect wide = region();
    // The region now spans 0 to 1919. Left and Right leave nothing to wait for, so the Down after
    // them serves as the mark: keys are handled in order, and once its move shows, the two before
    // it have been handled as well.
    key(XK_Left);
    key(XK_Right);
    key(XK_Down);
    EXPECT_TRUE(kxtest::waitUntil([&] { return region() == wide.translated(0, 1); }, kWait));
    key(XK_Up);
    // Two steps up from one below the start end one above it, hence the translation by -1.
    key(XK_Up);
    EXPECT_TRUE(kxtest::waitUntil([&] { return region() == wide.translated(0, -1); }, kWait));
    // Pulls the right edge in to 1000, which gives Right and Left room to move the region again.
    drag(QPoint(1919, 500), QPoint(1000, 500));
    ASSERT_TRUE(kxtest::waitUntil([&] { return region().right() == 1000; }, kWait));
    const QRect narrow = region();
    key(XK_Right);
    EXPECT_TRUE(kxtest::waitUntil([&] { return region() == narrow.translated(1, 0); }, kWait));
    // Back to the left edge, where a second Left is refused.
    key(XK_Left);
    // The first Left brought the region back to x = 0. This one has to be refused, and the Down
    // that follows shows that it was handled.
    key(XK_Left);
    key(XK_Down);
    EXPECT_TRUE(kxtest::waitUntil([&] { return region() == narrow.translated(0, 1); }, kWait))
        << region().left() << "," << region().top();
    EXPECT_EQ(capture->phase(), CScreenCapture::Selected);
}

// Opens a new capture for each row, moves the pointer to the row's place and compares the panel's
// rectangle and its colour text with values worked out from the factor and the pattern.
TEST_F(CaptureTest, TheMagnifierSitsBesideThePointerAndReadsItsColour)
{
    struct Row
    {
        const char *name;
        double factor;
        QPoint pointer;
        // From the pointer to the panel's top-left corner. To the left that is the panel's 100
        // plus a gap of 10, so -110, and at 1.5 it is -165.
        QPoint offset;
    };
    // The screen is 1920 x 1440: the left and upper sides are taken within 150 pixels (scaled
    // with the panel) of the limits.
    const Row rows[] = {
        { "below right", 1.0, { 300, 200 }, { 10, 10 } },
        { "below left near the right side", 1.0, { 1850, 200 }, { -110, 10 } },
        { "above right near the bottom", 1.0, { 300, 1350 }, { 10, -130 } },
        { "above left near both", 1.0, { 1850, 1350 }, { -110, -130 } },
        { "below right at 1.5", 1.5, { 300, 200 }, { 15, 15 } },
        { "above left at 1.5, by the scaled margin", 1.5, { 1720, 1240 }, { -165, -195 } },
    };
    for (const Row &row : rows) {
        // Set before the capture is built, so the whole capture is made at this factor. TearDown()
        // puts 1.0 back for the next test.
        KxClient::setUIFactor(row.factor);
        // Opened away from the row's place, so that the panel gets there by following a real
        // pointer move.
        open(QPoint(100, 100));
        ASSERT_FALSE(HasFatalFailure()) << row.name;
        moveTo(row.pointer);
        // In the last row the pointer is 200 pixels from the right and bottom sides of the screen:
        // outside a margin of 150 but inside 150 * 1.5 = 225. The panel therefore goes above left
        // only if the margin grows with the factor.
        const QRect expected(
            row.pointer + row.offset, QSize(int(100 * row.factor), int(100 * row.factor)));
        EXPECT_TRUE(kxtest::waitUntil([&] { return capture->zoomSource() == expected; }, kWait))
            << row.name;
        // The readout must give the desktop's own colour, although the screen shows it dimmed at
        // that moment. For (300, 200) the text is RGB(140,40,96).
        const QRgb under = patternAt(row.pointer.x(), row.pointer.y());
        EXPECT_EQ(capture->zoomColourText(),
            QStringLiteral("RGB(%1,%2,%3)").arg(qRed(under)).arg(qGreen(under)).arg(qBlue(under)))
            << row.name;
        // The panel never covers the pointer.
        EXPECT_FALSE(capture->zoomSource().contains(row.pointer)) << row.name;
        key(XK_Escape);
        EXPECT_EQ(waitForEnd(), QDialog::Rejected) << row.name;
        // open() merely overwrites the pointer and TearDown() deletes the last capture alone, so
        // each finished one is deleted here. The QPointer then turns null by itself.
        delete capture.data();
    }
}

// The expected places follow from the region: the toolbar's right side is set by the region's
// right, 800 - 280 = 520, and it lies 5 pixels below, 600 + 5 = 605. At a bottom of 1420 it would
// pass the screen's 1440 rows, so it goes above: 1300 - 5 - 26 = 1269. For a right side of 200 the
// sum gives -80, and it is held at 0.
TEST_F(CaptureTest, TheToolbarGoesBelowAboveOrInsideTheRegion)
{
    struct Row
    {
        const char *name;
        QPoint from, to;
        QPoint toolbar;
    };
    // The toolbar is 280 x 26 at factor 1.0.
    const Row rows[] = {
        { "below", { 400, 300 }, { 800, 600 }, { 520, 605 } },
        { "above near the bottom", { 400, 1300 }, { 800, 1420 }, { 520, 1269 } },
        { "inside a region of the screen's height", { 400, 0 }, { 800, 1439 }, { 520, 5 } },
        { "at the left for a narrow region", { 10, 300 }, { 200, 600 }, { 0, 605 } },
    };
    for (const Row &row : rows) {
        open();
        ASSERT_FALSE(HasFatalFailure()) << row.name;
        choose(row.from, row.to);
        ASSERT_FALSE(HasFatalFailure()) << row.name;
        EXPECT_EQ(toolbar()->size(), QSize(280, 26));
        EXPECT_EQ(toolbar()->pos(), row.toolbar)
            << row.name << ": " << toolbar()->pos().x() << "," << toolbar()->pos().y();
        // Ends this row's capture before the next open(), which waits until the bare pattern is
        // back on the screen.
        key(XK_Escape);
        EXPECT_EQ(waitForEnd(), QDialog::Rejected);
        delete capture.data();
    }

    // A toolbar near the bottom of the screen gets its second toolbar above it.
    open();
    ASSERT_FALSE(HasFatalFailure());
    // The first toolbar still fits below this region, from 1405 up to 1431, but a second one of 37
    // rows under it would pass 1440.
    choose(QPoint(400, 1000), QPoint(800, 1400));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(toolbar()->pos(), QPoint(520, 1405));
    clickButton(toolbar()->button(CScreenCapToolbar::Rectangle));
    // The second toolbar may not exist until the tool's click has been handled, so the pointer is
    // tested before it is used.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return toolbar()->shapeSubToolbar() && toolbar()->shapeSubToolbar()->isVisible(); }));
    EXPECT_EQ(toolbar()->shapeSubToolbar()->size(), QSize(246, 37));
    EXPECT_EQ(toolbar()->shapeSubToolbar()->pos(), QPoint(520, 1405 - 37 - 2));
}

// Draws with each tool in its own part of one region and waits for the undo stack after each
// drawing. The pixels are then checked in the picture taken from the clipboard, not on the screen.
TEST_F(CaptureTest, EveryToolDrawsUndoTakesTheLastAwayAndOKCopiesTheResult)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    choose(QPoint(400, 300), QPoint(1000, 800));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(toolbar()->undoButton()->isEnabled());

    clickButton(toolbar()->button(CScreenCapToolbar::Rectangle));
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return capture->phase() == CScreenCapture::Annotating; }, kWait));
    // Nothing is drawn yet, but going over to drawing is itself a step on the stack. That is why
    // the first drawing below brings the count to 2.
    EXPECT_TRUE(toolbar()->undoButton()->isEnabled());
    ASSERT_NE(capture->annotationView(), nullptr);
    // Both corners belong to the region: 1000 - 400 + 1 = 601 and 800 - 300 + 1 = 501.
    EXPECT_EQ(capture->annotationView()->geometry(), QRect(400, 300, 601, 501));
    QUndoStack *stack = capture->undoStack();
    // Waiting for the exact count ensures that a drawing is finished before the next tool is
    // clicked, and catches a drag that adds no step or more than one.
    const auto draw = [&](QPoint from, QPoint to, int steps) {
        drag(from, to);
        EXPECT_TRUE(kxtest::waitUntil([&] { return stack->count() == steps; }, kWait))
            << stack->count() << " steps, not " << steps;
    };
    // Dragged up and to the left, drawn like one down and to the right.
    draw(QPoint(550, 450), QPoint(450, 350), 2);
    clickButton(toolbar()->button(CScreenCapToolbar::Ellipse));
    draw(QPoint(600, 350), QPoint(700, 450), 3);
    clickButton(toolbar()->button(CScreenCapToolbar::Arrow));
    draw(QPoint(450, 550), QPoint(650, 600), 4);
    clickButton(toolbar()->button(CScreenCapToolbar::Pen));
    draw(QPoint(750, 350), QPoint(900, 450), 5);
    clickButton(toolbar()->button(CScreenCapToolbar::Text));
    click(QPoint(750, 600));
    // The keys go to the item with the focus, so typing has to wait until the new text has it.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return capture->annotationScene()->focusItem() != nullptr; }, kWait));
    key(XK_W);
    key(XK_W);
    key(XK_W);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            // Gives null when no item or another kind of item has the focus, and the wait then
            // goes on. Only the length of the text is compared, not its letters.
            auto *text
                = dynamic_cast<CScreenCaptureText *>(capture->annotationScene()->focusItem());
            return text && text->toPlainText().size() == 3;
        },
        kWait));
    // A second text takes the focus: the first, with its text, becomes a step.
    click(QPoint(950, 750));
    // Five steps before plus one for the finished text. The second text, still empty, adds none,
    // which is also why the rectangle below makes 7.
    EXPECT_TRUE(kxtest::waitUntil([&] { return stack->count() == 6; }, kWait));
    // One more shape, undone again.
    clickButton(toolbar()->button(CScreenCapToolbar::Rectangle));
    draw(QPoint(450, 700), QPoint(550, 780), 7);
    clickButton(toolbar()->undoButton());
    // Undoing moves index() back but leaves the undone command on the stack for a redo, so count()
    // would still be 7 here.
    ASSERT_TRUE(kxtest::waitUntil([&] { return stack->index() == 6; }, kWait));

    clickButton(toolbar()->okButton());
    ASSERT_EQ(waitForEnd(), QDialog::Accepted);
    // Brought to the pattern's own pixel format, in which alpha reads as 0xff, so that pixels can
    // be compared with patternAt() directly.
    const QImage image = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(601, 501));
    // Written before the pixel checks, so there is a picture to look at when one of them fails.
    EXPECT_TRUE(image.save(QDir(kxtest::grabFolder()).filePath(QStringLiteral("result.png"))));
    const QPoint origin(400, 300);
    // Takes screen coordinates, as the drags do, and removes the region's corner: at(450, 400)
    // reads pixel (50, 100) of the picture.
    const auto at = [&](int x, int y) { return image.pixel(x - origin.x(), y - origin.y()); };
    // Away from the drawings, the pattern itself.
    for (const QPoint p : { QPoint(420, 320), QPoint(990, 790), QPoint(800, 520) })
        EXPECT_EQ(at(p.x(), p.y()), patternAt(p.x(), p.y())) << p.x() << "," << p.y();
    // The rectangle's left and bottom edges, the ellipse's leftmost and lowest points.
    EXPECT_TRUE(near(at(450, 400), kRed, 40)) << describe(at(450, 400));
    // The middle of the bottom edge: the rectangle spans (450, 350) to (550, 450), whichever
    // corner the drag began at.
    EXPECT_TRUE(near(at(500, 450), kRed, 40)) << describe(at(500, 450));
    // The ellipse fills the box from (600, 350) to (700, 450), so its leftmost point is halfway
    // down at y = 400. The pattern's red is 40 here and 190 at the lowest point, so it cannot pass
    // reddish() itself.
    EXPECT_TRUE(reddish(at(600, 400))) << describe(at(600, 400));
    EXPECT_TRUE(reddish(at(650, 450))) << describe(at(650, 450));
    // The arrow's head, just before its tip.
    EXPECT_TRUE(reddish(at(643, 598))) << describe(at(643, 598));
    // The pen's stroke halfway.
    EXPECT_TRUE(reddish(at(825, 400))) << describe(at(825, 400));
    // The text's letters.
    int letters = 0;
    // In this block the pattern's blue runs from 199 to 207, above the limit of reddish(), so the
    // pattern adds nothing to the count.
    for (int y = 600; y < 630; ++y)
        for (int x = 750; x < 800; ++x)
            letters += reddish(at(x, y)) ? 1 : 0;
    EXPECT_GT(letters, 20);
    // The undone rectangle is not there.
    EXPECT_EQ(at(450, 740), patternAt(450, 740));
    // The middle of the bottom edge that the undone rectangle had, between (450, 700) and (550,
    // 780).
    EXPECT_EQ(at(500, 780), patternAt(500, 780));
}

// Puts two drawings on the stack, tries the mouse outside the drawing surface, then undoes down to
// nothing and chooses again in the same capture.
TEST_F(CaptureTest, UndoingEverythingGoesBackToChoosing)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    choose(QPoint(400, 300), QPoint(1000, 800));
    ASSERT_FALSE(HasFatalFailure());
    clickButton(toolbar()->button(CScreenCapToolbar::Ellipse));
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return capture->phase() == CScreenCapture::Annotating; }, kWait));
    // The second drag lies 100 pixels further right. The counts are 2 and 3, as entering the
    // drawing phase has already taken the first step.
    for (int i = 0; i < 2; ++i) {
        drag(QPoint(500 + 100 * i, 400), QPoint(560 + 100 * i, 460));
        ASSERT_TRUE(
            kxtest::waitUntil([&] { return capture->undoStack()->count() == 2 + i; }, kWait));
    }
    // Outside the drawing surface a press neither moves the region nor cancels; the undo
    // click after them is handled after them.
    drag(QPoint(1200, 900), QPoint(1300, 1000));
    // Button 3 is the right button on X11.
    click(QPoint(1200, 900), 3);
    // Starts two pixels outside the region's corner, a distance at which the test of the handles
    // can still grab an edge. While drawing, it must not resize the region.
    drag(QPoint(1002, 802), QPoint(1100, 850));
    clickButton(toolbar()->undoButton());
    // From 3 to 2: one ellipse and the step that began the drawing are left.
    ASSERT_TRUE(kxtest::waitUntil([&] { return capture->undoStack()->index() == 2; }, kWait));
    // fixture's open() sets the result to -1 and only the capture's finished signal changes it, so
    // -1 means that the capture is still running.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(region(), QRect(QPoint(400, 300), QPoint(1000, 800)));

    // The first click takes the last ellipse away, the second the step that began the drawing, and
    // with the stack at 0 the capture returns to choosing.
    for (int i = 0; i < 2; ++i)
        clickButton(toolbar()->undoButton());
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return capture->phase() == CScreenCapture::Choosing; }, kWait));
    EXPECT_EQ(capture->annotationView(), nullptr);
    // The toolbar object is kept and merely hidden, unlike the drawing view, which is gone.
    EXPECT_FALSE(toolbar()->isVisible());
    EXPECT_TRUE(kxtest::waitUntil(
        [&] { return screenPixel(QPoint(600, 450)) == dimmed(patternAt(600, 450)); }, kWait));
    // A new region can be chosen, and the toolbar comes back without a chosen tool.
    choose(QPoint(100, 100), QPoint(300, 200));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(region(), QRect(QPoint(100, 100), QPoint(300, 200)));
    EXPECT_FALSE(toolbar()->button(CScreenCapToolbar::Ellipse)->isChecked());
    key(XK_Escape);
    EXPECT_EQ(waitForEnd(), QDialog::Rejected);
}

// Compares the number of text items in the scene with the number of undo steps, as an empty text
// must leave both.
TEST_F(CaptureTest, AnEmptyTextVanishesWithoutAStep)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    choose(QPoint(400, 300), QPoint(1000, 800));
    ASSERT_FALSE(HasFatalFailure());
    clickButton(toolbar()->button(CScreenCapToolbar::Text));
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return capture->phase() == CScreenCapture::Annotating; }, kWait));
    CScreenCaptureScene *scene = capture->annotationScene();
    // Counts by item type, since the scene may hold items that are not texts.
    const auto texts = [&] {
        int n = 0;
        for (QGraphicsItem *item : scene->items())
            n += item->type() == CScreenCaptureText::Type ? 1 : 0;
        return n;
    };
    click(QPoint(500, 400));
    ASSERT_TRUE(kxtest::waitUntil([&] { return texts() == 1; }, kWait));
    // The next text takes the focus; the first, empty, goes without an undo step.
    click(QPoint(500, 600));
    // A count of 1 holds before and after the change, so the position tells the texts apart. The
    // scene starts at the region's corner: (500, 600) less (400, 300) is (100, 300).
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            return texts() == 1 && scene->focusItem()
                && scene->focusItem()->pos() == QPointF(100, 300);
        },
        kWait));
    // The one step is that of entering the drawing phase; neither empty text has added to it.
    EXPECT_EQ(capture->undoStack()->count(), 1);
    key(XK_a);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            auto *text = dynamic_cast<CScreenCaptureText *>(scene->focusItem());
            return text && text->toPlainText() == QStringLiteral("a");
        },
        kWait));
    click(QPoint(700, 600));
    EXPECT_TRUE(kxtest::waitUntil([&] { return capture->undoStack()->count() == 2; }, kWait));
    // The finished "a" and the new empty text that the last click opened.
    EXPECT_EQ(texts(), 2);
}

// Takes one capture through three saves: cancelled, failed and written. The first two must leave
// it open, so the same region serves for all three.
TEST_F(CaptureTest, SaveWritesThePictureOrKeepsTheCaptureOpen)
{
    QTemporaryDir dir;
    QString proposed;
    QString answer;
    // The underscore keeps the name apart from the fixture's choose(), which is called further
    // down.
    bool choose_ = true;
    // Takes the place of the file dialog: it notes the proposed path, puts the test's answer in
    // its place and returns whether a file was chosen. It refers to locals of this test, and
    // TearDown() removes it before another test runs.
    CScreenCapToolbar::setSavePathChooser([&](QWidget *, QString &path) {
        proposed = path;
        path = answer;
        return choose_;
    });
    open();
    ASSERT_FALSE(HasFatalFailure());
    choose(QPoint(400, 300), QPoint(700, 500));
    ASSERT_FALSE(HasFatalFailure());

    // The file dialog cancelled: nothing happens.
    choose_ = false;
    clickButton(toolbar()->saveButton());
    // The proposed path is filled in only when the chooser is called, so this also shows that the
    // click arrived.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !proposed.isEmpty(); }, kWait));
    EXPECT_TRUE(QFileInfo(proposed).fileName().startsWith(QStringLiteral("Screenshot")));
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".png")));
    EXPECT_EQ(result, -1);

    // A file that cannot be written: a notice, and the capture stays.
    choose_ = true;
    answer = dir.filePath(QStringLiteral("missing/folder/shot.png"));
    clickButton(toolbar()->saveButton());
    // The notice comes through the presenter that SetUp() installed, which collects the text
    // instead of showing a box.
    ASSERT_TRUE(kxtest::waitUntil([&] { return notices.size() == 1; }, kWait));
    EXPECT_TRUE(notices.first().contains(QStringLiteral("shot.png")));
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(capture->isVisible());
    EXPECT_FALSE(QFileInfo::exists(answer));

    // Written: read back equal to the region, and the capture rejected.
    answer = dir.filePath(QStringLiteral("shot.png"));
    clickButton(toolbar()->saveButton());
    // A successful save ends with Rejected, just as Esc does. The result therefore does not tell
    // the two apart, and the file has to be checked.
    ASSERT_EQ(waitForEnd(), QDialog::Rejected);
    QImage saved(answer);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(QImageReader(answer).format(), QByteArray("png"));
    saved = saved.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), QSize(301, 201));
    QString why;
    // Compares the whole file with the same part of the pattern in memory, so one wrong pixel or a
    // shift by one is found.
    EXPECT_TRUE(
        kxtest::sameBlock(saved, QPoint(0, 0), pattern->picture(), QRect(400, 300, 301, 201), &why))
        << why.toStdString();
}

// Follows the choices through three places: the second toolbar's buttons, the user's settings file
// and a new capture.
TEST_F(CaptureTest, ANewUserGetsTheDefaultsAndEachToolKeepsItsChoices)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    choose(QPoint(400, 300), QPoint(1000, 800));
    ASSERT_FALSE(HasFatalFailure());
    const QString file = settings()->userFilePath();
    {
        // Reads the file through a QSettings of its own. No tool has been clicked yet, so these
        // values must be written without any choice by the user.
        QSettings ini(file, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("screen_capture"));
        for (const char *key :
            { "SC_RectangleWidth", "SC_EllipseWidth", "SC_ArrowWidth", "SC_PenWidth" })
            EXPECT_EQ(ini.value(QLatin1String(key)).toInt(), 2) << key;
        // #FB3838 is (251, 56, 56), the same colour as kRed.
        for (const char *key : { "SC_RectangleColor", "SC_EllipseColor", "SC_ArrowColor",
                 "SC_PenColor", "SC_TextColor" })
            EXPECT_EQ(ini.value(QLatin1String(key)).toString(), QStringLiteral("#FB3838")) << key;
        EXPECT_EQ(ini.value(QStringLiteral("SC_TextSize")).toInt(), 12);
    }

    clickButton(toolbar()->button(CScreenCapToolbar::Rectangle));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return toolbar()->shapeSubToolbar() && toolbar()->shapeSubToolbar()->isVisible(); },
        kWait));
    CScreenCapSubToolbar *sub = toolbar()->shapeSubToolbar();
    // With the toolbar at (720, 805) and 26 high, the second one belongs at y = 805 + 26 + 2 =
    // 833, where it fits on the screen.
    EXPECT_EQ(sub->pos(), QPoint(toolbar()->x(), toolbar()->y() + toolbar()->height() + 2));
    EXPECT_TRUE(sub->widthButton(0)->isChecked());
    EXPECT_EQ(sub->currentColour(), QColor(kRed));
    // Button 0 stands for a width of 2 and button 2 for 8, as the values read from the file before
    // and after show.
    clickButton(sub->widthButton(2));
    clickButton(sub->colourButtons().at(5));
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return sub->currentColour() == QColor(56, 90, 211); }, kWait));
    EXPECT_TRUE(sub->widthButton(2)->isChecked());
    EXPECT_FALSE(sub->widthButton(0)->isChecked());

    // The ellipse shows its own values, the rectangle its chosen ones again.
    clickButton(toolbar()->button(CScreenCapToolbar::Ellipse));
    // Rectangle and ellipse share this one second toolbar, which is filled anew for the tool. Its
    // buttons mean something only after the change of tool has been handled.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return toolbar()->currentTool() == CScreenCapToolbar::Ellipse; }, kWait));
    EXPECT_TRUE(sub->widthButton(0)->isChecked());
    EXPECT_FALSE(sub->widthButton(2)->isChecked());
    EXPECT_EQ(sub->currentColour(), QColor(kRed));
    EXPECT_FALSE(toolbar()->button(CScreenCapToolbar::Rectangle)->isChecked());
    clickButton(toolbar()->button(CScreenCapToolbar::Rectangle));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return toolbar()->currentTool() == CScreenCapToolbar::Rectangle; }, kWait));
    EXPECT_TRUE(sub->widthButton(2)->isChecked());
    EXPECT_EQ(sub->currentColour(), QColor(56, 90, 211));
    // Cancelling drops the picture but not the choices, which the file must still hold afterwards.
    key(XK_Escape);
    ASSERT_EQ(waitForEnd(), QDialog::Rejected);
    delete capture.data();

    // The file holds the choices, and the next capture starts from them.
    {
        QSettings ini(file, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("screen_capture"));
        // The rectangle's new values are 8 and #385AD3, which is (56, 90, 211). The ellipse was
        // selected in between but not changed, so it must keep its 2.
        EXPECT_EQ(ini.value(QStringLiteral("SC_RectangleWidth")).toInt(), 8);
        EXPECT_EQ(
            ini.value(QStringLiteral("SC_RectangleColor")).toString(), QStringLiteral("#385AD3"));
        EXPECT_EQ(ini.value(QStringLiteral("SC_EllipseWidth")).toInt(), 2);
    }
    open();
    ASSERT_FALSE(HasFatalFailure());
    choose(QPoint(400, 300), QPoint(1000, 800));
    ASSERT_FALSE(HasFatalFailure());
    clickButton(toolbar()->button(CScreenCapToolbar::Rectangle));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return toolbar()->shapeSubToolbar() && toolbar()->shapeSubToolbar()->isVisible(); },
        kWait));
    EXPECT_TRUE(toolbar()->shapeSubToolbar()->widthButton(2)->isChecked());
    EXPECT_EQ(toolbar()->shapeSubToolbar()->currentColour(), QColor(56, 90, 211));
}

// The size is stored and listed unscaled, and the factor is applied only for drawing: 12 gives 18
// and 16 gives 24. A second round is needed because a stored 24 would show itself only when the
// next capture reads it back.
TEST_F(CaptureTest, TheTextSizeStaysAsPickedOverCapturesAtOnePointFive)
{
    KxClient::setUIFactor(1.5);
    for (int round = 0; round < 2; ++round) {
        open();
        ASSERT_FALSE(HasFatalFailure());
        choose(QPoint(400, 300), QPoint(1000, 800));
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(toolbar()->size(), QSize(420, 39));
        clickButton(toolbar()->button(CScreenCapToolbar::Text));
        ASSERT_TRUE(kxtest::waitUntil(
            [&] { return toolbar()->textSubToolbar() && toolbar()->textSubToolbar()->isVisible(); },
            kWait));
        CScreenCapSubTextToolbar *sub = toolbar()->textSubToolbar();
        // 246 * 1.5 is 369, and 37 * 1.5 is 55.5, cut to 55.
        EXPECT_EQ(sub->size(), QSize(369, 55));
        const QString shown = round == 0 ? QStringLiteral("12") : QStringLiteral("16");
        EXPECT_EQ(sub->sizeBox()->currentText(), shown) << "round " << round;
        EXPECT_EQ(CScreenCaptureText::defaultSize(), int(shown.toInt() * 1.5)) << "round " << round;
        EXPECT_EQ(settings()->getTextSize(), shown.toInt()) << "round " << round;
        if (round == 0) {
            // What the size list does when a size is picked.
            emit sub->sizeBox()->textActivated(QStringLiteral("16"));
            EXPECT_EQ(settings()->getTextSize(), 16);
            EXPECT_EQ(CScreenCaptureText::defaultSize(), 24);
        }
        key(XK_Escape);
        ASSERT_EQ(waitForEnd(), QDialog::Rejected);
        delete capture.data();
    }
}

// Saves pictures of the three stages at both factors for viewing, and checks places and a few
// pixels on the screen itself.
TEST_F(CaptureTest, TheCaptureWithItsToolbarsAtBothFactors)
{
    for (const double factor : { 1.0, 1.5 }) {
        KxClient::setUIFactor(factor);
        const QString suffix = factor == 1.0 ? QStringLiteral("1.0") : QStringLiteral("1.5");
        // Grabs the screen anew at each call and returns whether the file was written, so callers
        // must first wait until the screen shows the stage they want.
        const auto save = [&](const QString &name, const QRect &part) {
            return screenImage().copy(part).save(
                QDir(kxtest::grabFolder()).filePath(QStringLiteral("%1-%2.png").arg(name, suffix)));
        };
        open();
        ASSERT_FALSE(HasFatalFailure());
        // Choosing: the magnifier beside the pointer, with its readout.
        moveTo(QPoint(500, 400));
        ASSERT_TRUE(kxtest::waitUntil(
            [&] {
                return capture->zoomSource().topLeft()
                    == QPoint(500, 400) + QPoint(10, 10) * factor;
            },
            kWait));
        ASSERT_TRUE(save(QStringLiteral("choosing"), QRect(450, 350, 300, 300)));
        choose(QPoint(500, 400), QPoint(1100, 800));
        ASSERT_FALSE(HasFatalFailure());
        // The phase changes before the screen is repainted; without this wait the picture could
        // still show the region dimmed.
        ASSERT_TRUE(kxtest::waitUntil(
            [&] { return screenPixel(QPoint(800, 600)) == patternAt(800, 600); }, kWait));
        ASSERT_TRUE(save(QStringLiteral("selected"), QRect(440, 340, 720, 540)));
        clickButton(toolbar()->button(CScreenCapToolbar::Arrow));
        ASSERT_TRUE(kxtest::waitUntil(
            [&] {
                return toolbar()->shapeSubToolbar() && toolbar()->shapeSubToolbar()->isVisible();
            },
            kWait));
        drag(QPoint(600, 500), QPoint(800, 650));
        ASSERT_TRUE(kxtest::waitUntil([&] { return capture->undoStack()->count() == 2; }, kWait));
        CScreenCapSubToolbar *sub = toolbar()->shapeSubToolbar();
        const QRect bar = toolbar()->geometry();
        const QRect second = sub->geometry();
        EXPECT_EQ(bar.size(), QSize(int(280 * factor), int(26 * factor)));
        // bottom() is the last row inside the rectangle, so 1 leads to the first row below and 2
        // is the gap. The gap stays 2 at both factors.
        EXPECT_EQ(second.topLeft(), QPoint(bar.left(), bar.bottom() + 1 + 2));
        // Both toolbars are on the screen with their white face and their pictures, and the
        // arrow's head just before its tip.
        QImage screen;
        // The conditions are tested on one grab, and the last grab stays in `screen` for the
        // checks below. (796, 647) lies on the arrow's line, 4 back and 3 up from the tip at (800,
        // 650). The pattern's blue there is 211, so it cannot pass as the arrow.
        ASSERT_TRUE(kxtest::waitUntil(
            [&] {
                screen = screenImage();
                return screen.pixel(bar.left() + 2, bar.top() + 1) == qRgb(255, 255, 255)
                    && screen.pixel(second.right() - 1, second.top() + 1) == qRgb(255, 255, 255)
                    && reddish(screen.pixel(796, 647));
            },
            kWait));
        const QRect shown = bar.united(second).united(region()).adjusted(-40, -40, 40, 40);
        ASSERT_TRUE(save(QStringLiteral("annotating"), shown));
        // The chosen width button and the colour label show dark pixels on the white face.
        int dark = 0;
        const QRect button(
            sub->widthButton(0)->mapToGlobal(QPoint(0, 0)), sub->widthButton(0)->size());
        for (int y = button.top(); y <= button.bottom(); ++y)
            for (int x = button.left(); x <= button.right(); ++x)
                dark += qGray(screen.pixel(x, y)) < 120 ? 1 : 0;
        // Asks just for a few dark pixels, enough to tell a painted button from a bare white face
        // at either factor.
        EXPECT_GT(dark, 4) << "factor " << factor;
        const QRect label(sub->currentColourLabel()->mapToGlobal(QPoint(0, 0)),
            sub->currentColourLabel()->size());
        EXPECT_TRUE(near(screen.pixel(label.center()), kRed, 2))
            << describe(screen.pixel(label.center()));
        key(XK_Escape);
        ASSERT_EQ(waitForEnd(), QDialog::Rejected);
        delete capture.data();
    }
}

// Lets the real message box appear, answers it with a key from a timer, then checks that the key
// did not reach the capture behind it.
TEST_F(CaptureTest, AFailedSaveTellsTheUserInABoxWhoseEscKeepsTheCapture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/shot.png"));
    CScreenCapToolbar::setSavePathChooser([&](QWidget *, QString &chosen) {
        chosen = path;
        return true;
    });
    // Removes the presenter that SetUp() installed; with it in place the text would go to
    // `notices` and no box would appear.
    CScreenCapture::setNoticePresenter({});
    open();
    ASSERT_FALSE(HasFatalFailure());
    choose(QPoint(400, 300), QPoint(700, 500));
    ASSERT_FALSE(HasFatalFailure());

    // The box runs modally from the Save button's click: it is answered from the event loop,
    // once it is on the screen.
    QString shownText;
    bool answered = false;
    // A named std::function, so that the lambda can hand itself to the timer again. It and the
    // locals it refers to must live until the box has been answered, which the wait below sees to.
    std::function<void()> answer = [&] {
        QWidget *box = QApplication::activeModalWidget();
        // The capture is itself a modal dialog and can be the active modal widget before the box
        // appears, so it is excluded. Otherwise Esc would cancel the capture.
        if (IsMessageBoxShowing() && box && box != capture && box->isVisible()) {
            const QList<QLabel *> labels = box->findChildren<QLabel *>();
            for (QLabel *label : labels)
                shownText += label->text();
            // Without a window manager nothing gives the box the keyboard focus, so it is set
            // before the key is sent.
            input.focus(box->winId());
            input.tapKey(XK_Escape);
            answered = true;
            return;
        }
        // The box is not there yet: look again in 10 milliseconds. The return above ends this
        // chain once the key has been sent.
        QTimer::singleShot(10, answer);
    };
    // Started before the click, because the box holds up the code that handles the click until it
    // is closed.
    QTimer::singleShot(0, answer);
    clickButton(toolbar()->saveButton());
    // Sending Esc is not enough: the box must also have closed before the capture's state is
    // checked.
    ASSERT_TRUE(kxtest::waitUntil([&] { return answered && !IsMessageBoxShowing(); }, kWait));
    EXPECT_TRUE(shownText.contains(QStringLiteral("shot.png"))) << shownText.toStdString();
    // Esc closed the box alone: the capture is still there, with its region.
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(capture->isVisible());
    EXPECT_EQ(region(), QRect(QPoint(400, 300), QPoint(700, 500)));
    // The same key now reaches the capture and cancels it, which shows that it still takes input
    // after the box.
    key(XK_Escape);
    EXPECT_EQ(waitForEnd(), QDialog::Rejected);
}
