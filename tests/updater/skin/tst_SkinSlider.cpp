// The slider and the progress bar from markup: scaled steps, positions against a drag, ranges
// refused, the vertical layout, fills, the disabled look, ticks, steps, refused values, paging
// with the repeat timer on a clock of the test's, value tips, an empty range, and a missing
// image failing the whole load.
#include "CmlTestSkin.h"

#include "updater/skin/CIntelliTip2.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinSlider.h"

#include "platform/draw/CDrawDC.h"
#include "platform/window/KxWindowLayer.h"
#include "platform/window/fakes/FakeSystemValues.h"
#include "platform/window/fakes/ManualMediaTimers.h"

#include <QCoreApplication>

using cmltest::RecordingHandler;

namespace {

const QRgb kBar = 0xFF4080C0;
const QRgb kFill = 0xFF20C020;
const QRgb kThumb = 0xFF2020E0;

const QByteArray kImages = " Image.Bar.Normal=\"bar.png\" Image.Bar.Color=\"fill.png\" "
                           "Image.Thumb.Normal=\"thumb.png\"";

class SkinSliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingHandler::journal = &m_journal;
        RecordingHandler::refused = -1e9f;
        m_timers = std::make_shared<ManualMediaTimers>();
        m_previousTimers = KxWindowLayer::setMediaTimers(m_timers);
        m_values = std::make_shared<FakeSystemValues>();
        m_values->delay = 0;
        m_previousValues = KxWindowLayer::setSystemValues(m_values);
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        m_skin.picture(QStringLiteral("bar.png"), 100, 6, kBar);
        m_skin.picture(QStringLiteral("fill.png"), 100, 6, kFill);
        m_skin.picture(QStringLiteral("thumb.png"), 10, 16, kThumb);
        m_skin.picture(QStringLiteral("vbar.png"), 6, 100, kBar);
        m_skin.picture(QStringLiteral("vthumb.png"), 16, 10, kThumb);
        m_dialog = makeDialog(300, 300);
        ASSERT_TRUE(m_dialog);
    }
    void TearDown() override
    {
        m_dialog.reset();
        m_controller->Release();
        KxWindowLayer::setMediaTimers(m_previousTimers);
        KxWindowLayer::setSystemValues(m_previousValues);
        RecordingHandler::journal = nullptr;
    }
    int loadWindow(const QByteArray &body)
    {
        m_dialog = makeDialog(300, 300);
        return m_controller->LoadWindow(m_skin.write(QStringLiteral("w.cml"),
                                            "<Window Name=\"MainWindow\">" + body + "</Window>"),
            m_dialog.get(), nullptr);
    }
    // A horizontal slider 110 x 16 at (10, 10): its track runs from 5 to 105, one pixel a unit.
    CxSkinSlider *slider(const QByteArray &attributes = QByteArray())
    {
        EXPECT_EQ(loadWindow("<Slider Name=\"s\" Left=\"10\" Top=\"10\" Width=\"110\" "
                             "Height=\"16\" Orientation=\"Horizontal\""
                      + kImages + " " + attributes + "/>"),
            1);
        m_journal.clear();
        return m_dialog->GetChildCount() == 1
            ? dynamic_cast<CxSkinSlider *>(m_dialog->GetChildAt(0))
            : nullptr;
    }
    static QRgb painted(CxSkinSlider *ctrl, int x, int y) { return cmltest::paintedAt(ctrl, x, y); }

    cmltest::SkinFolder m_skin;
    QStringList m_journal;
    std::shared_ptr<ManualMediaTimers> m_timers;
    std::shared_ptr<IMediaTimers> m_previousTimers;
    std::shared_ptr<FakeSystemValues> m_values;
    std::shared_ptr<ISystemValues> m_previousValues;
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;
};

} // namespace

TEST_F(SkinSliderTest, AFreshSliderStartsAtTheMinimum)
{
    CxSkinSlider *s = slider();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetPos(), 0.0f);
    EXPECT_EQ(s->GetThumbRect(), (SkinRect { 0, 0, 10, 16 }));
    EXPECT_EQ(s->GetBarRect(), (SkinRect { 0, 5, 110, 11 }));
    EXPECT_EQ(s->GetTrackRect(), (SkinRect { 5, 0, 105, 16 }));
    EXPECT_EQ(painted(s, 3, 8), kThumb);
    EXPECT_EQ(painted(s, 50, 8), kBar);
}

TEST_F(SkinSliderTest, ScaledStepsAndReportedValues)
{
    CxSkinSlider *s = slider("Minimum=\"0\" Maximum=\"10\" SmallChange=\"0.5\"");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetValueFactor(), 10u);
    EXPECT_EQ(s->GetMaximum(), 100);
    EXPECT_EQ(s->GetSmallChange(), 5);
    EXPECT_TRUE(s->SetPos(5, true));
    EXPECT_EQ(s->GetPos(), 50.0f);
    EXPECT_FALSE(s->SetPos(5, true));
    s->OnKeyDown(VK_RIGHT, 1, 0);
    EXPECT_EQ(s->GetPos(), 55.0f);
    EXPECT_EQ(m_journal, (QStringList { QStringLiteral("slider s 5.5 1") }));

    // SmallChange by the element's rule: the digits after the point make the scale.
    struct Row
    {
        const char *value;
        unsigned factor;
        int step;
    };
    for (const Row &row : { Row { "1.5", 10, 15 }, Row { "0.25", 100, 25 }, Row { "5.", 1, 5 } }) {
        CxSkinSlider *t = slider("SmallChange=\"" + QByteArray(row.value) + "\"");
        ASSERT_TRUE(t) << row.value;
        EXPECT_EQ(t->GetValueFactor(), row.factor) << row.value;
        EXPECT_EQ(t->GetSmallChange(), row.step) << row.value;
    }
}

TEST_F(SkinSliderTest, APositionWaitsForTheDragAndRangesAreChecked)
{
    CxSkinSlider *s = slider();
    ASSERT_TRUE(s);
    s->OnLButtonDown(MK_LBUTTON, 5, 8);
    ASSERT_TRUE(s->IsDragging());
    EXPECT_FALSE(s->SetPos(40, true));
    EXPECT_EQ(s->GetPos(), 0.0f);
    s->OnMouseMove(MK_LBUTTON, 35, 8);
    EXPECT_EQ(s->GetPos(), 30.0f);
    s->OnLButtonUp(0, 35, 8);
    EXPECT_EQ(m_journal,
        (QStringList { QStringLiteral("slider s 30 0"), QStringLiteral("slider s 30 1") }));

    for (const auto &range : { std::pair<int, int> { 5, 5 }, std::pair<int, int> { 7, 3 } }) {
        EXPECT_THROW(s->SetRange(range.first, range.second), CxSkinControlsException);
        EXPECT_EQ(s->GetMinimum(), 0);
        EXPECT_EQ(s->GetMaximum(), 100);
    }
}

TEST_F(SkinSliderTest, VerticalPutsTheMaximumAtTheTop)
{
    ASSERT_EQ(loadWindow("<Slider Name=\"v\" Width=\"16\" Height=\"110\" Orientation=\"Vertical\" "
                         "Image.Bar.Normal=\"vbar.png\" Image.Thumb.Normal=\"vthumb.png\"/>"),
        1);
    auto *v = dynamic_cast<CxSkinSlider *>(m_dialog->GetChildAt(0));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->GetThumbRect(), (SkinRect { 0, 100, 16, 110 }));
    v->SetPos(100, false);
    EXPECT_EQ(v->GetThumbRect(), (SkinRect { 0, 0, 16, 10 }));
    // Moving the thumb up increases the value.
    v->SetPos(50, false);
    v->OnLButtonDown(MK_LBUTTON, 8, 55);
    v->OnMouseMove(MK_LBUTTON, 8, 25);
    EXPECT_GT(v->GetPos(), 50.0f);
    v->OnLButtonUp(0, 8, 25);
}

TEST_F(SkinSliderTest, FillsAndTheDisabledLook)
{
    // A slider image that does not load fails the whole load instead of ending the program.
    EXPECT_EQ(loadWindow("<Slider Name=\"s\" Width=\"110\" Height=\"16\"" + kImages
                  + " Image.Thumb.Disable=\"missing.png\"/>"),
        0);
    EXPECT_EQ(
        loadWindow(
            "<Slider Name=\"s\" Width=\"110\" Height=\"16\" Image.Thumb.Normal=\"thumb.png\"/>"),
        0);
    CxSkinSlider *s = slider();
    ASSERT_TRUE(s);
    struct Row
    {
        float pos;
        bool filled;
    };
    // 110 pixels of bar: one unit fills one pixel, below the least fill that is drawn.
    for (const Row &row : { Row { 1, false }, Row { 2, true } }) {
        s->SetPos(row.pos, false);
        EXPECT_EQ(painted(s, 0, 8) == kFill, row.filled) << row.pos;
    }
    s->SetPos(50, false);
    s->Enable(false);
    const QRgb bar = painted(s, 80, 8);
    EXPECT_NEAR(qAlpha(bar), 128, 2);
    EXPECT_EQ(qRed(bar), qGreen(bar));
    EXPECT_EQ(qGreen(bar), qBlue(bar));
    // No fill-disabled image: no fill; no thumb-disabled image: the normal thumb.
    EXPECT_EQ(qRgb(qRed(painted(s, 20, 8)), qGreen(painted(s, 20, 8)), qBlue(painted(s, 20, 8))),
        qRgb(qRed(bar), qGreen(bar), qBlue(bar)));
    EXPECT_EQ(painted(s, 50, 2), kThumb);
    // A progress bar draws no thumb and ignores the mouse and the keys.
    CxSkinSlider *progress = slider("Type=\"ProgressBar\" Pos=\"40\"");
    ASSERT_TRUE(progress);
    EXPECT_EQ(painted(progress, 20, 8), kFill);
    EXPECT_EQ(painted(progress, 3, 8), kFill);
    progress->OnLButtonDown(MK_LBUTTON, 80, 8);
    progress->OnKeyDown(VK_RIGHT, 1, 0);
    EXPECT_EQ(progress->GetPos(), 40.0f);
    EXPECT_EQ(m_timers->Running(), 0);
}

TEST_F(SkinSliderTest, StepsFollowTicksOrTheRange)
{
    struct Row
    {
        const char *name;
        QByteArray attributes;
        float from;
        UINT key;
        float to;
    };
    const Row rows[] = {
        { "tick to tick", "Ticks=\"0,10,20\"", 10, VK_UP, 20 },
        { "up to the next tick", "Ticks=\"0,10,20\"", 12, VK_UP, 20 },
        { "down to the tick below", "Ticks=\"0,10,20\"", 12, VK_DOWN, 10 },
        { "a hundredth of 1000", "Maximum=\"1000\"", 0, VK_RIGHT, 10 },
        { "at least 1", "Maximum=\"50\"", 0, VK_RIGHT, 1 },
    };
    for (const Row &row : rows) {
        CxSkinSlider *s = slider(row.attributes);
        ASSERT_TRUE(s) << row.name;
        s->SetPos(row.from, false);
        s->OnKeyDown(row.key, 1, 0);
        EXPECT_EQ(s->GetPos(), row.to) << row.name;
    }
    // A refused value is stepped over, not stayed at.
    CxSkinSlider *s = slider();
    RecordingHandler::refused = 1;
    s->OnKeyDown(VK_RIGHT, 1, 0);
    EXPECT_EQ(s->GetPos(), 2.0f);
}

TEST_F(SkinSliderTest, PagingRepeatsAfterTheKeyboardDelay)
{
    CxSkinSlider *s = slider();
    ASSERT_TRUE(s);
    const auto deliver = [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    // Pressed on the bar right of the thumb: one step at once, the next after the delay.
    s->OnLButtonDown(MK_LBUTTON, 60, 8);
    EXPECT_EQ(s->GetPos(), 1.0f);
    EXPECT_EQ(s->GetRepeatStage(), 1);
    m_timers->Advance(249);
    deliver();
    EXPECT_EQ(s->GetPos(), 1.0f);
    m_timers->Advance(1);
    deliver();
    EXPECT_EQ(s->GetPos(), 2.0f);
    EXPECT_EQ(s->GetRepeatStage(), 2);
    m_timers->Advance(100);
    deliver();
    EXPECT_EQ(s->GetPos(), 3.0f);
    // It stops with the thumb under the pointer.
    for (int i = 0; i < 100 && m_timers->Running(); ++i) {
        m_timers->Advance(100);
        deliver();
    }
    EXPECT_EQ(s->GetPos(), 55.0f);
    EXPECT_EQ(m_timers->Running(), 0);
    s->OnLButtonUp(0, 60, 8);
    // Released early, nothing repeats.
    s->OnLButtonDown(MK_LBUTTON, 100, 8);
    s->OnLButtonUp(0, 100, 8);
    EXPECT_EQ(m_timers->Running(), 0);
    EXPECT_EQ(m_timers->Advance(1000), 0);
    // The slider's end kills a running timer.
    s->OnLButtonDown(MK_LBUTTON, 100, 8);
    EXPECT_EQ(m_timers->Running(), 1);
    m_dialog.reset();
    EXPECT_EQ(m_timers->Running(), 0);
}

TEST_F(SkinSliderTest, ValueTipsRoundHalfAwayFromZero)
{
    struct Row
    {
        QByteArray attributes;
        float position;
        const char *tip;
    };
    const Row rows[] = {
        { "Minimum=\"-10\"", 6.5f, "7" },
        { "Minimum=\"-10\"", -6.5f, "-7" },
        { "SmallChange=\"0.5\"", 6.5f, "0.7" },
    };
    for (const Row &row : rows) {
        CxSkinSlider *s = slider(row.attributes);
        ASSERT_TRUE(s) << row.tip;
        s->ApplyPos(row.position, false);
        EXPECT_EQ(s->FormatValueTip(), QLatin1String(row.tip));
    }
}

TEST_F(SkinSliderTest, AnEmptyRangeKeepsTheThumbAtTheStart)
{
    CxSkinSlider *s = slider("Minimum=\"50\" Maximum=\"50\"");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetPos(), 50.0f);
    EXPECT_EQ(s->GetThumbRect(), (SkinRect { 0, 0, 10, 16 }));
    s->OnKeyDown(VK_RIGHT, 1, 0);
    s->OnLButtonDown(MK_LBUTTON, 60, 8);
    EXPECT_EQ(s->GetPos(), 50.0f);
    EXPECT_EQ(m_timers->Running(), 0);
    EXPECT_EQ(painted(s, 3, 8), kThumb);
}

TEST_F(SkinSliderTest, TheValueTipStandsAboveTheThumbAndFollowsIt)
{
    CxSkinSlider *s = slider("Maximum=\"100\" Pos=\"40\" Tooltip.Show=\"True\"");
    ASSERT_TRUE(s);
    m_dialog->ShowWindow(SW_SHOWNOACTIVATE);
    EXPECT_EQ(s->GetValueTip(), nullptr);
    // Where the tip must stand: its right edge at the thumb's centre plus half its width, its
    // bottom 2 pixels above the thumb, in screen coordinates.
    const auto expected = [&] {
        const CIntelliTip2 *tip = s->GetValueTip();
        const SkinRect thumb = s->GetThumbRect();
        QPoint anchor(
            (thumb.left + thumb.right) / 2 + tip->m_width / 2, thumb.top - tip->m_height - 2);
        s->ClientToScreen(&anchor);
        return QRect(anchor.x() - tip->m_width, anchor.y(), tip->m_width, tip->m_height);
    };
    const auto shown = [&] {
        QRect at;
        s->GetValueTip()->GetWindowRect(&at);
        return at;
    };
    const SkinRect thumb = s->GetThumbRect();
    const int centre = (thumb.left + thumb.right) / 2;
    // A press alone shows nothing; the drag shows the value above the thumb.
    s->OnLButtonDown(MK_LBUTTON, centre, 8);
    EXPECT_EQ(s->GetValueTip(), nullptr);
    s->OnMouseMove(MK_LBUTTON, centre + 35, 8);
    EXPECT_EQ(s->GetPos(), 75.0f);
    ASSERT_NE(s->GetValueTip(), nullptr);
    EXPECT_EQ(s->GetValueTip()->GetText(), QStringLiteral("75"));
    EXPECT_TRUE(s->GetValueTip()->IsWindowVisible());
    EXPECT_EQ(shown(), expected());
    // Further: the text and the place follow the thumb.
    s->OnMouseMove(MK_LBUTTON, centre + 55, 8);
    EXPECT_EQ(s->GetValueTip()->GetText(), QStringLiteral("95"));
    EXPECT_EQ(shown(), expected());
    s->OnLButtonUp(0, centre + 55, 8);
    // The thumb keeps its width through the drags.
    EXPECT_EQ(s->GetThumbRect().Width(), thumb.Width());
    EXPECT_EQ(painted(s, s->GetThumbRect().left + 1, 8), kThumb);
    // Hovering: off the thumb the tip goes; back over it the tip is made anew. Showing it may
    // make the dialog report the pointer gone (the offscreen platform activates every new
    // window), which takes it down again: once its show has returned, never during it.
    const SkinRect moved = s->GetThumbRect();
    const int over = (moved.left + moved.right) / 2;
    s->OnMouseMove(0, 2, 8);
    EXPECT_EQ(s->GetValueTip(), nullptr);
    s->OnMouseMove(0, over, 8);
    if (s->GetValueTip()) {
        EXPECT_EQ(s->GetValueTip()->GetText(), QStringLiteral("95"));
        EXPECT_EQ(shown(), expected());
    }
    // Leaving the slider takes the tip down.
    s->OnMouseLeave(200, 200);
    EXPECT_EQ(s->GetValueTip(), nullptr);
}

TEST_F(SkinSliderTest, AVerticalSlidersTipStandsLeftOfTheThumb)
{
    ASSERT_EQ(loadWindow("<Slider Name=\"v\" Left=\"40\" Top=\"20\" Width=\"16\" Height=\"110\" "
                         "Orientation=\"Vertical\" Tooltip.Show=\"True\" "
                         "Image.Bar.Normal=\"vbar.png\" Image.Thumb.Normal=\"vthumb.png\"/>"),
        1);
    auto *v = dynamic_cast<CxSkinSlider *>(m_dialog->GetChildAt(0));
    ASSERT_TRUE(v);
    m_dialog->ShowWindow(SW_SHOWNOACTIVATE);
    v->SetPos(50, false);
    const SkinRect start = v->GetThumbRect();
    v->OnLButtonDown(MK_LBUTTON, 8, (start.top + start.bottom) / 2);
    v->OnMouseMove(MK_LBUTTON, 8, (start.top + start.bottom) / 2 - 30);
    const CIntelliTip2 *tip = v->GetValueTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetText(), QString::number(int(v->GetPos())));
    // Its right edge 2 pixels left of the thumb, centred on the thumb's height.
    const SkinRect thumb = v->GetThumbRect();
    QPoint anchor(thumb.left - 2, (thumb.top + thumb.bottom) / 2 - tip->m_height / 2);
    v->ClientToScreen(&anchor);
    QRect at;
    tip->GetWindowRect(&at);
    EXPECT_EQ(at, QRect(anchor.x() - tip->m_width, anchor.y(), tip->m_width, tip->m_height));
    v->OnLButtonUp(0, 8, 25);
}
