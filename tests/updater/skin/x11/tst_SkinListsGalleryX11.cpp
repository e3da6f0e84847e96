// A gallery dialog of the lists, tabs, shapes and the speaker panel built from markup on an X
// server of its own, driven with the real pointer: overlapped tabs, gradient bands, a turning
// speaker panel, a list box with icons and separators, a combo box whose list opens below it,
// a report list and an item grid over test data, and a group list with its prompt. The back
// buffers are written under the build folder and checked by pixel probes.
#include "CmlTestSkin.h"
#include "ListTestSource.h"
#include "SkinX11.h"

#include "updater/skin/CPanelVirtualSpeaker.h"
#include "updater/skin/CxSkinComboBox.h"
#include "updater/skin/CxSkinDropList.h"
#include "updater/skin/CxSkinGroupListCtrl.h"
#include "updater/skin/CxSkinListCtrl.h"
#include "updater/skin/CxSkinListCtrl2.h"
#include "updater/skin/CxSkinListCtrlItem.h"
#include "updater/skin/CxSkinTab.h"
#include "updater/skin/CxSkinTextBox.h"

#include "platform/window/KxWindowLayer.h"
#include "platform/window/fakes/ManualMediaTimers.h"

#include <QCoreApplication>
#include <QDir>

#include <X11/keysym.h>

using cmltest::RecordingHandler;

namespace {

// Builds two dialogs from markup, drives them with real pointer and key events and checks the
// journal, the controls' own state and pixels of the back buffers. The first test fills the lists
// in code before showing the dialog, then goes through tabs, report list, speaker panel, combo box
// and grid in turn; the probes at the end depend on the selection and hover left by those steps.
// The second test types into an editable combo box and checks its text after each stage. The
// manual timers make the speaker panel turn only when the test advances them.
const QRgb kBackground = 0xFF404850;
const QRgb kTab = 0xFF808080;
const QRgb kTabOn = 0xFF2060C0;
const QRgb kRow = 0xFFF8F8F8;
const QRgb kCombo = 0xFFE0E0E0;
const QRgb kItem = 0xFF40A040;
const QRgb kOver = 0xFFE0A020;
const QRgb kDrop = 0xFFFFFFE0;

// The sizes are picked so that points can be worked out by hand. Tabs 40 wide stand 30 apart, so
// neighbours overlap by 10. The combo box ends at 150 + 24 = 174, where its list must open, and
// the list's height of 60 holds exactly three rows of 20.
const char kGallery[]
    = "<Window Name=\"MainWindow\" Width=\"500\" Height=\"340\" Background.Image=\"bg.png\">"
      "<Tab Name=\"tabs\" TabType=\"overlapped\" Left=\"10\" Top=\"10\" Width=\"200\" "
      "Height=\"24\" Item.Image.Uncheck.Normal=\"tab.png\" Item.Image.Check.Normal=\"tabon.png\">"
      "<TabItem Name=\"a\" Text=\"A\" Left=\"0\"/><TabItem Name=\"b\" Text=\"B\" Left=\"30\"/>"
      "<TabItem Name=\"c\" Text=\"C\" Left=\"60\"/><TabItem Name=\"d\" Text=\"D\" Left=\"90\"/>"
      "</Tab>"
      "<Shape Name=\"grad\" Left=\"10\" Top=\"50\" Width=\"102\" Height=\"52\" Fill=\"Gradient\" "
      "Gradient.StartPoint=\"0,0\" Gradient.EndPoint=\"0,1\" "
      "Gradient.Stops=\"0,#FFFF0000;0.5,#FF00FF00;1,#FF0000FF\"/>"
      "<PanelVS Name=\"vs\" Left=\"130\" Top=\"50\" Width=\"120\" Height=\"120\" "
      "Image.Head=\"head.png\" Image.C=\"spk.png\" Image.L=\"spk.png\" Image.Lb=\"spk.png\" "
      "Image.Ls=\"spk.png\" Image.R=\"spk.png\" Image.Rb=\"spk.png\" Image.Rs=\"spk.png\" "
      "Image.Sw=\"spk.png\"/>"
      "<ListBox Name=\"lb\" Left=\"260\" Top=\"50\" Width=\"110\" Height=\"80\" "
      "List.Background=\"#FFF8F8F8\" Item.Height=\"18\" Item.Text.FontHeight=\"11\">"
      "<ListBoxItem Content=\"first\"/><ListBoxItem Name=\"Separator\"/>"
      "<ListBoxItem Content=\"second\"/></ListBox>"
      "<ComboBox Name=\"cb\" Left=\"260\" Top=\"150\" Width=\"110\" Height=\"24\" "
      "Image.Background=\"combo.png\" Label.Left=\"4\" Label.Top=\"2\" Label.Width=\"90\" "
      "Label.Height=\"20\" Droplist.Height=\"60\" Droplist.Background=\"#FFFFFFE0\" "
      "Item.Height=\"20\" FontSize=\"12\">"
      "<ComboBoxItem Content=\"one\" Image=\"icon.png\"/>"
      "<ComboBoxItem Content=\"two\" Image=\"icon.png\"/>"
      "<ComboBoxItem Content=\"three\" Image=\"icon.png\"/></ComboBox>"
      "<ListCtrl Name=\"report\" Left=\"10\" Top=\"200\" Width=\"200\" Height=\"120\" "
      "List.Background=\"#FFF8F8F8\" FontSize=\"11\" Foreground=\"#FF000000\"/>"
      "<ListCtrl2 Name=\"grid\" Left=\"220\" Top=\"200\" Width=\"150\" Height=\"120\" "
      "Item.Height=\"30\" List.Background=\"#FF203040\"/>"
      "<GroupListCtrl Name=\"groups\" Left=\"380\" Top=\"50\" Width=\"110\" Height=\"100\" "
      "List.Background=\"#FFFFFFFF\" Foreground=\"#FF000000\" FontSize=\"12\" "
      "EmptyContentPrompt=\"No groups\"/>"
      "</Window>";

struct Probe
{
    const char *what;
    int x;
    int y;
    QRgb colour;
    // The largest accepted result of distance(). Gradient probes need more room than flat
    // pictures, because a point beside a stop already holds some of the next colour.
    int tolerance;
};

// Adds up the differences of red, green and blue and leaves alpha out, so the result runs from 0
// to 765. For 0xFF808080 and 0xFF838383 it is 3 + 3 + 3 = 9, the limit used for flat colours.
int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// An empty type over the shared fixture, which gives these tests their own suite name.
class SkinListsGalleryX11 : public skinx11::GalleryTest
{
};

} // namespace

TEST_F(SkinListsGalleryX11, ListsTabsShapesAndTheSpeakerPanelAnswerThePointer)
{
    useManualMediaTimers();

    m_skin.picture(QStringLiteral("bg.png"), 500, 340, kBackground);
    m_skin.picture(QStringLiteral("tab.png"), 40, 24, kTab);
    m_skin.picture(QStringLiteral("tabon.png"), 40, 24, kTabOn);
    m_skin.picture(QStringLiteral("head.png"), 24, 24, 0xFFC0C0C0);
    m_skin.picture(QStringLiteral("spk.png"), 16, 16, 0xFFE02020, 0xFF2020E0);
    m_skin.picture(QStringLiteral("combo.png"), 60, 24, kCombo);
    m_skin.picture(QStringLiteral("icon.png"), 12, 12, 0xFF20A020);
    m_skin.picture(QStringLiteral("item.png"), 40, 30, kItem);
    m_skin.picture(QStringLiteral("over.png"), 40, 30, kOver);
    {
        skinx11::WatchedDialog dialog;
        ASSERT_TRUE(load(dialog, QStringLiteral("ListsGallery.cml"), kGallery));
        auto *tabs = dynamic_cast<CxSkinTab *>(named(QStringLiteral("tabs")));
        auto *speakers = dynamic_cast<CPanelVirtualSpeaker *>(named(QStringLiteral("vs")));
        auto *combo = dynamic_cast<CxSkinComboBox *>(named(QStringLiteral("cb")));
        auto *report = dynamic_cast<CxSkinListCtrl *>(named(QStringLiteral("report")));
        auto *grid = dynamic_cast<CxSkinListCtrl2 *>(named(QStringLiteral("grid")));
        auto *groups = dynamic_cast<CxSkinGroupListCtrl *>(named(QStringLiteral("groups")));
        // One check for the six casts: a control that is missing or of another type gives null,
        // and the test ends before the pointers are used.
        ASSERT_TRUE(tabs && speakers && combo && report && grid && groups);
        groups->SetListArea(SkinRect { 0, 0, 110, 100 });

        // The lists get their data the way an owner would give it.
        ListTestSource source(40);
        ListTestListener listener;
        report->SetViewMode(0);
        report->SetGrouping(false);
        // The count is set before the columns 0 and 1 are described. Their widths of 120 and 60
        // leave 20 of the list's 200 pixels free.
        report->SetColumnCount(2);
        report->SetColumn(0, true, 120, QStringLiteral("Name"));
        report->SetColumn(1, true, 60, QStringLiteral("Size"));
        report->SetDataSource(&source, nullptr);
        report->SetListener(&listener);
        grid->SetColumns(3);
        // Relative to the grid itself, not the dialog, and as large as the markup makes the
        // control.
        grid->SetItemArea(SkinRect { 0, 0, 150, 120 });
        // Six items in three columns fill two rows. The test hands each one to the grid and does
        // not delete it.
        for (int i = 0; i < 6; ++i) {
            auto *item = new CxSkinListCtrlItem();
            item->SetWidth(40);
            item->SetHeight(30);
            item->SetNormalImage(m_skin.path(QStringLiteral("item.png")));
            item->SetOverImage(m_skin.path(QStringLiteral("over.png")));
            grid->AddItem(item);
        }
        // Called once after the last item has been added, so that the range covers the filled
        // grid.
        grid->UpdateVisibleRange(true);
        // Starts on b, so that the later choice of c is a real change and not the state the dialog
        // came up with.
        tabs->SelectItem(QStringLiteral("b"));
        // The step is an eighth of a full circle in radians, so the eight speakers stand evenly
        // around the panel. Speaker 0 starts at angle 0, which makes its later angle equal to the
        // turn itself.
        for (int i = 0; i < 8; ++i)
            speakers->SetSpeakerPosition(i, 0.7853975f * float(i), 0.8f);
        speakers->SetMode(1);
        ASSERT_TRUE(skinx11::showDialog(m_server, dialog));

        // Sends the click without waiting for its effect; each caller waits for what it expects.
        const auto clickAt = [&](int x, int y) {
            EXPECT_TRUE(skinx11::pointAt(m_server, dialog, x, y));
            m_server.press(1);
            m_server.release(1);
        };
        // Looks only at entries added since the given journal size, so the caller must take that
        // size before the action it wants to hear of.
        const auto heard = [&](int before, const QString &what) {
            return kxtest::waitUntil([&] { return m_journal.mid(before).contains(what); });
        };

        // The tab reports the click; the handler's choice is what selects it.
        int before = m_journal.size();
        // x 75 inside the tab strip belongs to c alone: b ends at 70 and d begins at 90.
        clickAt(10 + 75, 10 + 12);
        EXPECT_TRUE(heard(before, QStringLiteral("tab tabs c")))
            << qPrintable(m_journal.join(QStringLiteral(", ")));
        // The click was only reported, so this call is what puts c on top for the probe further
        // down.
        tabs->SelectItem(QStringLiteral("c"));

        // The report list reports a click on its fourth row.
        const int events = listener.events.size();
        // Counts down from the list's top at 200: 20 for the header, three rows of 20, then 10 to
        // the middle of the fourth. Rows are numbered from 0, hence the selection "3".
        clickAt(10 + 30, 200 + 20 + 3 * 20 + 10);
        EXPECT_TRUE(kxtest::waitUntil([&] { return listener.events.size() > events; }));
        EXPECT_EQ(ListTestListener::join(report->GetSelection()), QStringLiteral("3"));

        // The speaker panel turns on its timer.
        m_timers->Advance(3 * 150);
        EXPECT_NEAR(speakers->GetAngle(0), 3 * 0.035f, 1e-4);
        EXPECT_EQ(m_journal.filter(QStringLiteral("animated")).size(), 3);

        // The combo box opens its list below itself; a row chosen with the pointer.
        before = m_journal.size();
        clickAt(260 + 50, 150 + 12);
        ASSERT_TRUE(kxtest::waitUntil([&] { return combo->IsDropListShown(); }));
        EXPECT_TRUE(heard(before, QStringLiteral("dropdown cb")));
        CxSkinDropList *drop = combo->GetDropList();
        QRect dropRect;
        drop->GetWindowRect(&dropRect);
        // The list lines up with the left edge of the box at 260 and starts directly under it,
        // compared in screen coordinates because it is a window of its own.
        EXPECT_EQ(dropRect.topLeft(), skinx11::onScreen(dialog, 260, 174));
        EXPECT_EQ(dropRect.size(), QSize(110, 60));
        ASSERT_TRUE(kxtest::waitUntil([&] { return skinx11::exposed(*drop); }));
        drop->Invalidate(true);
        // A point in the list's own coordinates, in the third row and far to the right of the
        // short text, so that it shows plain background.
        const QRgb dropFill = bufferPixel(*drop, 100, 55);
        EXPECT_LE(distance(dropFill, kDrop), 9) << hexColour(dropFill);
        if (CDrawImage *buffer = drop->GetBufferBitmap())
            buffer->Pixels().save(QDir(QCoreApplication::applicationDirPath())
                                      .filePath(QStringLiteral("lists-droplist.png")));
        before = m_journal.size();
        // Passes through the first row on the way to the second: 30 pixels below the list's top,
        // in rows of 20, is index 1.
        m_server.moveTo(skinx11::onScreen(dialog, 260 + 40, 174 + 10));
        m_server.moveTo(skinx11::onScreen(dialog, 260 + 40, 174 + 30));
        // The press lands wherever the pointer is, so the test first waits until the window layer
        // sees it at (300, 204).
        EXPECT_TRUE(kxtest::waitUntil(
            [&] { return KxWin::GetCursorPos() == skinx11::onScreen(dialog, 300, 204); }));
        m_server.press(1);
        m_server.release(1);
        EXPECT_TRUE(heard(before, QStringLiteral("closeup cb")))
            << qPrintable(m_journal.join(QStringLiteral(", ")));
        // Checked without a wait of its own: the choice has to be in the journal by the time the
        // closing is heard.
        EXPECT_TRUE(m_journal.mid(before).contains(QStringLiteral("sel cb 1")));
        EXPECT_TRUE(kxtest::waitUntil([&] { return !combo->IsDropListShown(); }));
        EXPECT_EQ(combo->GetText(), QStringLiteral("two"));

        // Opened again, then a click elsewhere in the dialog: the list closes, nothing reported.
        clickAt(260 + 50, 150 + 12);
        ASSERT_TRUE(kxtest::waitUntil([&] { return combo->IsDropListShown(); }));
        // The list has the keyboard focus before the click elsewhere takes it away.
        ASSERT_TRUE(kxtest::waitUntil([&] {
            // The same drop list pointer as before is used, now for the second opening.
            return skinx11::exposed(*drop)
                && m_server.inputFocus() == drop->GetNativeWindow()->winId();
        }));
        before = m_journal.size();
        // Bare background: the group list above ends at y 150 and the grid to the left ends at x
        // 370.
        clickAt(450, 300);
        EXPECT_TRUE(kxtest::waitUntil([&] { return !combo->IsDropListShown(); }));
        // The filter matches the name anywhere in an entry, so a selection or a closing report for
        // this box would be caught.
        EXPECT_TRUE(m_journal.mid(before).filter(QStringLiteral("cb")).isEmpty())
            << qPrintable(m_journal.mid(before).join(QStringLiteral(", ")));
        EXPECT_EQ(combo->GetText(), QStringLiteral("two"));

        // The grid's second cell under the pointer draws hovered.
        EXPECT_TRUE(skinx11::pointAt(m_server, dialog, 220 + 45 + 20, 200 + 15));
        // Waits for the grid to take in the move; redrawing earlier could still show the cell in
        // its plain picture.
        EXPECT_TRUE(kxtest::waitUntil([&] { return grid->GetHoverIndex() == 1; }));
        dialog.Invalidate(true);

        // The first tab probe is in the overlap: x 65 in the strip is covered by b up to 70 and by
        // c from 60, so the selected colour there proves that c was painted over b. The probe at
        // 125 is past c's end at 100 and shows d alone.
        const Probe probes[] = {
            { "background", 495, 335, kBackground, 9 },
            { "selected tab c drawn last", 10 + 65, 10 + 12, kTabOn, 9 },
            { "tab d under c", 10 + 125, 10 + 12, kTab, 9 },
            { "gradient top: red", 10 + 50, 50, 0xFFFF0000, 40 },
            { "gradient middle: green", 10 + 50, 50 + 25, 0xFF00FF00, 60 },
            { "gradient bottom: blue", 10 + 50, 50 + 48, 0xFF0000FF, 60 },
            { "list box background", 260 + 100, 50 + 75, kRow, 9 },
            { "combo box", 260 + 100, 150 + 12, kCombo, 9 },
            { "hovered grid cell", 220 + 45 + 20, 200 + 15, kOver, 9 },
            { "plain grid cell", 220 + 20, 200 + 15, kItem, 9 },
            { "group list background", 380 + 5, 50 + 5, 0xFFFFFFFF, 9 },
        };
        for (const Probe &probe : probes) {
            const QRgb got = bufferPixel(dialog, probe.x, probe.y);
            EXPECT_LE(distance(got, probe.colour), probe.tolerance)
                << probe.what << ": " << hexColour(got) << " for " << hexColour(probe.colour);
        }
        // The group list's prompt and the report list's rows are drawn text.
        const auto dark = [&](int left, int top, int right, int bottom) {
            for (int x = left; x < right; ++x)
                for (int y = top; y < bottom; ++y)
                    if (qGray(bufferPixel(dialog, x, y)) < 60)
                        return true;
            return false;
        };
        EXPECT_TRUE(dark(390, 90, 480, 110));
        // The first data row runs from y 220 to 240, below the 20 pixel header; the scan stays
        // inside it and inside the 120 wide name column.
        EXPECT_TRUE(dark(12, 222, 100, 238));
        if (CDrawImage *buffer = dialog.GetBufferBitmap())
            buffer->Pixels().save(QDir(QCoreApplication::applicationDirPath())
                                      .filePath(QStringLiteral("lists-gallery.png")));
        // Mode 0 must stop the turning by itself, so this is checked while the window still
        // exists. 1000 would be enough for six periods of 150, yet nothing may fire.
        speakers->SetMode(0);
        EXPECT_EQ(m_timers->Advance(1000), 0);
        dialog.DestroyWindow();
    }
}

// The editable combo box with the real pointer and keyboard: the click focuses its text box,
// typed keys edit it, Enter stays with the box, and a chosen row replaces what was typed.
TEST_F(SkinListsGalleryX11, TheEditableComboBoxTakesRealKeys)
{
    m_skin.picture(QStringLiteral("bg.png"), 500, 340, kBackground);
    m_skin.picture(QStringLiteral("combo.png"), 60, 24, kCombo);
    m_skin.picture(QStringLiteral("edit.png"), 80, 20, 0xFFFFFFFF);
    {
        skinx11::WatchedDialog dialog;
        ASSERT_TRUE(load(dialog, QStringLiteral("EditableCombo.cml"),
            "<Window Name=\"MainWindow\" Width=\"200\" "
            "Height=\"100\" Background.Image=\"bg.png\">"
            "<ComboBox Name=\"cb\" ComboboxType=\"dropdown\" "
            "Left=\"20\" Top=\"30\" Width=\"110\" Height=\"24\" "
            "Image.Background=\"combo.png\" Textbox.Left=\"4\" "
            "Textbox.Top=\"2\" Textbox.Width=\"80\" "
            "Textbox.Height=\"20\" Textbox.Image=\"edit.png\" "
            "Foreground=\"#FF000000\" FontSize=\"12\" "
            "Droplist.Height=\"40\" Item.Height=\"20\">"
            "<ComboBoxItem Content=\"one\"/>"
            "<ComboBoxItem Content=\"two\"/></ComboBox></Window>"));
        // The combo box is the first and only element inside this window, so it is taken by index
        // and the cast confirms the type.
        auto *combo = dynamic_cast<CxSkinComboBox *>(dialog.GetChildAt(0));
        ASSERT_TRUE(combo);
        CxSkinTextBox *edit = combo->GetTextBox();
        ASSERT_TRUE(edit);
        ASSERT_TRUE(skinx11::showDialog(m_server, dialog));

        // The point (50, 42) is inside the text box, which spans 24 to 104 across and 32 to 52
        // down in the dialog.
        EXPECT_TRUE(skinx11::pointAt(m_server, dialog, 20 + 30, 30 + 12));
        m_server.press(1);
        m_server.release(1);
        // The keys go to whatever has the focus, so typing starts only after the click has brought
        // it to the text box.
        ASSERT_TRUE(kxtest::waitUntil([&] { return edit->IsFocused(); }));
        for (const unsigned long key : { XK_a, XK_b, XK_c })
            ASSERT_TRUE(skinx11::tap(m_server, dialog, key));
        // Three letters minus one leaves "ab". The text is then read from both the edit and the
        // combo box, which must agree.
        ASSERT_TRUE(skinx11::tap(m_server, dialog, XK_BackSpace));
        EXPECT_EQ(edit->GetContent(), QStringLiteral("ab"));
        EXPECT_EQ(combo->GetText(), QStringLiteral("ab"));
        ASSERT_TRUE(skinx11::tap(m_server, dialog, XK_Return));
        // The Enter key must neither be reported to the handler nor open the list.
        EXPECT_TRUE(m_journal.filter(QStringLiteral("enter")).isEmpty())
            << qPrintable(m_journal.join(QStringLiteral(", ")));
        EXPECT_FALSE(combo->IsDropListShown());

        // A row chosen replaces the text, and typing goes on from its end.
        EXPECT_EQ(combo->SetCurSel(1, true), 1);
        EXPECT_EQ(combo->GetText(), QStringLiteral("two"));
        // Puts the caret behind "two" wherever the selection left it, so that the s is appended
        // and not inserted.
        ASSERT_TRUE(skinx11::tap(m_server, dialog, XK_End));
        ASSERT_TRUE(skinx11::tap(m_server, dialog, XK_s));
        EXPECT_EQ(combo->GetText(), QStringLiteral("twos"));

        // The edit sits inside the box: its white field over the box's picture, with the text.
        dialog.Invalidate(true);
        // x 100 is still inside the text box, which ends at 104, but well past the four typed
        // letters. The next probe at 120 is beyond that edge and inside the combo box, which ends
        // at 130.
        const QRgb field = bufferPixel(dialog, 20 + 80, 30 + 12);
        EXPECT_LE(distance(field, 0xFFFFFFFF), 9) << hexColour(field);
        const QRgb box = bufferPixel(dialog, 20 + 100, 30 + 12);
        EXPECT_LE(distance(box, kCombo), 9) << hexColour(box);
        const QRgb outside = bufferPixel(dialog, 150, 80);
        EXPECT_LE(distance(outside, kBackground), 9) << hexColour(outside);
        bool dark = false;
        // The flag is part of both loop conditions, so the search ends at the first dark pixel. It
        // covers the first 60 pixels of the white field, where the black text begins.
        for (int x = 24; x < 84 && !dark; ++x)
            for (int y = 32; y < 52 && !dark; ++y)
                dark = qGray(bufferPixel(dialog, x, y)) < 60;
        EXPECT_TRUE(dark);
        if (CDrawImage *buffer = dialog.GetBufferBitmap())
            buffer->Pixels().save(QDir(QCoreApplication::applicationDirPath())
                                      .filePath(QStringLiteral("editable-combo.png")));
        dialog.DestroyWindow();
    }
}
