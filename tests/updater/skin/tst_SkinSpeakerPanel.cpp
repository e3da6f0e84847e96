// Image sets and the virtual speaker panel from markup: image fallbacks, centring and the
// disabled look of an image set; polar placement, drag limits, a drag leaving the panel, the
// head that cannot be dragged, turning on a timer of the test's clock and stopping within a
// tick, the group drag, and the turned icon.
#include "CmlTestSkin.h"

#include "updater/skin/CBaseObj.h"
#include "updater/skin/CPanelVirtualSpeaker.h"
#include "updater/skin/CxSkinControlsException.h"

#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/window/KxWindowLayer.h"
#include "platform/window/fakes/ManualMediaTimers.h"

#include <QColor>

#include <cmath>

using cmltest::RecordingHandler;

namespace {

const QRgb kRed = 0xFFE02020;
const QRgb kBlue = 0xFF2020E0;
const QRgb kGreen = 0xFF20C020;

QRgb pixelOf(CDrawImage &image, int x, int y)
{
    Draw::Argb argb = 0;
    image.GetPixel(x, y, &argb);
    return argb;
}

class SkinSpeakerPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingHandler::journal = &m_journal;
        m_timers = std::make_shared<ManualMediaTimers>();
        m_previousTimers = KxWindowLayer::setMediaTimers(m_timers);
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        m_skin.picture(QStringLiteral("spk.png"), 20, 20, kRed, kBlue);
        m_skin.picture(QStringLiteral("head.png"), 30, 30, kGreen);
        m_skin.picture(QStringLiteral("wide.png"), 40, 20, kRed);
        m_skin.picture(QStringLiteral("dot.png"), 4, 4, kBlue);
    }
    void TearDown() override
    {
        m_dialog.reset();
        m_controller->Release();
        KxWindowLayer::setMediaTimers(m_previousTimers);
        RecordingHandler::journal = nullptr;
    }
    int load(const QByteArray &attributes)
    {
        m_dialog = makeDialog(300, 300);
        return m_controller->LoadWindow(
            m_skin.write(QStringLiteral("w.cml"),
                "<Window Name=\"MainWindow\"><PanelVS Name=\"p\" " + attributes + "/></Window>"),
            m_dialog.get(), nullptr);
    }
    // A panel 220 x 220 at (0, 0): speakers of 20 x 20 make a ring of 200 centred at (110, 110).
    CPanelVirtualSpeaker *panel()
    {
        QByteArray attributes = "Width=\"220\" Height=\"220\" Image.Head=\"head.png\"";
        for (const char *part : { "C", "L", "Lb", "Ls", "R", "Rb", "Rs", "Sw" })
            attributes += QByteArray(" Image.") + part + "=\"spk.png\"";
        EXPECT_EQ(load(attributes), 1);
        auto *p = m_dialog->GetChildCount() == 1
            ? dynamic_cast<CPanelVirtualSpeaker *>(m_dialog->GetChildAt(0))
            : nullptr;
        m_journal.clear();
        return p;
    }
    static void placeAll(CPanelVirtualSpeaker *p)
    {
        const float defaults[] = { 0.0f, -0.7853975f, -2.356193f, -1.570795f, 0.7853975f, 2.356193f,
            1.570795f, 0.2617992f };
        for (int i = 0; i < 8; ++i)
            p->SetSpeakerPosition(i, defaults[i], 0.8f);
    }

    cmltest::SkinFolder m_skin;
    QStringList m_journal;
    std::shared_ptr<ManualMediaTimers> m_timers;
    std::shared_ptr<IMediaTimers> m_previousTimers;
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;
};

} // namespace

TEST_F(SkinSpeakerPanelTest, ImageSetsFallBackCentreAndFadeWhenDisabled)
{
    CLayerWnd owner;
    CBaseObj item;
    ASSERT_TRUE(item.Create(&owner, 3, -1, -1));
    EXPECT_FALSE(item.setSkinImages(
        QStringLiteral("Null"), QString(), QString(), QString(), QString(), 0, 0));
    EXPECT_EQ(item.GetSize(), QSize(0, 0));
    ASSERT_TRUE(item.setSkinImages(m_skin.path(QStringLiteral("wide.png")), QStringLiteral("Null"),
        QString(), QString(), m_skin.path(QStringLiteral("dot.png")), -1, -1));
    EXPECT_EQ(item.GetCentre(), QPoint(20, 10));
    EXPECT_EQ(item.GetRect(), (SkinRect { 0, 0, 40, 20 }));
    // "Null" again keeps the images.
    EXPECT_FALSE(item.setSkinImages(
        QStringLiteral("Null"), QString(), QString(), QString(), QString(), 0, 0));
    EXPECT_EQ(item.GetSize(), QSize(40, 20));
    EXPECT_TRUE(item.HitTest(39, 19));
    EXPECT_FALSE(item.HitTest(40, 19));

    const auto draw = [&item](int state) {
        auto picture = std::make_unique<CDrawImage>(40, 20);
        CDrawGraphics graphics(picture.get());
        item.SetState(state);
        item.Draw(&graphics);
        return picture;
    };
    // State 1 has no image of its own: the normal one, with the overlay centred.
    auto normal = draw(1);
    EXPECT_EQ(pixelOf(*normal, 5, 5), kRed);
    EXPECT_EQ(pixelOf(*normal, 19, 9), kBlue);
    // State 2: faded, the overlay grey, and never hit.
    auto disabled = draw(2);
    EXPECT_FALSE(item.HitTest(10, 10));
    EXPECT_LT(qAlpha(pixelOf(*disabled, 5, 5)), 0xFF);
    const QRgb overlay = pixelOf(*disabled, 19, 9);
    EXPECT_EQ(qRed(overlay), qGreen(overlay));
    EXPECT_EQ(qGreen(overlay), qBlue(overlay));
    // A failing image throws with its message; the images before it stay.
    try {
        item.setSkinImages(m_skin.path(QStringLiteral("wide.png")),
            m_skin.path(QStringLiteral("none.png")), QString(), QString(), QString(), 0, 0);
        ADD_FAILURE() << "a missing image was taken";
    } catch (const CxSkinControlsException &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QStringLiteral("CBaseObj::setSkinImages: failed to load image(1) (")));
    }
}

TEST_F(SkinSpeakerPanelTest, PolarPlacementAndDragLimits)
{
    CPanelVirtualSpeaker *p = panel();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetRingRect(), (SkinRect { 10, 10, 210, 210 }));
    // The head sits at the centre from the start.
    EXPECT_EQ(p->GetItem(CPanelVirtualSpeaker::kHead)->GetCentre(), QPoint(110, 110));
    p->SetSpeakerPosition(4, 0.7853975f, 1.0f);
    EXPECT_EQ(p->GetItem(4)->GetCentre(), QPoint(180, 40));
    // Truncation: 200 x 0.5 x 0.5 x sin(1.570795) is just below 50.
    p->SetSpeakerPosition(0, 0.0f, 0.5f);
    EXPECT_EQ(p->GetItem(0)->GetCentre().x(), 110);
    EXPECT_NEAR(p->GetItem(0)->GetCentre().y(), 60, 1);
    placeAll(p);
    m_journal.clear();

    struct Row
    {
        const char *name;
        QPoint to;
        float distance; // < 0: not moved
    };
    const Row rows[] = {
        { "to the middle stops at 0.38", QPoint(110, 110), 0.38f },
        { "outside the ring stops at 1", QPoint(200, 20), 1.0f },
        { "an icon that would leave the panel moves nothing", QPoint(215, 110), -1.0f },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        placeAll(p);
        const QPoint from = p->GetItem(4)->GetCentre();
        p->OnLButtonDown(MK_LBUTTON, from.x(), from.y());
        ASSERT_EQ(p->GetPressedItem(), 4);
        p->OnMouseMove(MK_LBUTTON, row.to.x(), row.to.y());
        p->OnLButtonUp(0, row.to.x(), row.to.y());
        if (row.distance < 0) {
            EXPECT_EQ(p->GetItem(4)->GetCentre(), from);
            EXPECT_FLOAT_EQ(p->GetDistance(4), 0.8f);
        } else {
            EXPECT_FLOAT_EQ(p->GetDistance(4), row.distance);
            EXPECT_EQ(p->GetItem(4)->GetCentre(), p->PointOf(p->GetAngle(4), row.distance));
        }
    }
    EXPECT_EQ(m_journal.filter(QStringLiteral("moved")),
        (QStringList {
            QStringLiteral("moved 4 1.57 0.38 1"), QStringLiteral("moved 4 0.79 1.00 1") }));
    // Only speakers are pressed: the head at the centre is not.
    placeAll(p);
    p->OnLButtonDown(MK_LBUTTON, 110, 110);
    EXPECT_EQ(p->GetPressedItem(), -1);
    p->OnLButtonUp(0, 110, 110);
}

TEST_F(SkinSpeakerPanelTest, TurningOnTheTimerAndStoppingWithinATick)
{
    CPanelVirtualSpeaker *p = panel();
    ASSERT_TRUE(p);
    placeAll(p);
    p->SetMode(1);
    EXPECT_TRUE(p->IsTurning());
    EXPECT_EQ(m_timers->Advance(149), 0);
    EXPECT_EQ(m_timers->Advance(1), 1);
    EXPECT_NEAR(p->GetAngle(0), 0.035f, 1e-6);
    EXPECT_NEAR(p->GetAngle(4), 0.7853975f + 0.035f, 1e-6);
    // The subwoofer and the head keep their places.
    EXPECT_FLOAT_EQ(p->GetAngle(7), 0.2617992f);
    EXPECT_EQ(
        m_journal, (QStringList { QStringLiteral("rotated 0.035"), QStringLiteral("animated") }));
    // A turned set is collected once it moved more than 0.05 since the last time.
    EXPECT_EQ(m_timers->Advance(150), 1);
    EXPECT_FALSE(p->IsCollected());
    // Counter-clockwise, then stopped at once: the next tick never comes.
    p->SetMode(2);
    EXPECT_EQ(m_timers->Advance(150), 1);
    EXPECT_NEAR(p->GetAngle(0), 0.035f, 1e-5);
    p->SetMode(0);
    EXPECT_FALSE(p->IsTurning());
    EXPECT_EQ(m_timers->Running(), 0);
    EXPECT_EQ(m_timers->Advance(1500), 0);
    // Mode 1 again, then the dialog's end stops it.
    p->SetMode(1);
    EXPECT_EQ(m_timers->Running(), 1);
    m_dialog.reset();
    EXPECT_EQ(m_timers->Running(), 0);
}

TEST_F(SkinSpeakerPanelTest, TheGroupDragTurnsSpeakersZeroToSix)
{
    CPanelVirtualSpeaker *p = panel();
    ASSERT_TRUE(p);
    placeAll(p);
    p->SetMode(3);
    m_journal.clear();
    const QPoint from = p->GetItem(1)->GetCentre();
    p->OnLButtonDown(MK_LBUTTON, from.x(), from.y());
    ASSERT_EQ(p->GetPressedItem(), 1);
    // The left speaker 30 degrees further on, about the panel's centre.
    const double turn = 30.0 / 57.2957795;
    float angleFrom = 0;
    float distance = 0;
    p->PolarOf(from.x(), from.y(), &angleFrom, &distance);
    const QPoint to = p->PointOf(float(angleFrom + turn), 0.8f);
    p->OnMouseMove(MK_LBUTTON, to.x(), to.y());
    p->OnLButtonUp(0, to.x(), to.y());
    const float defaults[]
        = { 0.0f, -0.7853975f, -2.356193f, -1.570795f, 0.7853975f, 2.356193f, 1.570795f };
    const double delta = p->GetAngle(1) - double(defaults[1]);
    EXPECT_NEAR(delta, turn, 0.03);
    for (int i = 0; i <= 6; ++i)
        EXPECT_NEAR(p->GetAngle(i) - defaults[i], delta, 1e-5) << i;
    EXPECT_FLOAT_EQ(p->GetAngle(7), 0.2617992f);
    EXPECT_EQ(m_journal.filter(QStringLiteral("rotated")).size(), 1);
    // Mode 3 again changes nothing; the subwoofer pressed turns nothing.
    p->SetMode(3);
    const float before = p->GetAngle(0);
    const QPoint sub = p->GetItem(7)->GetCentre();
    p->OnLButtonDown(MK_LBUTTON, sub.x(), sub.y());
    p->OnMouseMove(MK_LBUTTON, sub.x() + 30, sub.y() + 30);
    p->OnLButtonUp(0, sub.x() + 30, sub.y() + 30);
    EXPECT_FLOAT_EQ(p->GetAngle(0), before);
}

TEST_F(SkinSpeakerPanelTest, AQuarterTurnedSpeakerIsDrawnTurned)
{
    CPanelVirtualSpeaker *p = panel();
    ASSERT_TRUE(p);
    placeAll(p);
    // Nearer than the others, so that no other icon covers it.
    p->SetSpeakerPosition(4, 0.7853975f + 1.5708f, 0.45f);
    EXPECT_NEAR(p->DrawnTurn(4), 90.0, 0.01);
    p->SetSpeakerPosition(0, 0.015f, 0.8f);
    EXPECT_EQ(p->DrawnTurn(0), 0.0);
    // Red on the left, blue on the right, turned clockwise: red on top.
    const QPoint c = p->GetItem(4)->GetCentre();
    EXPECT_EQ(cmltest::paintedAt(p, c.x(), c.y() - 6), kRed);
    EXPECT_EQ(cmltest::paintedAt(p, c.x(), c.y() + 6), kBlue);
    // An unturned one keeps red on the left.
    const QPoint u = p->GetItem(0)->GetCentre();
    EXPECT_EQ(cmltest::paintedAt(p, u.x() - 6, u.y()), kRed);
    EXPECT_EQ(cmltest::paintedAt(p, u.x() + 6, u.y()), kBlue);
}

TEST_F(SkinSpeakerPanelTest, PicturesThatDoNotLoad)
{
    // A background that does not load fails the load; a speaker's picture only that speaker.
    EXPECT_EQ(load("Width=\"100\" Height=\"100\" Image.Bg=\"none.png\""), 0);
    EXPECT_EQ(load("Width=\"100\" Height=\"100\" Image.C=\"none.png\" Image.L=\"spk.png\""), 1);
    auto *p = dynamic_cast<CPanelVirtualSpeaker *>(m_dialog->GetChildAt(0));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetItem(0)->GetSize(), QSize(0, 0));
    EXPECT_EQ(p->GetItem(1)->GetSize(), QSize(20, 20));
    EXPECT_FALSE(p->SetSpeakerImage(9, QString()));
    EXPECT_FALSE(p->SetSpeakerTooltip(9, QStringLiteral("x")));
}
