// The markup controller and its element objects: the common attribute set and the window's own,
// control identifiers, what a load answers and what stays after it, skipped elements, and
// images that do not load.
#include "CmlTestSkin.h"

#include "updater/skin/CCmlObject.h"
#include "updater/skin/CCmlWindow.h"
#include "updater/skin/CxSkinButton2.h"
#include "updater/skin/CxSkinPanel.h"

#include <functional>

using cmltest::RecordingHandler;
using cmltest::SkinFolder;

namespace {

// Lends the dialog as a plain layer for findCtrl; the unique_ptr keeps the ownership.
CLayerWnd *root(std::unique_ptr<CxSkinDialog> &dialog)
{
    return dialog.get();
}

// The controls of a layer's tree by name, depth first.
CxSkinCtrl *findCtrl(CLayerWnd *layer, const QString &name)
{
    // The starting layer itself is never a result, only what lies below it. A child is compared
    // before its own children, so of two equal names the outer or earlier one wins.
    for (int i = 0; i < layer->GetChildCount(); ++i) {
        CLayerWnd *child = layer->GetChildAt(i);
        auto *ctrl = dynamic_cast<CxSkinCtrl *>(child);
        if (ctrl && ctrl->GetName() == name)
            return ctrl;
        // Also descends into children that aren't CxSkinCtrl, so a named control below such a
        // layer is still found.
        if (CxSkinCtrl *found = findCtrl(child, name))
            return found;
    }
    return nullptr;
}

// Gives each test its own skin folder, journal and controller. The handlers' journal pointer is
// static, so it is set before the controller exists and cleared only after the controller is
// released; otherwise it would point into a destroyed fixture.
class CmlControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingHandler::journal = &m_journal;
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        ASSERT_TRUE(static_cast<CCmlController *>(m_controller)->HasParser());
    }
    void TearDown() override
    {
        m_controller->Release();
        RecordingHandler::journal = nullptr;
    }
    // Each call rewrites the same window.cml, so the file holds the markup of the latest load.
    // Without a rectangle the root element configures the dialog; with one the file is built as a
    // child and the answer is 0 even on success.
    int load(std::unique_ptr<CxSkinDialog> &dialog, const QByteArray &markup,
        const SkinRect *rect = nullptr)
    {
        return m_controller->LoadWindow(
            m_skin.write(QStringLiteral("window.cml"), markup), dialog.get(), rect);
    }

    SkinFolder m_skin;
    QStringList m_journal;
    ICmlController *m_controller = nullptr;
};

// One case: the attribute is set on a new button, then holds checks the control; name identifies
// the row in a failure message.
struct CommonRow
{
    const char *name;
    const char *attribute;
    const char *value;
    std::function<bool(CxSkinCtrl &)> holds;
};

} // namespace

TEST_F(CmlControllerTest, CommonAttributesConvertTheirValues)
{
    // Limits aren't all plain clamps: a scale of 0.05 falls back to 1, not to 0.1, while 25 stops
    // at 10. Skew is kept as a fraction of 45 degrees, so -30 gives -30 / 45, about -0.667, yet
    // -60 gives +1. Transparency is 100 minus the opacity in percent, so the unreadable "half"
    // counts as opacity 0 and gives 100.
    const CommonRow rows[] = {
        { "scale below 0.1 is 1", "ScaleX", "0.05",
            [](CxSkinCtrl &c) { return c.GetScaleX() == 1.0; } },
        { "scale above 10 is 10", "ScaleX", "25",
            [](CxSkinCtrl &c) { return c.GetScaleX() == 10.0; } },
        { "skew beyond -45 is 45", "SkewAngleX", "-60",
            [](CxSkinCtrl &c) { return c.GetSkewX() == 1.0; } },
        { "skew -30", "SkewAngleX", "-30",
            [](CxSkinCtrl &c) { return qAbs(c.GetSkewX() + 30.0 / 45.0) < 1e-9; } },
        { "font size 0 is 1", "FontSize", "0",
            [](CxSkinCtrl &c) { return c.GetFontSize() == 1.0; } },
        { "font size 250 is 100", "FontSize", "250",
            [](CxSkinCtrl &c) { return c.GetFontSize() == 100.0; } },
        { "opacity 0.5", "Opacity", "0.5",
            [](CxSkinCtrl &c) { return c.GetTransparency() == 50; } },
        { "opacity not a number", "Opacity", "half",
            [](CxSkinCtrl &c) { return c.GetTransparency() == 100; } },
        { "cursor names are exact", "Cursor", "hand",
            [](CxSkinCtrl &c) { return c.GetCursor() == CxSkinCtrl::ArrowCursor(); } },
        { "cursor Hand", "Cursor", "Hand",
            [](CxSkinCtrl &c) { return KxWin::CursorId(c.GetCursor()) == IDC_HAND; } },
        { "origin needs two numbers", "TransformOrigin", "0.2",
            [](CxSkinCtrl &c) { return c.GetOriginX() == 0.5 && c.GetOriginY() == 0.5; } },
        { "origin clamped", "TransformOrigin", "2,-1",
            [](CxSkinCtrl &c) { return c.GetOriginX() == 1.0 && c.GetOriginY() == 0.0; } },
        { "alignment Center unknown", "Text.HorizontalAlignment", "Center",
            [](CxSkinCtrl &c) { return c.GetTextHAlign() == 1; } },
        { "alignment Right", "Text.HorizontalAlignment", "Right",
            [](CxSkinCtrl &c) { return c.GetTextHAlign() == 2; } },
        { "text by key stays translatable", "Text", "ml_ok",
            [](CxSkinCtrl &c) {
                // The key is replaced by its text, yet the control still counts as translatable;
                // the literal text in the next row doesn't.
                return c.GetText() == QLatin1String("OK") && c.IsTranslatable();
            } },
        { "text without key is not translated again", "Text", "Plain",
            [](CxSkinCtrl &c) {
                return c.GetText() == QLatin1String("Plain") && !c.IsTranslatable();
            } },
        { "negative width ignored", "Width", "-5",
            [](CxSkinCtrl &c) { return c.GetDesignWidth() == 0; } },
        { "transparent background", "Background", "Transparent",
            [](CxSkinCtrl &c) { return !c.HasBackground(); } },
    };
    // A new button for each row, because rows such as the negative width or the single origin
    // number check that a default is left alone.
    for (const CommonRow &row : rows) {
        ICmlObject *object = CreateCmlElement(QStringLiteral("Button"));
        ASSERT_TRUE(object) << row.name;
        auto *ctrl = dynamic_cast<CxSkinCtrl *>(object->GetSkinObject());
        ASSERT_TRUE(ctrl) << row.name;
        // The answer 1 means the attribute was taken, not that its value was usable: the row with
        // Width "-5" expects 1 too.
        EXPECT_EQ(object->SetAttribute(QLatin1String(row.attribute), QLatin1String(row.value)), 1)
            << row.name;
        EXPECT_TRUE(row.holds(*ctrl)) << row.name;
        object->Release();
    }
    ICmlObject *object = CreateCmlElement(QStringLiteral("Button"));
    // An empty text answers 0 although the attribute is known, the same as an unknown name does.
    EXPECT_EQ(object->SetAttribute(QStringLiteral("Text"), QString()), 0);
    EXPECT_EQ(object->SetAttribute(QStringLiteral("NoSuchName"), QStringLiteral("1")), 0);
    object->Release();
}

TEST_F(CmlControllerTest, WindowRootConfiguresTheDialog)
{
    struct Row
    {
        const char *opacity;
        int transparency;
    };
    // Opacity is limited to 0 to 1 before it is turned round: 0.25 gives 75, 1.7 counts as 1 and
    // gives 0, -1 counts as 0 and gives 100.
    for (const Row &row : { Row { "0.25", 75 }, Row { "1.7", 0 }, Row { "-1", 100 } }) {
        auto dialog = makeDialog(10, 10);
        ASSERT_TRUE(dialog);
        m_journal.clear();
        // The count is static, so the check below is for one handler more than before the load,
        // not for a total.
        const int before = RecordingHandler::alive;
        EXPECT_EQ(load(dialog,
                      "<Window Name=\"MainWindow\" Opacity=\"" + QByteArray(row.opacity)
                          + "\" Width=\"120\" Height=\"80\"/>"),
            1);
        EXPECT_EQ(dialog->GetTransparency(), row.transparency) << row.opacity;
        EXPECT_EQ(RecordingHandler::alive, before + 1);
        ASSERT_TRUE(dialog->GetHandler());
        EXPECT_EQ(dialog->GetName(), QStringLiteral("MainWindow"));
        EXPECT_EQ(dialog->GetSkinWidth(), 120);
        // The handler is attached, then told once the markup is complete.
        EXPECT_EQ(m_journal, (QStringList { QStringLiteral("root"), QStringLiteral("updateui") }));
    }

    // From here the window object is driven directly, without a controller or a file.
    auto dialog = makeDialog(10, 10);
    CCmlWindow *window = CreateCmlWindow(dialog.get());
    // Mode 2 is set beforehand, so the check pins that Stretch="Fill" is accepted and the mode is
    // 2 afterwards.
    dialog->SetStretchMode(2);
    EXPECT_EQ(window->SetAttribute(QStringLiteral("Stretch"), QStringLiteral("Fill")), 1);
    EXPECT_EQ(dialog->GetStretchMode(), 2);
    // A button takes Left, as a later test shows; the window object answers 0 to it.
    EXPECT_EQ(window->SetAttribute(QStringLiteral("Left"), QStringLiteral("40")), 0);
    EXPECT_EQ(window->SetAttribute(QStringLiteral("Topmost"), QStringLiteral("True")), 1);
    EXPECT_TRUE(dialog->GetExStyle() & WS_EX_TOPMOST);
    // Only the exact spelling "True" switches the style on. Lower-case "true" is accepted with 1
    // but reads as false, and so clears the bit set just before.
    EXPECT_EQ(window->SetAttribute(QStringLiteral("Topmost"), QStringLiteral("true")), 1);
    EXPECT_FALSE(dialog->GetExStyle() & WS_EX_TOPMOST);
    // A name without a registered handler is still stored on the dialog and still answers 1; only
    // the handler stays null.
    EXPECT_EQ(window->SetAttribute(QStringLiteral("Name"), QStringLiteral("NoSuchHandler")), 1);
    EXPECT_EQ(dialog->GetHandler(), nullptr);
    EXPECT_EQ(dialog->GetName(), QStringLiteral("NoSuchHandler"));
    window->Release();
}

TEST_F(CmlControllerTest, IdentifiersRestartAt30001After60001)
{
    // The counter is static and goes on from test to test, so it is set before each expectation.
    // The next identifier is the counter plus one, 10000 giving 10001, and after 60001 it goes
    // back to 30001 rather than to the start.
    CCmlObject::SetControlIdCounter(10000);
    EXPECT_EQ(CCmlObject::NextControlId(), 10001);
    CCmlObject::SetControlIdCounter(60000);
    EXPECT_EQ(CCmlObject::NextControlId(), 60001);
    EXPECT_EQ(CCmlObject::NextControlId(), 30001);
    EXPECT_EQ(CCmlObject::NextControlId(), 30002);
    // The controller numbers the controls it makes.
    CCmlObject::SetControlIdCounter(10000);
    auto dialog = makeDialog(100, 100);
    EXPECT_EQ(load(dialog, "<Window><Button Name=\"a\" Width=\"5\" Height=\"5\"/></Window>"), 1);
    auto *a = dynamic_cast<CxSkinButton2 *>(findCtrl(root(dialog), QStringLiteral("a")));
    ASSERT_TRUE(a);
    // The first number after 10000 goes to the button, so the window element above it used none.
    EXPECT_EQ(a->GetCtrlId(), 10001);
}

TEST_F(CmlControllerTest, LoadsAnswerAndLeaveTheControls)
{
    auto dialog = makeDialog(200, 100);
    // The markup tree is gone after the load; its controls stay in the layer tree.
    EXPECT_EQ(load(dialog,
                  "<Window Name=\"MainWindow\"><Canvas Name=\"c\" Width=\"100\" Height=\"50\">"
                  "<Button Name=\"b\" Left=\"5\" Top=\"6\" Width=\"20\" Height=\"10\"/>"
                  "</Canvas></Window>"),
        1);
    CxSkinCtrl *canvas = findCtrl(root(dialog), QStringLiteral("c"));
    CxSkinCtrl *button = findCtrl(root(dialog), QStringLiteral("b"));
    ASSERT_TRUE(canvas && button);
    EXPECT_EQ(button->GetParentLayer(), canvas);
    // The edges come from position plus size: 5 + 20 = 25 and 6 + 10 = 16.
    EXPECT_EQ(button->GetRect(), (SkinRect { 5, 6, 25, 16 }));

    // With a rectangle the file is built as a new child, and the call says 0.
    auto other = makeDialog(200, 100);
    const SkinRect place { 10, 20, 60, 70 };
    // Here 0 isn't a failure, so the test looks for the controls themselves.
    EXPECT_EQ(load(other,
                  "<Canvas Name=\"placed\"><Button Name=\"x\" Width=\"3\" Height=\"3\"/></Canvas>",
                  &place),
        0);
    CxSkinCtrl *placed = findCtrl(root(other), QStringLiteral("placed"));
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->GetRect(), place);
    // The search starts at the placed canvas, which shows that the button was built inside it and
    // not beside it.
    EXPECT_TRUE(findCtrl(placed, QStringLiteral("x")));

    // A file that cannot be read attaches nothing.
    auto third = makeDialog(200, 100);
    EXPECT_EQ(
        m_controller->LoadWindow(m_skin.path(QStringLiteral("missing.cml")), third.get(), nullptr),
        0);
    // The answer 0 alone wouldn't tell a missing file from a load into a rectangle; the empty
    // child list does.
    EXPECT_EQ(third->GetChildCount(), 0);
    // This file exists from the loads above, so the 0 comes from the null dialog.
    EXPECT_EQ(
        m_controller->LoadWindow(m_skin.path(QStringLiteral("window.cml")), nullptr, nullptr), 0);
}

TEST_F(CmlControllerTest, FramesBuildBelowAWindowObject)
{
    auto dialog = makeDialog(200, 100);
    CCmlWindow *window = CreateCmlWindow(dialog.get());
    const SkinRect place { 0, 0, 50, 40 };
    // The page's root becomes a control directly below the dialog that the window object wraps,
    // and LoadFrame hands back that control.
    IxSkinObject *page = m_controller->LoadFrame(
        m_skin.write(QStringLiteral("page.cml"), "<Canvas Name=\"page\"/>"), window, &place);
    auto *panel = dynamic_cast<CxSkinPanel *>(page);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetParentLayer(), dialog.get());
    // The page's markup objects don't stay attached to the window object, though the panel stays
    // in the layer tree.
    EXPECT_TRUE(static_cast<CCmlObject *>(window)->GetChildren().empty());
    // The file was written a few lines up, so null is due to the absent parent object.
    EXPECT_EQ(
        m_controller->LoadFrame(m_skin.path(QStringLiteral("page.cml")), nullptr, &place), nullptr);
    window->Release();
}

TEST_F(CmlControllerTest, UnknownElementsAreSkippedWithTheirSubtrees)
{
    auto dialog = makeDialog(200, 100);
    // Element names are case-sensitive, so "button" is unknown, and a Window inside a Window is
    // refused as well. What lies inside either must vanish with it rather than move up to the
    // outer window, while the sibling that follows is still built.
    EXPECT_EQ(load(dialog,
                  "<Window><button Name=\"lower\"><Button Name=\"inLower\"/></button>"
                  "<Window Name=\"inner\"><Button Name=\"inWindow\"/></Window>"
                  "<Button Name=\"kept\" Width=\"4\" Height=\"4\"/></Window>"),
        1);
    // Just "kept": a child lifted out of a skipped element would raise this count.
    EXPECT_EQ(dialog->GetChildCount(), 1);
    EXPECT_TRUE(findCtrl(root(dialog), QStringLiteral("kept")));
    EXPECT_FALSE(findCtrl(root(dialog), QStringLiteral("inLower")));
    EXPECT_FALSE(findCtrl(root(dialog), QStringLiteral("inWindow")));
    EXPECT_EQ(CreateCmlElement(QString()), nullptr);
}

TEST_F(CmlControllerTest, AnImageThatDoesNotLoadIsSkipped)
{
    // Only over.png is written; none.png, which the markup names twice, is absent from the folder.
    m_skin.picture(QStringLiteral("over.png"), 8, 8, 0xFF00FF00);
    auto dialog = makeDialog(200, 100);
    EXPECT_EQ(
        load(dialog,
            "<Window><Canvas Name=\"c\" Width=\"50\" Height=\"50\" Background.Image=\"none.png\">"
            "<Button Name=\"b\" Image.Normal=\"none.png\" Image.MouseOver=\"over.png\" "
            "Width=\"10\" Height=\"10\"/></Canvas></Window>"),
        1);
    auto *canvas = dynamic_cast<CxSkinPanel *>(findCtrl(root(dialog), QStringLiteral("c")));
    auto *button = dynamic_cast<CxSkinButton2 *>(findCtrl(root(dialog), QStringLiteral("b")));
    ASSERT_TRUE(canvas && button);
    EXPECT_EQ(canvas->GetBackgroundImage(), nullptr);
    EXPECT_EQ(button->GetNormalImageSize(), QSize(0, 0));
    // Later attributes of the same element still apply.
    bool faded = false;
    Draw::Argb colour = 0;
    CDrawImage *content = nullptr;
    // Puts the button into its hover state, so that ChooseBackground looks for the mouse-over
    // picture, the one that did load.
    button->OnMouseMove(0, 1, 1);
    EXPECT_TRUE(button->ChooseBackground(&faded, &colour, &content));
}

TEST_F(CmlControllerTest, NoResourceDictionaryNoLoads)
{
    // Removed before a second controller is made, since the fixture's own was created while the
    // file was still there. The new controller is still an object, but its loads answer 0 even for
    // a plain "<Window/>".
    QFile::remove(m_skin.path(QStringLiteral("DesignDictResource.cml")));
    ICmlController *bare = CreateCmlController();
    ASSERT_TRUE(bare);
    auto dialog = makeDialog(10, 10);
    EXPECT_EQ(
        bare->LoadWindow(m_skin.write(QStringLiteral("w.cml"), "<Window/>"), dialog.get(), nullptr),
        0);
    bare->Release();
}

TEST_F(CmlControllerTest, EmbedAsksTheHandlerForItsFrame)
{
    auto dialog = makeDialog(200, 100);
    m_journal.clear();
    EXPECT_EQ(load(dialog,
                  "<Window Name=\"MainWindow\"><Embed Name=\"page\" Left=\"5\" Top=\"6\" "
                  "Width=\"50\" Height=\"40\" Visibility=\"Hidden\" Opacity=\"0.5\"/></Window>"),
        1);
    // The handler gets edges, not sizes: 5 + 50 = 55 and 6 + 40 = 46. The filter leaves out the
    // journal's other entries, such as "root" and "updateui".
    EXPECT_EQ(m_journal.filter(QStringLiteral("embed")),
        (QStringList { QStringLiteral("embed page 5,6,55,46 0 Dialog") }));
    // Without a handler above it nothing is asked.
    auto bare = makeDialog(200, 100);
    m_journal.clear();
    // The window has no Name and so no handler; the load still answers 1.
    EXPECT_EQ(load(bare, "<Window><Embed Name=\"page\"/></Window>"), 1);
    EXPECT_TRUE(m_journal.filter(QStringLiteral("embed")).isEmpty());
}
