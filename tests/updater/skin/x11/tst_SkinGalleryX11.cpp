// A gallery dialog built from markup on an X server of its own: buttons in their states, a
// check box, two radio groups, a slider with ticks and its value tip, a progress bar, an
// animating GIF and a scrolling panel. Every click made with the real pointer reaches the
// handler, and the back buffer shows each control's pictures where the markup puts them.
#include "CmlTestSkin.h"
#include "SkinX11.h"

#include "updater/skin/CIntelliTip2.h"
#include "updater/skin/CxSkinButton2.h"
#include "updater/skin/CxSkinSlider.h"
#include "updater/skin/CxSkinStatic2.h"

#include "platform/window/KxWindowLayer.h"
#include "platform/window/fakes/ManualMediaTimers.h"

#include <QCoreApplication>
#include <QDir>

using cmltest::RecordingHandler;

namespace {

// Loads one dialog from markup, works it with the real pointer and checks two results: the journal
// in which the handler's calls are recorded, and single pixels of the back buffer. The first test
// paints flat pictures, clicks through the controls in a fixed order and then probes the state
// those clicks left. The second uses the ready-made pictures and follows the slider's value tip
// through a drag, a leave and a return. Clicks, markup and probes share the same pixel
// coordinates, so moving a control in the markup means changing the points in both tests.
const QRgb kBackground = 0xFF505050;
// Each picture is one flat colour, and states that must be told apart differ widely, so a single
// pixel shows which picture was drawn.
const QRgb kButton = 0xFF2050E0;
const QRgb kOver = 0xFF20C040;
const QRgb kDown = 0xFFE02020;
const QRgb kOff = 0xFFF0F0F0;
const QRgb kOn = 0xFFF0D000;
const QRgb kChecked = 0xFF101010;
const QRgb kBar = 0xFF808080;
const QRgb kFill = 0xFF00B000;
const QRgb kThumb = 0xFF0000C0;
const QRgb kPanel = 0xFF00C0C0;

// Left and Top count from the parent's corner, so "item" inside the panel starts at 200 + 10
// across and 90 + 10 down. The two radio groups are told apart by GroupName alone.
const char kGallery[]
    = "<Window Name=\"MainWindow\" Width=\"400\" Height=\"300\" Background.Image=\"bg.png\">"
      "<Button Name=\"ok\" Left=\"10\" Top=\"10\" Image.Normal=\"btn.png\" "
      "Image.MouseOver=\"over.png\" Image.MouseDown=\"down.png\"/>"
      "<Button Name=\"off\" Left=\"80\" Top=\"10\" Image.Normal=\"btn.png\"/>"
      "<CheckBox Name=\"chk\" Left=\"150\" Top=\"10\" Image.Uncheck.Normal=\"off.png\" "
      "Image.Check.Normal=\"checked.png\"/>"
      "<RadioButton Name=\"r1\" GroupName=\"one\" Left=\"10\" Top=\"50\" "
      "Image.Uncheck.Normal=\"off.png\" Image.Check.Normal=\"on.png\"/>"
      "<RadioButton Name=\"r2\" GroupName=\"one\" Left=\"40\" Top=\"50\" "
      "Image.Uncheck.Normal=\"off.png\" Image.Check.Normal=\"on.png\"/>"
      "<RadioButton Name=\"r3\" GroupName=\"two\" Left=\"80\" Top=\"50\" "
      "Image.Uncheck.Normal=\"off.png\" Image.Check.Normal=\"on.png\"/>"
      "<RadioButton Name=\"r4\" GroupName=\"two\" Left=\"110\" Top=\"50\" "
      "Image.Uncheck.Normal=\"off.png\" Image.Check.Normal=\"on.png\"/>"
      "<Image Name=\"spin\" Left=\"150\" Top=\"50\" Source=\"spin.gif\" Width=\"24\" "
      "Height=\"16\"/>"
      "<Slider Name=\"volume\" Left=\"10\" Top=\"90\" Width=\"110\" Height=\"16\" "
      "Orientation=\"Horizontal\" Ticks=\"0,50,100\" Tooltip.Show=\"True\" "
      "Image.Bar.Normal=\"bar.png\" Image.Bar.Color=\"fill.png\" Image.Thumb.Normal=\"thumb.png\"/>"
      "<Slider Name=\"progress\" Left=\"10\" Top=\"120\" Width=\"110\" Height=\"16\" "
      "Orientation=\"Horizontal\" Type=\"ProgressBar\" Pos=\"50\" "
      "Image.Bar.Normal=\"bar.png\" Image.Bar.Color=\"fill.png\"/>"
      "<Panel Name=\"list\" Left=\"200\" Top=\"90\" Width=\"150\" Height=\"100\" "
      "Scroll.cy=\"100\" Page.cy=\"30\" Background.Image=\"panel.png\">"
      "<Button Name=\"item\" Left=\"10\" Top=\"10\" Image.Normal=\"btn.png\"/></Panel>"
      "</Window>";

// One expected pixel of the dialog's buffer; the text names it in the failure message.
struct Probe
{
    const char *what;
    int x;
    int y;
    QRgb colour;
};

// Adds nothing to the shared fixture; a type of its own gives these tests a suite name.
class SkinGalleryX11 : public skinx11::GalleryTest
{
};

} // namespace

TEST_F(SkinGalleryX11, AGalleryFromMarkupAnswersThePointer)
{
    // Comes before the dialog is loaded, so that the GIF runs on the timers the test moves and not
    // on real time.
    useManualMediaTimers();

    m_skin.picture(QStringLiteral("bg.png"), 400, 300, kBackground);
    m_skin.picture(QStringLiteral("btn.png"), 60, 24, kButton);
    m_skin.picture(QStringLiteral("over.png"), 60, 24, kOver);
    m_skin.picture(QStringLiteral("down.png"), 60, 24, kDown);
    m_skin.picture(QStringLiteral("off.png"), 16, 16, kOff);
    m_skin.picture(QStringLiteral("on.png"), 16, 16, kOn);
    m_skin.picture(QStringLiteral("checked.png"), 16, 16, kChecked);
    m_skin.picture(QStringLiteral("bar.png"), 100, 6, kBar);
    m_skin.picture(QStringLiteral("fill.png"), 100, 6, kFill);
    m_skin.picture(QStringLiteral("thumb.png"), 10, 16, kThumb);
    m_skin.picture(QStringLiteral("panel.png"), 150, 100, kPanel);
    m_skin.builtPicture(QStringLiteral("spin.gif"));
    {
        skinx11::WatchedDialog dialog;
        ASSERT_TRUE(load(dialog, QStringLiteral("Gallery.cml"), kGallery));
        ASSERT_TRUE(dialog.GetHandler());
        ASSERT_TRUE(named(QStringLiteral("off")));
        // Disabled before the first showing, so the faded look probed later comes from a normal
        // paint.
        named(QStringLiteral("off"))->SetEnabled(false, false);
        auto *spin = dynamic_cast<CxSkinStatic2 *>(named(QStringLiteral("spin")));
        // The cast gives null for a missing or differently typed control, and the test stops here
        // before the pointer is used.
        ASSERT_TRUE(spin && spin->IsGif());
        spin->StartAnimation();
        ASSERT_TRUE(skinx11::showDialog(m_server, dialog));

        // Each click with the real pointer, and what the handler heard of it.
        const auto clickAt = [&](int x, int y, const QString &heard) {
            // Only entries added after this point count. Without it the second click on "ok" would
            // be satisfied by the entry of the first.
            const int before = m_journal.size();
            EXPECT_TRUE(skinx11::pointAt(m_server, dialog, x, y)) << qPrintable(heard);
            m_server.press(1);
            m_server.release(1);
            EXPECT_TRUE(kxtest::waitUntil([&] { return m_journal.mid(before).contains(heard); }))
                << qPrintable(heard) << " not in "
                << qPrintable(m_journal.join(QStringLiteral(", ")));
        };
        clickAt(20, 20, QStringLiteral("click ok"));
        clickAt(155, 15, QStringLiteral("click chk"));
        // The order matters for the probes: r2 must clear r1, which shares its group, and r3 must
        // leave r2 chosen because it belongs to the other group.
        clickAt(15, 55, QStringLiteral("click r1"));
        clickAt(45, 55, QStringLiteral("click r2"));
        clickAt(85, 55, QStringLiteral("click r3"));
        // On the bar right of the thumb: one step, to the middle tick.
        clickAt(70, 98, QStringLiteral("slider volume 50 1"));
        // A wheel notch towards the user over the panel.
        {
            const int before = m_journal.size();
            ASSERT_TRUE(skinx11::pointAt(m_server, dialog, 300, 150));
            // X reports the wheel as buttons, and button 5 is one notch down. The 30 in the
            // expected entry matches the panel's Page.cy.
            m_server.press(5);
            m_server.release(5);
            EXPECT_TRUE(kxtest::waitUntil(
                [&] { return m_journal.mid(before).contains(QStringLiteral("scroll 1 30")); }));
        }
        // A disabled button reports nothing: the next click is the only one heard.
        {
            const int before = m_journal.size();
            ASSERT_TRUE(skinx11::pointAt(m_server, dialog, 90, 20));
            m_server.press(1);
            m_server.release(1);
            clickAt(20, 20, QStringLiteral("click ok"));
            // The click on "ok" was sent last, so a report from the disabled button would already
            // stand before it in this slice of the journal.
            EXPECT_EQ(m_journal.mid(before).filter(QStringLiteral("click")),
                (QStringList { QStringLiteral("click ok") }));
        }
        // Away from every control, so that nothing is drawn hovered.
        ASSERT_TRUE(skinx11::pointAt(m_server, dialog, 390, 290));
        // Moves the GIF on to its second frame, which a probe below expects. The redraw has to
        // follow, since the probes read the buffer and not the controls.
        m_timers->Advance(100);
        dialog.Invalidate(true);

        // A disabled picture is mixed from four tenths of itself and six tenths of the background.
        // Here (32, 80, 224) over (80, 80, 80) gives (60, 80, 137) in whole numbers.
        const QRgb faded = qRgb((qRed(kButton) * 4 + qRed(kBackground) * 6) / 10,
            (qGreen(kButton) * 4 + qGreen(kBackground) * 6) / 10,
            (qBlue(kButton) * 4 + qBlue(kBackground) * 6) / 10);
        // The scrolled item shows how the points are chosen. It starts at y 100, moves up 30 to y
        // 70 and is 24 high, so it ends at 94; the panel clips it above 90. Hence y 92 still hits
        // the button and y 96 the bare panel. The slider's thumb at 50 is centred on x 65, with
        // fill to its left and plain bar to its right.
        const Probe probes[] = {
            { "background", 395, 5, kBackground },
            { "button after its click", 20, 20, kButton },
            { "disabled button, faded", 90, 20, faded },
            { "checked box", 158, 18, kChecked },
            { "radio cleared by its group", 18, 58, kOff },
            { "chosen radio", 48, 58, kOn },
            { "chosen radio of the other group", 88, 58, kOn },
            { "other radio of the other group", 118, 58, kOff },
            { "second frame of the GIF", 160, 58, 0xFF00FF00 },
            { "slider bar", 100, 98, kBar },
            { "thumb at the middle tick", 65, 98, kThumb },
            { "slider fill", 30, 98, kFill },
            { "progress fill", 30, 123, kFill },
            { "progress bar beyond the fill", 100, 123, kBar },
            { "panel background", 300, 180, kPanel },
            { "panel item scrolled up by 30", 220, 92, kButton },
            { "panel above its item", 220, 96, kPanel },
        };
        for (const Probe &probe : probes) {
            const QRgb got = bufferPixel(dialog, probe.x, probe.y);
            // The three channel differences are added up, so being 3 off in each still passes.
            // Alpha is not compared.
            EXPECT_LE(qAbs(qRed(got) - qRed(probe.colour))
                    + qAbs(qGreen(got) - qGreen(probe.colour))
                    + qAbs(qBlue(got) - qBlue(probe.colour)),
                9)
                << probe.what << ": " << hexColour(got) << " for " << hexColour(probe.colour);
        }
        // The picture is for looking at; with no buffer it is simply not written and the test does
        // not fail for it.
        if (CDrawImage *buffer = dialog.GetBufferBitmap())
            buffer->Pixels().save(QDir(QCoreApplication::applicationDirPath())
                                      .filePath(QStringLiteral("gallery.png")));
        dialog.DestroyWindow();
    }
}

TEST_F(SkinGalleryX11, TheSlidersValueTipFollowsTheRealPointer)
{
    // These are all the files the markup names, taken ready-made because this test checks places
    // and values, not colours.
    for (const char *name : { "bg.png", "btn.png", "over.png", "down.png", "off.png", "on.png",
             "checked.png", "bar.png", "fill.png", "thumb.png", "panel.png", "spin.gif" })
        m_skin.builtPicture(QLatin1String(name));
    {
        skinx11::WatchedDialog dialog;
        ASSERT_TRUE(load(dialog, QStringLiteral("Gallery.cml"), kGallery));
        CxSkinSlider *volume = nullptr;
        for (int i = 0; i < dialog.GetChildCount(); ++i) {
            auto *ctrl = dynamic_cast<CxSkinSlider *>(dialog.GetChildAt(i));
            // The progress bar is a Slider element too, so the type alone would not single out the
            // right control.
            if (ctrl && ctrl->GetName() == QLatin1String("volume"))
                volume = ctrl;
        }
        ASSERT_TRUE(volume);
        ASSERT_TRUE(skinx11::showDialog(m_server, dialog));
        // Where the tip must stand: right edge at the thumb's centre plus half its width, bottom
        // 2 pixels above the thumb, on the screen.
        const auto placed = [&] {
            // Asked for again on each poll, because the slider gives null once the pointer has
            // left the thumb; a pointer kept from before could not show that.
            const CIntelliTip2 *tip = volume->GetValueTip();
            if (!tip || !tip->IsWindowVisible())
                return false;
            const SkinRect thumb = volume->GetThumbRect();
            // The anchor is the tip's top right corner. A tip 22 wide and 19 high over a thumb
            // from 50 to 60 with its top at 0 gets the anchor (66, -21): it spans 44 to 66,
            // centred on 55, and ends at -2.
            QPoint anchor(
                (thumb.left + thumb.right) / 2 + tip->m_width / 2, thumb.top - tip->m_height - 2);
            volume->ClientToScreen(&anchor);
            QRect at;
            tip->GetWindowRect(&at);
            return at == QRect(anchor.x() - tip->m_width, anchor.y(), tip->m_width, tip->m_height);
        };
        // Dragging the thumb (at 0, left end of the bar) to the middle tick with the real
        // pointer: the tip shows the value above the thumb.
        const SkinRect start = volume->GetThumbRect();
        // The thumb's rectangle is relative to the slider, which the markup puts at (10, 90), so
        // those offsets are added to get dialog points.
        const int rowY = 90 + (start.top + start.bottom) / 2;
        ASSERT_TRUE(skinx11::pointAt(m_server, dialog, 10 + (start.left + start.right) / 2, rowY));
        m_server.press(1);
        // The button is still held, which makes this move a drag. x 65 is the slider's left edge
        // 10 plus 55, the thumb's centre at the value 50.
        ASSERT_TRUE(skinx11::pointAt(m_server, dialog, 65, rowY));
        ASSERT_TRUE(kxtest::waitUntil([&] { return volume->GetPos() == 50.0f; }));
        EXPECT_TRUE(kxtest::waitUntil(placed));
        // Read before the release, so it is the tip of the running drag that is checked.
        EXPECT_EQ(volume->GetValueTip()->GetText(), QStringLiteral("50"));
        m_server.release(1);
        // Off the thumb the tip goes; back over it, it stands above the thumb again.
        ASSERT_TRUE(skinx11::pointAt(m_server, dialog, 300, 20));
        EXPECT_TRUE(kxtest::waitUntil([&] { return volume->GetValueTip() == nullptr; }));
        // Read afresh, since the thumb has moved since the drag began. No button is pressed this
        // time: hovering alone must bring the tip back.
        const SkinRect thumb = volume->GetThumbRect();
        ASSERT_TRUE(skinx11::pointAt(m_server, dialog, 10 + (thumb.left + thumb.right) / 2, rowY));
        EXPECT_TRUE(kxtest::waitUntil(placed));
        dialog.DestroyWindow();
    }
}
