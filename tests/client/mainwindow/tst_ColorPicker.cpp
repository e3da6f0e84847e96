// The skin colour picker: its co-ordinates, the swatches, setColor, drags on the field and the
// bar, greys and its buttons.
#include "KxClientWindows.h"
#include "controls/CKxPushButton.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "mainwindow/CColorPickDlg.h"
#include "mainwindow/CColorPickPanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A mouse event as the platform delivers it to a panel.
void mouse(QWidget *panel, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    // The changed button is none for a move and the left one for a press or release, while `held`
    // is the button state after the event. A drag step therefore passes LeftButton and a release
    // passes NoButton.
    QMouseEvent event(type, at, panel->mapToGlobal(at),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    // Delivery is synchronous, so a test can read the dialog's co-ordinates on its next line, and
    // the event may live on this stack.
    QApplication::sendEvent(panel, &event);
}

// OK and Cancel make the dialog delete itself, so the fixture holds it by QPointer, which turns
// null when that happens.
class ColorPickerTest : public kxclienttest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        dialog = new CColorPickDlg(nullptr, f(590), f(465));
        dialog->show();
    }
    void TearDown() override
    {
        // Null if a button already took the dialog down, and deleting null does nothing. Otherwise
        // the dialog goes before the base fixture is torn down.
        delete dialog.data();
        WindowTest::TearDown();
    }
    QPointer<CColorPickDlg> dialog;
};

} // namespace

TEST_F(ColorPickerTest, CoordinatesReadOnRedAndBlueExchanged)
{
    // (0, 200, 100) is pure red in HSL, shown with red and blue exchanged: blue.
    EXPECT_EQ(KxColorPick::colorOf(0, 200, 100), QColor(0, 0, 255));
    // 240 is pure blue in HSL and reads as red after the exchange. Lightness 100 is the half: the
    // scale ends at 200, as does the one of saturation.
    EXPECT_EQ(KxColorPick::colorOf(240, 200, 100), QColor(255, 0, 0));
    // At saturation 0 the hue of 90 has no effect, and exchanging equal channels changes nothing.
    const QColor grey = KxColorPick::colorOf(90, 0, 100);
    EXPECT_TRUE(grey.red() == grey.green() && grey.green() == grey.blue());
    int h = 0, s = 0, l = 0;
    // The way back: blue is exchanged to red first, hence hue 0 at full saturation and half
    // lightness.
    KxColorPick::coordinatesOf(QColor(0, 0, 255), h, s, l);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 200);
    EXPECT_EQ(l, 100);
    KxColorPick::coordinatesOf(QColor(90, 90, 90), h, s, l);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    // The pictures' own conversion agrees with the reported colour.
    EXPECT_EQ(QColor(KxColorPick::pixelOf(0, 1, 0.5)), QColor(0, 0, 255));
    // pixelOf takes fractions of 1, so hue 120 goes in as 120 / 360. Green has no part in the
    // exchange and stays green.
    EXPECT_EQ(QColor(KxColorPick::pixelOf(120 / 360.0, 1, 0.5)), QColor(0, 255, 0));
}

TEST_F(ColorPickerTest, ASwatchIsReportedOnceAndMovesBothCursors)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Skin Color"));
    // A fresh dialog has a cursor position but no chosen colour: getColor stays invalid until a
    // colour is picked or set.
    EXPECT_EQ(dialog->currentH(), 180);
    EXPECT_EQ(dialog->currentS(), 200);
    EXPECT_EQ(dialog->currentL(), 100);
    EXPECT_FALSE(dialog->getColor().isValid());
    QSignalSpy selected(dialog.data(), &CColorPickDlg::ColorSelected);
    const QPoint fieldBefore = dialog->pickPanel()->cursorPosition();
    const QPoint barBefore = dialog->barPanel()->cursorPosition();
    dialog->swatches()->swatch(0)->click();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().first().value<QColor>(), QColor(22, 154, 218));
    EXPECT_EQ(dialog->getColor(), QColor(22, 154, 218));
    EXPECT_NE(dialog->pickPanel()->cursorPosition(), fieldBefore);
    EXPECT_NE(dialog->barPanel()->cursorPosition(), barBefore);
    // The colour is already the current one, so a second click adds no signal.
    dialog->swatches()->swatch(0)->click();
    EXPECT_EQ(selected.size(), 1);
    // Indexes past the table are ignored.
    dialog->swatches()->slot_ColorClick(18);
    EXPECT_EQ(selected.size(), 1);

    // The owner's colour is set without a report; the same swatch then reports nothing.
    dialog->setColor(QColor(240, 188, 89));
    EXPECT_EQ(selected.size(), 1);
    EXPECT_EQ(dialog->getColor(), QColor(240, 188, 89));
    // Swatch 15 holds the (240, 188, 89) just set, so the click changes nothing.
    dialog->swatches()->swatch(15)->click();
    EXPECT_EQ(selected.size(), 1);
    dialog->setOriginalColor(QColor(1, 2, 3));
    EXPECT_EQ(dialog->getOriginalColor(), QColor(1, 2, 3));
}

TEST_F(ColorPickerTest, DragsPastTheEdgesStayInRange)
{
    CColorPickPanel *field = dialog->pickPanel();
    EXPECT_EQ(field->size(), QSize(f(570), f(200)));
    mouse(field, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    // Fifty pixels past the bottom right corner, x is held at hue 360 and y at lightness 0.
    // Lightness falls from 200 at the top edge to 0 at the bottom.
    mouse(field, QEvent::MouseMove, QPoint(field->width() + 50, field->height() + 50),
        Qt::LeftButton);
    EXPECT_EQ(dialog->currentH(), 360);
    EXPECT_EQ(dialog->currentL(), 0);
    mouse(field, QEvent::MouseMove, QPoint(-40, -40), Qt::LeftButton);
    EXPECT_EQ(dialog->currentH(), 0);
    EXPECT_EQ(dialog->currentL(), 200);
    mouse(field, QEvent::MouseButtonRelease, QPoint(-40, -40), Qt::NoButton);
    // Without the button held, moves count for nothing.
    mouse(field, QEvent::MouseMove, QPoint(field->width() / 2, field->height() / 2), Qt::NoButton);
    // The middle of the field would have given a hue near 180 had the move counted.
    EXPECT_EQ(dialog->currentH(), 0);

    // The bar changes the saturation alone: the field is drawn again, the bar is not.
    CColorBarPanel *bar = dialog->barPanel();
    const int fieldDraws = field->redrawCount();
    const int barDraws = bar->redrawCount();
    // Saturation is still at its initial 200, so the press at a quarter of the width has to change
    // it before the move to three widths brings it back to 200. That change is what makes the
    // field redraw.
    mouse(bar, QEvent::MouseButtonPress, QPoint(bar->width() / 4, 5), Qt::LeftButton);
    mouse(bar, QEvent::MouseMove, QPoint(bar->width() * 3, 5), Qt::LeftButton);
    mouse(bar, QEvent::MouseButtonRelease, QPoint(bar->width() * 3, 5), Qt::NoButton);
    EXPECT_EQ(dialog->currentS(), 200);
    EXPECT_EQ(dialog->currentH(), 0);
    EXPECT_EQ(dialog->currentL(), 200);
    EXPECT_GT(field->redrawCount(), fieldDraws);
    EXPECT_EQ(bar->redrawCount(), barDraws);
}

TEST_F(ColorPickerTest, WithoutSaturationTheFieldIsGreyAndSoIsTheColour)
{
    QSignalSpy selected(dialog.data(), &CColorPickDlg::ColorSelected);
    CColorBarPanel *bar = dialog->barPanel();
    // Left of the bar's edge, the position is held at saturation 0.
    mouse(bar, QEvent::MouseButtonPress, QPoint(-10, 5), Qt::LeftButton);
    mouse(bar, QEvent::MouseButtonRelease, QPoint(-10, 5), Qt::NoButton);
    EXPECT_EQ(dialog->currentS(), 0);
    ASSERT_FALSE(selected.isEmpty());
    const QColor reported = selected.last().first().value<QColor>();
    EXPECT_EQ(reported.red(), reported.green());
    EXPECT_EQ(reported.green(), reported.blue());
    const QImage field = dialog->pickPanel()->pixmap(Qt::ReturnByValue).toImage();
    // The three points differ in hue and lightness, so equal channels at each show that saturation
    // alone decides whether the field has colour.
    for (const QPoint at : { QPoint(5, 5), QPoint(field.width() / 2, field.height() / 3),
             QPoint(field.width() - 5, field.height() - 5) }) {
        const QColor c(field.pixel(at));
        EXPECT_TRUE(c.red() == c.green() && c.green() == c.blue()) << at.x() << "," << at.y();
    }
}

TEST_F(ColorPickerTest, RestoreDefaultStaysOkAndCancelCloseAndDelete)
{
    EXPECT_EQ(dialog->okButton()->size(), QSize(f(150), f(30)));
    EXPECT_EQ(dialog->okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog->defaultButton()->text(), QStringLiteral("Restore Default"));
    EXPECT_EQ(dialog->cancelButton()->colorType(), 1);
    QSignalSpy defaults(dialog.data(), &CColorPickDlg::DefaultClicked);
    QSignalSpy oks(dialog.data(), &CColorPickDlg::OkClicked);
    dialog->defaultButton()->click();
    EXPECT_EQ(defaults.size(), 1);
    EXPECT_TRUE(dialog->isVisible());
    dialog->okButton()->click();
    EXPECT_EQ(oks.size(), 1);
    // The dialog may outlive click() for a while, so the wait runs until the QPointer clears.
    EXPECT_TRUE(kxtest::waitUntil([this] { return dialog.isNull(); }));

    // The first dialog is gone, so Cancel needs a new one and a spy connected to it.
    dialog = new CColorPickDlg(nullptr, f(590), f(465));
    dialog->show();
    QSignalSpy cancels(dialog.data(), &CColorPickDlg::CancelClicked);
    dialog->cancelButton()->click();
    EXPECT_EQ(cancels.size(), 1);
    EXPECT_TRUE(kxtest::waitUntil([this] { return dialog.isNull(); }));
}
