// A swatch chosen in the skin colour picker reaches every open window, one per tick of the UI
// event queue.
#include "ClientWidgetsX11.h"

#include "controls/CKxImage.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "foundation/CKxGeneralDialog.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "mainwindow/CColorPickDlg.h"
#include "mainwindow/CColorPickPanel.h"
#include "mainwindow/CKxUserStatus.h"

#include <QPointer>

#include <memory>
#include <vector>

using namespace kxwidgettest;

namespace {

// Checks skin colours and the presence button by reading pixels from grabbed windows. In the skin
// test, a click on a swatch makes the picker emit its colour; the connected lambda stores it,
// applies the style sheet and posts the change to the event queue. The fixture all but stops the
// queue's own timer, so the test calls the queue's slot itself and counts the recoloured windows
// after each call. The presence test has a fixture of its own and signs in with the colour it
// needs.
class SkinChangeX11 : public AliceWidgetsX11
{
protected:
    void SetUp() override
    {
        AliceWidgetsX11::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        // Starting from the default colour gives the title bars the known value that the test
        // checks before the click.
        setSkinColor(CSkinStyle::defaultSkinColor());
        // The ticks are driven by the test.
        CUIEventInstance::setQueueInterval(3600 * 1000);
    }
    void TearDown() override
    {
        // The interval is set through a static call and would outlast this test, so the 100 is put
        // back for the tests that follow.
        CUIEventInstance::setQueueInterval(100);
        // The windows are destroyed while the signed-in session still exists; the base class then
        // takes that down.
        windows.clear();
        AliceWidgetsX11::TearDown();
    }
    // The window is rendered into an image, so another window lying over it on the screen does not
    // change the pixel. The caller picks a height inside the title bar.
    static QColor titleBar(QWidget *window, int y)
    {
        return QColor(window->grab().toImage().pixel(window->width() / 3, y));
    }

    std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace

TEST_F(SkinChangeX11, ALightSwatchReachesEveryOpenWindowOnePerTick)
{
    // The main window's part: preview every colour the picker reports.
    auto *picker = new CColorPickDlg(nullptr, f(590), f(465));
    // The guard turns null if the picker is deleted earlier, and then the delete at the end does
    // nothing.
    QPointer<CColorPickDlg> guard(picker);
    QObject::connect(picker, &CColorPickDlg::ColorSelected, [](const QColor &colour) {
        // The colour is stored before the style sheet is applied and the change posted, since both
        // steps are to work with the new colour.
        setSkinColor(CSkinStyle::toColorString(colour));
        KxClient::skinStyle()->applyStyleSheet();
        CUIEventInstance::GetInstance()->postSkinChanged();
    });
    picker->move(f(600), f(100));
    picker->show();
    windows.emplace_back(std::make_unique<CKxGeneralDialog>(
        7, nullptr, f(300), f(200), QString(), true, f(30), 0, 0, true));
    windows.emplace_back(std::make_unique<CKxMessageBoxEx>(
        QString(), QStringLiteral("Saved"), nullptr, 0, 0, f(344), f(178), false));
    int x = 20;
    for (auto &window : windows) {
        window->move(x, 100);
        window->show();
        // The windows stand side by side: at factor 1 the first starts at 20 and the second at 20
        // + 300 + 20 = 340.
        x += window->width() + 20;
    }
    for (auto &window : windows)
        ASSERT_TRUE(kxtest::waitUntil([&] { return window->windowHandle()->isExposed(); }));
    ASSERT_TRUE(kxtest::waitUntil([&] { return picker->windowHandle()->isExposed(); }));
    // The picker belongs to the list too, so three windows are expected to change.
    const QList<QWidget *> open = { windows.at(0).get(), windows.at(1).get(), picker };
    // At factor 1 this is 8 - 4 + 2 = 6 pixels below the top.
    const int top = f(8) - f(4) + 2;
    for (QWidget *window : open)
        ASSERT_EQ(titleBar(window, top), QColor(0x2F, 0x9A, 0xF5));

    // Swatch 16, rgb(207,186,169), is light.
    const QColor swatch = KxClient::colorPickerPalette().at(16);
    // The dark button text checked at the end depends on the swatch being light.
    ASSERT_FALSE(CSkinStyle::isDarkColor(CSkinStyle::toColorString(swatch)));
    picker->swatches()->swatch(16)->click();
    CUIEventInstance *queue = CUIEventInstance::GetInstance();
    ASSERT_EQ(queue->pendingCount(), open.size());
    for (int tick = 1; tick <= open.size(); ++tick) {
        queue->slot_queenHandle();
        int changed = 0;
        // After tick 1 one window has the colour, after tick 2 two, after tick 3 all three. Which
        // window comes first is left open.
        for (QWidget *window : open)
            changed += titleBar(window, top) == swatch ? 1 : 0;
        EXPECT_EQ(changed, tick);
    }
    EXPECT_EQ(queue->pendingCount(), 0);
    for (QWidget *window : open) {
        // The class name in the file name keeps the three pictures apart.
        const QImage grabbed = kxtest::grabToFile(window,
            QStringLiteral("%1-after-the-swatch-%2")
                .arg(window->metaObject()->className(), suffix()));
        EXPECT_EQ(QColor(grabbed.pixel(grabbed.width() / 3, top)), swatch);
    }
    // On a light skin the picker's buttons of the skin colour carry dark text.
    EXPECT_TRUE(
        picker->okButton()->composedStyleSheet().contains(QStringLiteral("color:#303030;")));
    delete guard.data();
}

namespace {

class PresenceX11 : public kxclienttest::WindowTest
{
};

} // namespace

TEST_F(PresenceX11, TheButtonAndItsMenuOnTheScreen)
{
    signIn(QStringLiteral("#2F9AF5"));
    QWidget bar;
    bar.setStyleSheet(QStringLiteral("background-color:#2F9AF5;"));
    bar.resize(f(200), f(40));
    auto *status = new CKxUserStatus(&bar, true);
    status->move(f(120), f(10));
    bar.move(400, 300);
    bar.show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return bar.windowHandle()->isExposed(); }));
    status->setUserStatus(5);
    const QImage shown = kxtest::grabToFile(&bar, QStringLiteral("presence-%1").arg(f.factor()));
    // Reading pixels needs a real image, so a failed grab ends the test here.
    ASSERT_FALSE(shown.isNull());
    // The busy mark in red inside its picture, the bar's colour beside the button.
    const QRect mark(
        status->statusImage()->mapTo(&bar, QPoint(0, 0)), status->statusImage()->size());
    int red = 0;
    for (int y = mark.top(); y <= mark.bottom(); ++y)
        for (int x = mark.left(); x <= mark.right(); ++x) {
            const QColor c(shown.pixel(x, y));
            // The bar's colour, 47,154,245, fails the red test, and white fails the green and blue
            // ones, so neither is counted as part of the mark.
            red += c.red() > 180 && c.green() < 120 && c.blue() < 120 ? 1 : 0;
        }
    EXPECT_GT(red, 4);
    // This point is far to the left of the button, which starts at f(120).
    EXPECT_EQ(QColor(shown.pixel(f(20), f(20))), QColor(0x2F, 0x9A, 0xF5));
    status->selectUserStatus();
    ASSERT_TRUE(kxtest::waitUntil([&] { return status->isMenuVisible(); }));
    EXPECT_FALSE(
        kxtest::grabToFile(status->menu(), QStringLiteral("presence-menu-%1").arg(f.factor()))
            .isNull());
    // The menu is closed before the bar, a local variable, goes out of scope and takes the button
    // with it.
    status->menu()->hide();
}
