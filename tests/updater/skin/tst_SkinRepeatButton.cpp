// The repeat button on a clock of the test's: the first repeated click after the keyboard delay,
// then at the repeat rate; one click within the delay; the pointer leaving stops it; no extra
// click on the release.
#include "CmlTestSkin.h"

#include "updater/skin/CxSkinRepeatButton.h"

#include "platform/window/KxWindowLayer.h"
#include "platform/window/fakes/FakeSystemValues.h"
#include "platform/window/fakes/ManualMediaTimers.h"

#include <QCursor>

using cmltest::RecordingHandler;

namespace {

class SkinRepeatButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingHandler::journal = &m_journal;
        m_timers = std::make_shared<ManualMediaTimers>();
        m_previousTimers = KxWindowLayer::setMediaTimers(m_timers);
        m_values = std::make_shared<FakeSystemValues>();
        m_values->delay = 0;
        m_values->speed = 31;
        m_previousValues = KxWindowLayer::setSystemValues(m_values);
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        m_dialog = makeDialog(200, 200);
        ASSERT_TRUE(m_dialog);
        ASSERT_EQ(m_controller->LoadWindow(
                      m_skin.write(QStringLiteral("w.cml"),
                          "<Window Name=\"MainWindow\"><RepeatButton Name=\"up\" Left=\"20\" "
                          "Top=\"30\" Width=\"40\" Height=\"20\"/></Window>"),
                      m_dialog.get(), nullptr),
            1);
        m_button = dynamic_cast<CxSkinRepeatButton *>(m_dialog->GetChildAt(0));
        ASSERT_TRUE(m_button);
        pointAt(5, 5);
        m_journal.clear();
    }
    void TearDown() override
    {
        m_dialog.reset();
        m_controller->Release();
        KxWindowLayer::setMediaTimers(m_previousTimers);
        KxWindowLayer::setSystemValues(m_previousValues);
        RecordingHandler::journal = nullptr;
    }
    // Puts the pointer at the point of the button (its own coordinates).
    void pointAt(int x, int y)
    {
        QPoint point(x, y);
        m_button->ClientToScreen(&point);
        QCursor::setPos(point);
        ASSERT_EQ(QCursor::pos(), point);
    }
    int clicks() const { return m_journal.filter(QStringLiteral("click up")).size(); }

    cmltest::SkinFolder m_skin;
    QStringList m_journal;
    std::shared_ptr<ManualMediaTimers> m_timers;
    std::shared_ptr<IMediaTimers> m_previousTimers;
    std::shared_ptr<FakeSystemValues> m_values;
    std::shared_ptr<ISystemValues> m_previousValues;
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;
    CxSkinRepeatButton *m_button = nullptr;
};

} // namespace

TEST_F(SkinRepeatButtonTest, RepeatsAfterTheDelayAtTheRate)
{
    m_button->OnLButtonDown(MK_LBUTTON, 5, 5);
    EXPECT_EQ(m_button->GetRepeatPhase(), 1);
    EXPECT_EQ(m_timers->DelayOf(m_button->GetTimerId()), 250u);
    m_timers->Advance(250);
    // The first tick only switches to the rate.
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(m_button->GetRepeatPhase(), 2);
    EXPECT_EQ(m_timers->DelayOf(m_button->GetTimerId()), 28u);
    m_timers->Advance(27);
    EXPECT_EQ(clicks(), 0);
    m_timers->Advance(1);
    EXPECT_EQ(clicks(), 1);
    m_timers->Advance(28 * 3);
    EXPECT_EQ(clicks(), 4);
    // The release after repeating clicks no more, and stops the timer.
    m_button->OnLButtonUp(0, 5, 5);
    EXPECT_EQ(clicks(), 4);
    EXPECT_EQ(m_timers->Running(), 0);
    // The next press and release click as usual again.
    m_button->OnLButtonDown(MK_LBUTTON, 5, 5);
    m_button->OnLButtonUp(0, 5, 5);
    EXPECT_EQ(clicks(), 5);
}

TEST_F(SkinRepeatButtonTest, PeriodsFollowTheKeyboardSettings)
{
    struct Row
    {
        int delay;
        int speed;
        UINT first;
        UINT repeat;
    };
    for (const Row &row : { Row { 3, 0, 1000, 400 }, Row { 1, 10, 500, 280 } }) {
        m_values->delay = row.delay;
        m_values->speed = row.speed;
        m_button->OnLButtonDown(MK_LBUTTON, 5, 5);
        EXPECT_EQ(m_timers->DelayOf(m_button->GetTimerId()), row.first);
        m_timers->Advance(row.first);
        EXPECT_EQ(m_timers->DelayOf(m_button->GetTimerId()), row.repeat);
        m_button->OnLButtonUp(0, 5, 5);
    }
}

TEST_F(SkinRepeatButtonTest, AReleaseWithinTheDelayClicksOnce)
{
    m_button->OnLButtonDown(MK_LBUTTON, 5, 5);
    m_timers->Advance(249);
    m_button->OnLButtonUp(0, 5, 5);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(m_timers->Running(), 0);
    EXPECT_EQ(m_timers->Advance(1000), 0);
}

TEST_F(SkinRepeatButtonTest, ThePointerLeavingStopsIt)
{
    m_button->OnLButtonDown(MK_LBUTTON, 5, 5);
    m_timers->Advance(250 + 28);
    EXPECT_EQ(clicks(), 1);
    // Found outside at a tick: stopped, no click; the release off the button clicks nothing.
    pointAt(40, 5);
    EXPECT_EQ(m_timers->Advance(28), 1);
    EXPECT_EQ(m_button->GetRepeatPhase(), 0);
    EXPECT_EQ(m_timers->Running(), 0);
    m_button->OnLButtonUp(0, 45, 5);
    EXPECT_EQ(clicks(), 1);
    // A mouse leave stops it too.
    pointAt(5, 5);
    m_button->OnLButtonDown(MK_LBUTTON, 5, 5);
    m_button->OnMouseLeave(0, 0);
    EXPECT_EQ(m_timers->Running(), 0);
    // And so does the end of the button.
    m_button->OnLButtonDown(MK_LBUTTON, 5, 5);
    EXPECT_EQ(m_timers->Running(), 1);
    m_dialog.reset();
    EXPECT_EQ(m_timers->Running(), 0);
    EXPECT_EQ(m_timers->Advance(1000), 0);
}
