// The kit's tooltip with the real pointer on a real X server and its timers on a clock the test
// moves: the wait before showing, the show time and a longer stay over the tip, the place at
// the screen's edges, the expandable text flipped by clicks, disabled tools, keys and removed
// tools.
#include "SkinX11.h"

#include "KxGrab.h"

#include "platform/window/fakes/FakeSystemValues.h"
#include "platform/window/fakes/ManualWindowTimers.h"
#include "updater/skin/CxSkinToolTip.h"

#include <X11/keysym.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

constexpr Draw::Argb kRed = 0xFFC02020;

class SkinToolTipX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(server.isValid());
        previousTimers = KxWindowLayer::setWindowTimers(timers);
        previousValues = KxWindowLayer::setSystemValues(values);
        dialog = makeDialog<skinx11::WatchedDialog>(320, 200);
        ASSERT_TRUE(dialog);
        tipped = addCtrl(dialog.get(), SkinRect { 20, 20, 140, 120 }, kRed);
        tipped->SetToolTip(QStringLiteral("Check for updates"));
        tipped->Refresh();
        other = addCtrl(dialog.get(), SkinRect { 180, 20, 300, 120 }, kRed);
        other->SetToolTip(QStringLiteral("Close"));
        other->Refresh();
        tip = dialog->GetToolTip();
        ASSERT_TRUE(tip);
        ASSERT_TRUE(skinx11::showDialog(server, *dialog));
    }
    void TearDown() override
    {
        dialog.reset();
        KxWindowLayer::setWindowTimers(previousTimers);
        KxWindowLayer::setSystemValues(previousValues);
    }

    bool shown() const { return tip->IsWindowVisible() && !tip->IsHidden(); }
    // Rests the pointer on the control's point until the tip is armed.
    bool restOn(TestCtrl *ctrl, int x, int y)
    {
        return skinx11::pointAt(server, *dialog, x, y, ctrl) && timers->IsRunning(tip, 1);
    }

    kxtest::X11Input server;
    std::shared_ptr<ManualWindowTimers> timers = std::make_shared<ManualWindowTimers>();
    std::shared_ptr<FakeSystemValues> values = std::make_shared<FakeSystemValues>();
    std::shared_ptr<IWindowTimers> previousTimers;
    std::shared_ptr<ISystemValues> previousValues;
    std::unique_ptr<skinx11::WatchedDialog> dialog;
    TestCtrl *tipped = nullptr;
    TestCtrl *other = nullptr;
    CxSkinToolTip *tip = nullptr;
};

} // namespace

TEST_F(SkinToolTipX11, ARestShorterThanTheDelayShowsNothing)
{
    ASSERT_TRUE(restOn(tipped, 40, 30));
    EXPECT_EQ(timers->Interval(tip, 1), 500u);
    timers->Advance(400);
    EXPECT_FALSE(shown());
    // Off to the background: the tool is let go, and the delay running out shows nothing.
    ASSERT_TRUE(skinx11::pointAt(server, *dialog, 160, 160));
    ASSERT_TRUE(kxtest::waitUntil([&] { return tip->GetCurrentTool() == nullptr; }));
    timers->Advance(2000);
    EXPECT_FALSE(tip->IsWindowVisible());
    EXPECT_TRUE(tip->GetShownText().isEmpty());
    EXPECT_EQ(timers->Count(), 0u);
}

TEST_F(SkinToolTipX11, ATipStaysItsShowTimeAndLongerWhileThePointerIsOnIt)
{
    ASSERT_TRUE(restOn(tipped, 40, 30));
    timers->Advance(500);
    ASSERT_TRUE(shown());
    EXPECT_EQ(tip->GetShownText(), QStringLiteral("Check for updates"));
    // Below the pointer by the cursor offset, as the server has it.
    const QPoint pointer = skinx11::onScreen(*dialog, 40, 30);
    ASSERT_TRUE(kxtest::waitUntil([&] { return skinx11::exposed(*tip); }));
    EXPECT_EQ(skinx11::serverRect(server, *tip).topLeft(), pointer + QPoint(0, 20));
    // The tip never took the activation.
    EXPECT_EQ(server.inputFocus(), dialog->GetNativeWindow()->winId());

    timers->Advance(4500);
    EXPECT_TRUE(shown());
    timers->Advance(500);
    EXPECT_FALSE(shown());

    // Again, but the pointer goes onto the tip: it stays past the show time.
    ASSERT_TRUE(restOn(other, 200, 30));
    timers->Advance(500);
    ASSERT_TRUE(shown());
    EXPECT_EQ(tip->GetShownText(), QStringLiteral("Close"));
    QRect onTip;
    tip->GetWindowRect(&onTip);
    server.moveTo(onTip.center());
    ASSERT_TRUE(kxtest::waitUntil([&] { return KxWin::GetCursorPos() == onTip.center(); }));
    timers->Advance(8000);
    EXPECT_TRUE(shown());
    // Off the tip and the tool: gone at the next poll.
    ASSERT_TRUE(skinx11::pointAt(server, *dialog, 160, 180));
    timers->Advance(500);
    EXPECT_FALSE(shown());
}

TEST_F(SkinToolTipX11, ATipIsKeptOnTheScreenAndABottomOverflowMovesUpBy25More)
{
    values->screen = QSize(1280, 1024);
    struct Row
    {
        const char *name;
        QPoint point;
        SkinRect placed;
    };
    const Row rows[] = {
        { "inside", QPoint(600, 500), SkinRect { 600, 500, 700, 530 } },
        { "below the bottom", QPoint(600, 1000), SkinRect { 600, 969, 700, 999 } },
        { "past the right", QPoint(1250, 100), SkinRect { 1180, 100, 1280, 130 } },
        { "left of the left", QPoint(-20, 100), SkinRect { 0, 100, 100, 130 } },
        { "above the top (not checked)", QPoint(10, -50), SkinRect { 10, -50, 110, -20 } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SkinRect placed;
        tip->AdjustTipRect(&placed, row.point, nullptr, SkinRect { 0, 0, 100, 30 });
        EXPECT_EQ(placed, row.placed);
    }
}

TEST_F(SkinToolTipX11, AnExpandableTipFlipsBetweenItsPartsOnAClick)
{
    tipped->SetToolTip(QStringLiteral("Update\rVersion 1.0.3 is ready to download"));
    tipped->Refresh();
    ASSERT_TRUE(restOn(tipped, 40, 30));
    timers->Advance(500);
    ASSERT_TRUE(shown());
    ASSERT_TRUE(kxtest::waitUntil([&] { return skinx11::exposed(*tip); }));
    EXPECT_TRUE(tip->IsExpandable());

    struct Step
    {
        const char *name;
        bool expanded;
        const char *text;
    };
    const Step steps[] = {
        { "collapsed", false, "Update  " },
        { "expanded", true, "  Version 1.0.3 is ready to download" },
        { "collapsed again", false, "Update  " },
    };
    QRect first;
    tip->GetWindowRect(&first);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (&step != &steps[0]) {
            const bool before = tip->IsExpanded();
            server.moveTo(first.topLeft() + QPoint(4, 4));
            server.press(1);
            server.release(1);
            ASSERT_TRUE(kxtest::waitUntil([&] { return tip->IsExpanded() != before; }));
        }
        EXPECT_EQ(tip->IsExpanded(), step.expanded);
        EXPECT_EQ(tip->GetShownText(), QString::fromUtf8(step.text));
        QRect now;
        tip->GetWindowRect(&now);
        // Shown again where it was.
        EXPECT_EQ(now.topLeft(), first.topLeft());
        // The marker lies in the room of the two blanks: right of the short part, left of the
        // long one. Its column of dark pixels is looked for in a band of the blanks' width.
        const QImage picture
            = kxtest::grabToFile(tip->GetHostWidget(), QString::fromUtf8(step.name));
        ASSERT_FALSE(picture.isNull());
        const int blanks = 8;
        auto darkIn = [&](int from, int to) {
            int dark = 0;
            for (int x = from; x < to; ++x)
                for (int y = 3; y < picture.height() - 3; ++y)
                    dark += qGray(picture.pixel(x, y)) < 64 ? 1 : 0;
            return dark;
        };
        const int right = picture.width() - 3;
        if (step.expanded)
            EXPECT_GT(darkIn(2, 2 + blanks), 2);
        else
            EXPECT_GT(darkIn(right - blanks, right), 2);
    }
}

TEST_F(SkinToolTipX11, DisabledToolsKeysAndRemovedToolsShowNoTip)
{
    // A disabled control's tool never arms.
    tipped->SetEnabled(false, false);
    ASSERT_TRUE(skinx11::pointAt(server, *dialog, 40, 30));
    ASSERT_TRUE(kxtest::waitUntil([&] { return CWnd::GetMouseWindow() == dialog.get(); }));
    timers->Advance(2000);
    EXPECT_FALSE(shown());
    EXPECT_EQ(tip->GetCurrentTool(), nullptr);
    tipped->SetEnabled(true, false);

    // A key hides a tip at once.
    ASSERT_TRUE(restOn(tipped, 42, 30));
    timers->Advance(500);
    ASSERT_TRUE(shown());
    ASSERT_TRUE(skinx11::tap(server, *dialog, XK_a));
    EXPECT_FALSE(shown());

    // The tool shown goes with its control, and the tip with it.
    ASSERT_TRUE(restOn(other, 200, 30));
    timers->Advance(500);
    ASSERT_TRUE(shown());
    delete other;
    EXPECT_FALSE(tip->IsWindowVisible());
    EXPECT_EQ(tip->GetCurrentTool(), nullptr);
    EXPECT_EQ(tip->GetToolCount(), 1u);
    timers->Advance(2000);
    EXPECT_FALSE(tip->IsWindowVisible());
}

namespace {

// Answers the tooltip's text request in the way the row says.
class AnsweringDialog : public skinx11::WatchedDialog
{
public:
    enum class Answer { Pointer, Buffer, Resource };
    Answer answer = Answer::Pointer;
    int requests = 0;
    UINT_PTR askedId = 0;
    const void *askedFor = nullptr;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto *info = reinterpret_cast<NMTTDISPINFOW *>(lParam);
            if (info && info->hdr.code == TTN_GETDISPINFOW) {
                ++requests;
                askedId = wParam;
                askedFor = reinterpret_cast<const void *>(info->hdr.idFrom);
                switch (answer) {
                case Answer::Pointer:
                    info->lpszText = m_text.utf16();
                    break;
                case Answer::Buffer: {
                    const QString text = QStringLiteral("inline %1").arg(requests);
                    std::copy(text.utf16(), text.utf16() + text.size() + 1, info->szText);
                    break;
                }
                case Answer::Resource:
                    info->hinst = this;
                    info->lpszText = reinterpret_cast<const ushort *>(quintptr(4242));
                    break;
                }
                return 0;
            }
        }
        return skinx11::WatchedDialog::WindowProc(message, wParam, lParam);
    }

private:
    const QString m_text = QStringLiteral("asked each time");
};

} // namespace

TEST_F(SkinToolTipX11, ACallbackToolAsksItsOwnerForTheTextEachTime)
{
    auto asking = makeDialog<AnsweringDialog>(320, 200);
    ASSERT_TRUE(asking);
    TestCtrl *ctrl = addCtrl(asking.get(), SkinRect { 20, 20, 140, 120 }, kRed);
    CxSkinToolTip *ownTip = asking->GetToolTip();
    ASSERT_EQ(ownTip->AddCallbackTool(ctrl, 3), 1);
    KxWin::SetStringResource(asking.get(), 4242, QStringLiteral("from the resources"));
    ASSERT_TRUE(skinx11::showDialog(server, *asking));
    struct Row
    {
        const char *name;
        AnsweringDialog::Answer answer;
        const char *shown;
    };
    const Row rows[] = {
        { "a text pointer", AnsweringDialog::Answer::Pointer, "asked each time" },
        { "the inline buffer", AnsweringDialog::Answer::Buffer, "inline 2" },
        { "a string resource", AnsweringDialog::Answer::Resource, "from the resources" },
    };
    int x = 30;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        asking->answer = row.answer;
        // Off the tool and back, so that it arms afresh.
        ASSERT_TRUE(skinx11::pointAt(server, *asking, 200, 150));
        ASSERT_TRUE(kxtest::waitUntil([&] { return ownTip->GetCurrentTool() == nullptr; }));
        ASSERT_TRUE(skinx11::pointAt(server, *asking, x++, 40, ctrl));
        ASSERT_TRUE(timers->IsRunning(ownTip, 1));
        timers->Advance(500);
        EXPECT_EQ(ownTip->GetShownText(), QString::fromUtf8(row.shown));
        EXPECT_EQ(asking->askedId, UINT_PTR(3));
        EXPECT_EQ(asking->askedFor, static_cast<const void *>(static_cast<CLayerWnd *>(ctrl)));
        timers->Advance(5000);
    }
    EXPECT_EQ(asking->requests, 3);
}

TEST_F(SkinToolTipX11, TheSystemFontFollowsSettingChangesUntilAnotherIsSet)
{
    EXPECT_TRUE(tip->UsesSystemFont());
    EXPECT_EQ(tip->GetLogFont(), values->font);
    values->font.height = -16;
    tip->SendMessage(WM_SETTINGCHANGE);
    EXPECT_EQ(tip->GetLogFont().height, -16);
    EXPECT_TRUE(tip->UsesSystemFont());

    DrawLogFont own = values->font;
    own.weight = 700;
    tip->SetFont(own, false);
    EXPECT_FALSE(tip->UsesSystemFont());
    values->font.height = -20;
    tip->SendMessage(WM_SETTINGCHANGE);
    EXPECT_EQ(tip->GetLogFont(), own);

    // Without the status-bar font: 15 pixels of weight 500 in the kit's family.
    values->fontReadable = false;
    const DrawLogFont fallback = CxSkinToolTip::SystemFont();
    EXPECT_EQ(fallback.height, 15);
    EXPECT_EQ(fallback.weight, 500);
    EXPECT_EQ(fallback.faceName, CxSkinCtrl::DefaultFontFamily());
}
