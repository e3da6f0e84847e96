// The scroll bar: thumb lengths from the range, ranges refused or unchanged, paging with the
// repeat timer on a clock of the test's, the wheel, refused values, moves and drags.
#include "CmlTestSkin.h"

#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinScrollbar.h"

#include "platform/window/KxWindowLayer.h"
#include "platform/window/fakes/FakeSystemValues.h"
#include "platform/window/fakes/ManualMediaTimers.h"

#include <QCoreApplication>

namespace {

const QRgb kTrack = 0xFF808080;
const QRgb kThumb = 0xFF2040E0;

class RecordingScrollListener : public IxSkinScrollbarListener
{
public:
    int OnScroll(const QString &name, float position) override
    {
        events << QStringLiteral("%1 %2").arg(name).arg(double(position));
        return 1;
    }
    int CanScrollTo(const QString &, float value) override { return int(value) != refused; }

    QStringList events;
    int refused = -1000;
};

class SkinScrollbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_timers = std::make_shared<ManualMediaTimers>();
        m_previousTimers = KxWindowLayer::setMediaTimers(m_timers);
        m_values = std::make_shared<FakeSystemValues>();
        m_values->delay = 1;
        m_previousValues = KxWindowLayer::setSystemValues(m_values);
        m_skin.picture(QStringLiteral("vtrack.png"), 10, 40, kTrack);
        m_skin.picture(QStringLiteral("vthumb.png"), 10, 20, kThumb);
        m_dialog = makeDialog(300, 300);
        ASSERT_TRUE(m_dialog);
    }
    void TearDown() override
    {
        m_dialog.reset();
        KxWindowLayer::setMediaTimers(m_previousTimers);
        KxWindowLayer::setSystemValues(m_previousValues);
    }
    // A vertical bar 10 x 200 at (20, 20), as a list control makes its own.
    CxSkinScrollbar *verticalBar(int minimum, int maximum)
    {
        auto *bar = new CxSkinScrollbar();
        bar->SetName(QStringLiteral("vs"));
        bar->SetOrientation(0);
        bar->SetLeft(20);
        bar->SetTop(20);
        bar->SetWidth(10);
        bar->SetHeight(200);
        bar->SetParentObject(m_dialog.get());
        bar->SetBackgroundImage(m_skin.path(QStringLiteral("vtrack.png")));
        bar->SetThumbImage(m_skin.path(QStringLiteral("vthumb.png")));
        EXPECT_EQ(bar->CreateObject(), 1);
        bar->SetListener(&m_listener);
        bar->SetRange(minimum, maximum);
        bar->SetPos(minimum, false);
        return bar;
    }
    static void deliver()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    cmltest::SkinFolder m_skin;
    RecordingScrollListener m_listener;
    std::shared_ptr<ManualMediaTimers> m_timers;
    std::shared_ptr<IMediaTimers> m_previousTimers;
    std::shared_ptr<FakeSystemValues> m_values;
    std::shared_ptr<ISystemValues> m_previousValues;
    std::unique_ptr<CxSkinDialog> m_dialog;
};

} // namespace

TEST_F(SkinScrollbarTest, TheThumbShrinksWithTheRangeDownToItsMinimum)
{
    struct Row
    {
        const char *name;
        int maximum;
        int length;
    };
    const Row rows[] = {
        { "a range of 100 takes 5 of 200, less the insets", 100, 193 },
        { "a range of 4000 stops at the minimum thumb", 4000, 15 },
        { "a range of 1 takes 1 pixel", 1, 197 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CxSkinScrollbar *bar = verticalBar(0, row.maximum);
        EXPECT_EQ(bar->GetThumbLength(), row.length);
        EXPECT_EQ(bar->GetThumbRect(), (SkinRect { 0, 1, 10, 1 + row.length }));
        const int half = row.length / 2;
        EXPECT_EQ(bar->GetTrackRect(), (SkinRect { 0, half + 1, 10, half + 200 - row.length - 1 }));
        // The maximum puts the thumb's bottom at the end inset.
        bar->SetPos(row.maximum, false);
        EXPECT_EQ(bar->GetThumbRect().bottom, 199);
        delete bar;
    }
}

TEST_F(SkinScrollbarTest, RangesUnchangedOrEmptyChangeNothing)
{
    CxSkinScrollbar *bar = verticalBar(0, 100);
    bar->SetPos(50, false);
    const SkinRect placed = bar->GetThumbRect();
    // The same range again lays nothing out: the thumb keeps its place.
    bar->SetRange(0, 100);
    EXPECT_EQ(bar->GetThumbRect(), placed);
    EXPECT_EQ(bar->GetPos(), 50);
    try {
        bar->SetRange(3, 3);
        ADD_FAILURE() << "an empty range was taken";
    } catch (const CxSkinControlsException &e) {
        EXPECT_STREQ(e.what(), "CxSkinScrollbar::SetRange: max <= min error, exchange them !");
    }
    EXPECT_EQ(bar->GetMinimum(), 0);
    EXPECT_EQ(bar->GetMaximum(), 100);
    // Minimum and maximum set equal without a check: nothing divides, nothing moves.
    bar->SetMaximum(0);
    EXPECT_TRUE(bar->SetPos(5, false));
    EXPECT_EQ(bar->GetPos(), 0);
    bar->OnLButtonDown(MK_LBUTTON, 5, 150);
    bar->OnMouseMove(MK_LBUTTON, 5, 180);
    bar->OnLButtonUp(0, 5, 180);
    bar->OnKeyDown(VK_DOWN, 1, 0);
    EXPECT_EQ(bar->GetPos(), 0);
    EXPECT_EQ(m_timers->Running(), 0);
}

TEST_F(SkinScrollbarTest, PagingBelowTheThumbRepeatsAfterTheKeyboardDelay)
{
    CxSkinScrollbar *bar = verticalBar(0, 100);
    // Pressed below the thumb: one step at once, the next after (1 + 1) x 250 ms.
    bar->OnLButtonDown(MK_LBUTTON, 5, 198);
    EXPECT_EQ(bar->GetPos(), 1);
    EXPECT_EQ(bar->GetRepeatStage(), 1);
    m_timers->Advance(499);
    deliver();
    EXPECT_EQ(bar->GetPos(), 1);
    m_timers->Advance(1);
    deliver();
    EXPECT_EQ(bar->GetPos(), 2);
    EXPECT_EQ(bar->GetRepeatStage(), 2);
    m_timers->Advance(100);
    deliver();
    EXPECT_EQ(bar->GetPos(), 3);
    // It stops once the thumb's bottom passes the pointer.
    for (int i = 0; i < 200 && m_timers->Running(); ++i) {
        m_timers->Advance(100);
        deliver();
    }
    EXPECT_EQ(m_timers->Running(), 0);
    EXPECT_GT(bar->GetThumbRect().bottom, 198);
    EXPECT_EQ(bar->GetPos(), 100);
    bar->OnLButtonUp(0, 5, 198);
    ASSERT_FALSE(m_listener.events.isEmpty());
    EXPECT_EQ(m_listener.events.first(), QStringLiteral("vs 1"));
    // The bar's end kills a running timer.
    bar->SetPos(0, false);
    bar->OnLButtonDown(MK_LBUTTON, 5, 198);
    EXPECT_EQ(m_timers->Running(), 1);
    m_dialog.reset();
    EXPECT_EQ(m_timers->Running(), 0);
}

TEST_F(SkinScrollbarTest, WheelKeysAndRefusedValues)
{
    CxSkinScrollbar *bar = verticalBar(0, 100);
    bar->SetPos(10, false);
    // The dialog offers the wheel to its layers wherever the pointer is: the bar takes it.
    EXPECT_TRUE(m_dialog->GetOwnerLayer()->OnMouseWheel(0, 120, 290, 290));
    EXPECT_EQ(bar->GetPos(), 9);
    EXPECT_TRUE(m_dialog->GetOwnerLayer()->OnMouseWheel(0, -120, 290, 290));
    EXPECT_EQ(bar->GetPos(), 10);
    // Up and right step towards the minimum, down and left towards the maximum.
    bar->OnKeyDown(VK_UP, 1, 0);
    EXPECT_EQ(bar->GetPos(), 9);
    bar->OnKeyDown(VK_LEFT, 1, 0);
    EXPECT_EQ(bar->GetPos(), 10);
    // A refused value is skipped.
    m_listener.refused = 11;
    bar->OnKeyDown(VK_DOWN, 1, 0);
    EXPECT_EQ(bar->GetPos(), 12);
    // An inactive wheel goes on to the other layers.
    bar->SetWheelActive(false);
    EXPECT_FALSE(m_dialog->GetOwnerLayer()->OnMouseWheel(0, 120, 290, 290));
    EXPECT_EQ(bar->GetPos(), 12);
    EXPECT_EQ(m_listener.events,
        (QStringList { QStringLiteral("vs 9"), QStringLiteral("vs 10"), QStringLiteral("vs 9"),
            QStringLiteral("vs 10"), QStringLiteral("vs 12") }));
}

TEST_F(SkinScrollbarTest, MovesAndDrags)
{
    CxSkinScrollbar *bar = verticalBar(0, 100);
    // The same size elsewhere: not even moved.
    bar->MoveWindow(SkinRect { 100, 50, 110, 250 }, true);
    EXPECT_EQ(bar->GetRect(), (SkinRect { 20, 20, 30, 220 }));
    bar->MoveWindow(SkinRect { 100, 50, 110, 150 }, true);
    EXPECT_EQ(bar->GetRect(), (SkinRect { 100, 50, 110, 150 }));
    bar->MoveWindow(SkinRect { 20, 20, 30, 220 }, true);
    // Dragged from the thumb by 50 pixels, released outside the control: the final position
    // is still reported.
    const SkinRect thumb = bar->GetThumbRect();
    const int y = (thumb.top + thumb.bottom) / 2;
    bar->OnLButtonDown(MK_LBUTTON, 5, y);
    EXPECT_TRUE(bar->IsDragging());
    bar->OnMouseMove(MK_LBUTTON, 5, y + 1);
    bar->OnMouseMove(MK_LBUTTON, 60, y + 400);
    EXPECT_EQ(bar->GetPos(), 100);
    bar->OnLButtonUp(0, 60, y + 400);
    EXPECT_FALSE(bar->IsDragging());
    ASSERT_GE(m_listener.events.size(), 2);
    EXPECT_EQ(m_listener.events.last(), QStringLiteral("vs 100"));
    // The thumb is drawn over the track.
    EXPECT_EQ(cmltest::paintedAt(bar, 5, 3), kTrack);
    EXPECT_EQ(cmltest::paintedAt(bar, 5, 195), kThumb);
}

TEST_F(SkinScrollbarTest, AHorizontalBarMeasuresItsThumbAlongItsWidth)
{
    m_skin.picture(QStringLiteral("htrack.png"), 40, 10, kTrack);
    m_skin.picture(QStringLiteral("hthumb.png"), 20, 10, kThumb);
    auto *bar = new CxSkinScrollbar();
    bar->SetName(QStringLiteral("hs"));
    bar->SetOrientation(1);
    bar->SetWidth(200);
    bar->SetHeight(10);
    bar->SetParentObject(m_dialog.get());
    bar->SetBackgroundImage(m_skin.path(QStringLiteral("htrack.png")));
    bar->SetThumbImage(m_skin.path(QStringLiteral("hthumb.png")));
    ASSERT_EQ(bar->CreateObject(), 1);
    bar->SetListener(&m_listener);
    EXPECT_EQ(bar->GetBackgroundRect(), (SkinRect { 0, 0, 200, 10 }));
    bar->SetRange(0, 4000);
    EXPECT_EQ(bar->GetThumbLength(), 15);
    bar->SetPos(0, false);
    EXPECT_EQ(bar->GetThumbRect(), (SkinRect { 1, 0, 16, 10 }));
    // Pressed right of the thumb: a step towards the maximum.
    bar->OnLButtonDown(MK_LBUTTON, 150, 5);
    EXPECT_EQ(bar->GetPos(), 1);
    bar->OnLButtonUp(0, 150, 5);
    // Dragged to the right end: the maximum.
    bar->SetPos(0, false);
    const SkinRect thumb = bar->GetThumbRect();
    bar->OnLButtonDown(MK_LBUTTON, thumb.left + 5, 5);
    bar->OnMouseMove(MK_LBUTTON, thumb.left + 400, 5);
    bar->OnLButtonUp(0, thumb.left + 400, 5);
    EXPECT_EQ(bar->GetPos(), 4000);
    EXPECT_EQ(bar->GetThumbRect().right, 199);
}
