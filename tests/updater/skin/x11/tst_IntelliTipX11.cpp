// The tip window on a real X server, its hide timer on a clock the test moves: its size from the
// text, its place left of the anchor, how Show keeps it up, the fallback font and its picture.
#include "SkinX11.h"

#include "KxGrab.h"

#include "platform/window/fakes/FakeSystemValues.h"
#include "platform/window/fakes/ManualWindowTimers.h"
#include "updater/skin/CIntelliTip2.h"

#include <gtest/gtest.h>

namespace {

// A status-bar font in which "42" measures 14 x 15 pixels and "4242" 29 x 15 (no face installed
// here measures "42" as 14 x 16).
DrawLogFont statusFont()
{
    DrawLogFont font;
    font.height = -12;
    font.weight = 400;
    font.faceName = QStringLiteral("DejaVu Sans Mono");
    return font;
}

class IntelliTipX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(server.isValid());
        values->font = statusFont();
        values->colours[COLOR_INFOBK] = 0xFFFFFFE1;
        values->colours[COLOR_INFOTEXT] = 0xFF102030;
        previousTimers = KxWindowLayer::setWindowTimers(timers);
        previousValues = KxWindowLayer::setSystemValues(values);
    }
    void TearDown() override
    {
        tip.reset();
        KxWindowLayer::setWindowTimers(previousTimers);
        KxWindowLayer::setSystemValues(previousValues);
    }

    bool visibleOnServer() { return tip->IsWindowVisible() && skinx11::exposed(*tip); }

    kxtest::X11Input server;
    std::shared_ptr<ManualWindowTimers> timers = std::make_shared<ManualWindowTimers>();
    std::shared_ptr<FakeSystemValues> values = std::make_shared<FakeSystemValues>();
    std::shared_ptr<IWindowTimers> previousTimers;
    std::shared_ptr<ISystemValues> previousValues;
    std::unique_ptr<CIntelliTip2> tip = std::make_unique<CIntelliTip2>();
};

} // namespace

TEST_F(IntelliTipX11, ItLiesLeftOfTheAnchorAndFollowsTextAndAnchor)
{
    ASSERT_TRUE(tip->Create(nullptr));
    EXPECT_FALSE(tip->IsWindowVisible());
    tip->SetPosition(500, 300);
    tip->SetText(QStringLiteral("42"));
    EXPECT_EQ(tip->m_width, 22);
    EXPECT_EQ(tip->m_height, 19);
    tip->Show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return visibleOnServer(); }));
    EXPECT_EQ(skinx11::serverRect(server, *tip), QRect(QPoint(478, 300), QPoint(499, 318)));
    EXPECT_NE(server.inputFocus(), tip->GetNativeWindow()->winId()) << "the tip took the focus";

    // The same text again changes nothing; a longer one widens it to the left.
    tip->SetText(QStringLiteral("42"));
    EXPECT_EQ(tip->m_width, 22);
    tip->SetText(QStringLiteral("4242"));
    EXPECT_EQ(tip->m_width, 37);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return skinx11::serverRect(server, *tip) == QRect(463, 300, 37, 19); }));
    tip->SetPosition(600, 400);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return skinx11::serverRect(server, *tip) == QRect(563, 400, 37, 19); }));

    // Its picture: the tooltip colours, a black frame, the text from (4, 2).
    tip->Show();
    const QImage picture = kxtest::grabToFile(tip->GetHostWidget(), QStringLiteral("tip"));
    ASSERT_EQ(picture.size(), QSize(37, 19));
    EXPECT_EQ(kxtest::pixelAt(picture, QPoint(0, 0)), 0xFF000000u);
    EXPECT_EQ(kxtest::pixelAt(picture, QPoint(36, 18)), 0xFF000000u);
    EXPECT_EQ(kxtest::pixelAt(picture, QPoint(2, 10)), 0xFFFFFFE1u);
    bool text = false;
    for (int x = 4; x < 33; ++x)
        for (int y = 2; y < 17; ++y)
            text = text || qGray(kxtest::pixelAt(picture, QPoint(x, y))) < 100;
    EXPECT_TRUE(text);
}

TEST_F(IntelliTipX11, EachShowKeepsItUpForASecond)
{
    ASSERT_TRUE(tip->Create(nullptr));
    tip->SetText(QStringLiteral("42"));
    tip->SetPosition(500, 300);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        tip->Show();
        EXPECT_EQ(timers->Remaining(tip.get(), CIntelliTip2::kHideTimer), 1000);
        timers->Advance(500);
        EXPECT_TRUE(tip->IsWindowVisible());
    }
    timers->Advance(499);
    EXPECT_TRUE(tip->IsWindowVisible());
    timers->Advance(1);
    EXPECT_FALSE(tip->IsWindowVisible());
    EXPECT_FALSE(timers->IsRunning(tip.get(), CIntelliTip2::kHideTimer));
    QRect hidden;
    tip->GetWindowRect(&hidden);
    EXPECT_EQ(hidden.size(), QSize(0, 0));
    // Shown again, at its place and size.
    tip->Show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return visibleOnServer(); }));
    EXPECT_EQ(skinx11::serverRect(server, *tip), QRect(478, 300, 22, 19));
}

TEST_F(IntelliTipX11, WithoutTheStatusFontItDrawsFifteenPixelsOfWeight500)
{
    values->fontReadable = false;
    ASSERT_TRUE(tip->Create(nullptr));
    ASSERT_TRUE(tip->GetFont());
    const DrawLogFont font = tip->GetFont()->GetLogFont();
    EXPECT_EQ(font.height, 15);
    EXPECT_EQ(font.weight, 500);
    EXPECT_EQ(font.faceName, CxSkinCtrl::DefaultFontFamily());
    tip->SetText(QStringLiteral("42"));
    EXPECT_GT(tip->m_width, 8);
    EXPECT_GT(tip->m_height, 4);
}
