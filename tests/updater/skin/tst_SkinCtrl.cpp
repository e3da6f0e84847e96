// The control base: the font size's bounds, what counts as transformed, the box a rotation gives,
// the clip wedge, a frozen control, the cursor when a control is disabled under the mouse, the
// language refresh and the default family chosen once per process.
#include "SkinTestControls.h"
#include "TestHandler.h"

#include "platform/draw/CDrawPath.h"
#include "platform/window/WindowCursors.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinToolTip.h"
#include "updater/skin/SkinHooks.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <map>

#include <gtest/gtest.h>

namespace {

constexpr Draw::Argb kRed = 0xFFC02020;
constexpr Draw::Argb kBlue = 0xFF2040C0;

// Two languages of one key table, switched by the test.
QString g_language = QStringLiteral("en-US");

// Serves both directions of the language hook. By key it gives the key's text in g_language; by
// text it gives the key whose text in g_language is the one passed. An unknown key or text gives a
// null string. The inner at() throws for a language other than en-US and zh-CN, so tests that
// install this hook keep to those two.
QString lookup(const QString &text, bool byKey)
{
    static const std::map<QString, std::map<QString, QString>> table = {
        { QStringLiteral("ml_ok"),
            { { QStringLiteral("en-US"), QStringLiteral("OK") },
                { QStringLiteral("zh-CN"), QStringLiteral("确定") } } },
        { QStringLiteral("ml_tip"),
            { { QStringLiteral("en-US"), QStringLiteral("Start the update") },
                { QStringLiteral("zh-CN"), QStringLiteral("开始更新") } } },
    };
    if (byKey) {
        const auto key = table.find(text);
        return key == table.end() ? QString() : key->second.at(g_language);
    }
    // The search compares with the current language's texts and no others. While g_language is
    // zh-CN, "确定" leads back to ml_ok but "OK" finds nothing, so a text has to be turned back into
    // its key before the language is switched.
    for (const auto &key : table) {
        if (key.second.at(g_language) == text)
            return key.first;
    }
    return QString();
}

QString language()
{
    return g_language;
}

class SkinCtrlLanguage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_language = QStringLiteral("en-US");
        SkinHooks hooks;
        hooks.lookupLanguageString = lookup;
        hooks.currentLanguage = language;
        SkinHooks::Install(hooks);
    }
    // Hooks stay installed beyond the test, so default-constructed ones replace the fixture's;
    // otherwise later tests would go on using this table.
    void TearDown() override { SkinHooks::Install(SkinHooks()); }
};

} // namespace

TEST(SkinCtrl, TheFontSizeLiesBetweenZeroAndTwoHundred)
{
    struct Row
    {
        double size;
        const char *thrown; // null: accepted
    };
    // Both bounds are accepted. 200.5 is refused although its message says 200: the message shows
    // the size without its fraction, while the comparison uses the full value.
    const Row rows[] = {
        { 0, nullptr },
        { 200, nullptr },
        { 200.5, "CxSkinCtrl::SetFontSize: font size is invalid (nFontSize=200)!" },
        { -1, "CxSkinCtrl::SetFontSize: font size is invalid (nFontSize=-1)!" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.size);
        TestCtrl ctrl;
        ctrl.SetFontSize(30);
        if (!row.thrown) {
            EXPECT_NO_THROW(ctrl.SetFontSize(row.size));
            EXPECT_EQ(ctrl.GetFontSize(), row.size);
            continue;
        }
        try {
            ctrl.SetFontSize(row.size);
            ADD_FAILURE() << "no exception";
        } catch (const CxSkinControlsException &e) {
            EXPECT_EQ(e.GetMessage(), QString::fromUtf8(row.thrown));
            // The text comes out whole only into a buffer longer than it.
            const int length = e.GetMessage().size();
            // The 0xFFFF filling shows whether anything was written, and the extra element is for
            // the terminating zero. For a text of n characters a stated size of n gives 0 and
            // leaves the first element at 0xFFFF; n + 1 gives 1 and the whole text. A null buffer
            // gives 0 even with a size of 1000.
            std::vector<ushort> buffer(length + 1, 0xFFFF);
            EXPECT_EQ(e.GetErrorMessage(buffer.data(), length), 0);
            EXPECT_EQ(buffer[0], 0xFFFF);
            EXPECT_EQ(e.GetErrorMessage(buffer.data(), length + 1), 1);
            EXPECT_EQ(QString::fromUtf16(buffer.data()), e.GetMessage());
            EXPECT_EQ(e.GetErrorMessage(nullptr, 1000), 0);
        }
        EXPECT_EQ(ctrl.GetFontSize(), 30);
    }
}

TEST(SkinCtrl, ATransformCountsBeyondAThousandth)
{
    struct Row
    {
        const char *name;
        double scaleX, scaleY, skewX, rotate;
        bool transformed;
    };
    // The rows lie on both sides of 0.001: a scale counts by its distance from 1, a skew by its
    // distance from 0, and the sign doesn't matter. So 1.0005 (off by 0.0005) is plain, while
    // 0.998 and a skew of -0.002 (both off by 0.002) are transforms.
    const Row rows[] = {
        { "plain", 1.0, 1.0, 0, 0, false },
        { "scale 1.0005", 1.0005, 1.0, 0, 0, false },
        { "scale 1.002", 1.002, 1.0, 0, 0, true },
        { "scale y 0.998", 1.0, 0.998, 0, 0, true },
        { "skew -0.002", 1.0, 1.0, -0.002, 0, true },
        { "skew 0.0009", 1.0, 1.0, 0.0009, 0, false },
        { "rotated 1", 1.0, 1.0, 0, 1, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TestCtrl ctrl;
        ctrl.SetScaleX(row.scaleX);
        ctrl.SetScaleY(row.scaleY);
        ctrl.SetSkew(row.skewX, 0);
        if (row.rotate > 0)
            ctrl.SetRotateAngle(row.rotate, false);
        EXPECT_EQ(ctrl.IsTransformed(), row.transformed);
    }
}

TEST(SkinCtrl, ARotationByNinetyTurnsTheBoxAboutItsCentre)
{
    auto dialog = makeDialog(200, 200);
    ASSERT_TRUE(dialog);
    TestCtrl *ctrl = addCtrl(dialog.get(), SkinRect { 0, 0, 100, 20 }, kRed);
    ctrl->SetWidth(100);
    ctrl->SetHeight(20);
    ctrl->SetRotateAngle(90, false);
    // The box is 100 by 20 about the centre (50, 10). Turned by 90 degrees it is 20 wide and 100
    // high about the same point: 50 - 10 to 50 + 10 across and 10 - 50 to 10 + 50 down. The top at
    // -40 is not cut off at the dialog's edge.
    EXPECT_EQ(ctrl->GetRect(), (SkinRect { 40, -40, 60, 60 }));
    // The design rectangle still names what the markup gave.
    EXPECT_EQ(ctrl->GetDesignRect(), (SkinRect { 0, 0, 20, 100 }));
    // A small scale is no change at all.
    const SkinRect before = ctrl->GetRect();
    ctrl->SetScale(1.0005, 1.0, false);
    EXPECT_EQ(ctrl->GetRect(), before);
}

TEST(SkinCtrl, ClipAnglesFromOneEightyOnClipNothing)
{
    struct Row
    {
        int angle;
        bool clipped;
    };
    const Row rows[] = { { 360, false }, { 180, false }, { 179, true }, { 90, true } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.angle);
        TestCtrl ctrl;
        ctrl.MoveWindow(SkinRect { 0, 0, 100, 20 }, false);
        ctrl.SetClipAngle(row.angle, false);
        EXPECT_EQ(ctrl.GetClipPath() != nullptr, row.clipped);
        EXPECT_EQ(ctrl.GetClipAngle(), row.angle);
    }
    // 90 degrees on a flat control: the triangle from (30, 0) and (70, 0) down to the middle of
    // the bottom edge.
    TestCtrl wedge;
    wedge.MoveWindow(SkinRect { 0, 0, 100, 20 }, false);
    wedge.SetClipAngle(90, false);
    ASSERT_TRUE(wedge.GetClipPath());
    // The wedge's apex is (50, 20) and each side leans 45 degrees, so at height y it reaches 20 -
    // y to either side of x = 50. At y = 10 that is 40 to 60, which holds (50, 10); at y = 5 it is
    // 35 to 65, which leaves out 10 and 90.
    EXPECT_TRUE(wedge.GetClipPath()->IsVisible(QPointF(50, 10)));
    EXPECT_FALSE(wedge.GetClipPath()->IsVisible(QPointF(10, 5)));
    EXPECT_FALSE(wedge.GetClipPath()->IsVisible(QPointF(90, 5)));
    // A negative angle is kept and leaves the path as it was.
    wedge.SetClipAngle(-5, false);
    EXPECT_TRUE(wedge.GetClipPath());
    // The wedge from the 90 degrees is still there at this point, so this shows that an angle of
    // 180 or more removes an existing path and doesn't merely skip building one.
    wedge.SetClipAngle(360, false);
    EXPECT_FALSE(wedge.GetClipPath());
}

TEST(SkinCtrl, AFrozenControlIsNeverHit)
{
    auto dialog = makeDialog(200, 120);
    ASSERT_TRUE(dialog);
    // Both controls cover the same rectangle, so the point (30, 30) lies in each; the one added
    // second is in front and would get the press if it were not frozen.
    TestCtrl *below = addCtrl(dialog.get(), SkinRect { 10, 10, 90, 90 }, kRed);
    TestCtrl *frozen = addCtrl(dialog.get(), SkinRect { 10, 10, 90, 90 }, kBlue);
    frozen->SetFreeze(true);
    CLayerWnd *root = dialog.get();
    root->OnLButtonDown(MK_LBUTTON, 30, 30);
    EXPECT_EQ(frozen->count(QStringLiteral("down")), 0);
    EXPECT_EQ(below->count(QStringLiteral("down")), 1);
    EXPECT_EQ(root->ChildFromPoint(QPoint(30, 30)), below);
    // The press gave the control below the focus and the capture.
    EXPECT_EQ(dialog->GetFocusCtrl(), below);
    EXPECT_EQ(dialog->GetCaptureLayer(), below);
}

TEST(SkinCtrl, DisablingTheControlUnderTheMouseRestoresTheArrow)
{
    auto dialog = makeDialog(200, 120);
    ASSERT_TRUE(dialog);
    TestCtrl *button = addCtrl(dialog.get(), SkinRect { 10, 10, 90, 90 }, kRed);
    button->hoverCursor = true;
    button->SetCursor(IDC_HAND, true);
    const HCURSOR arrow = KxWin::LoadCursor(true, IDC_ARROW);
    // The move comes first because it puts the button under the mouse and its hand into the class
    // cursor; without it, disabling the button would have nothing to restore.
    dialog->WindowProc(WM_MOUSEMOVE, 0, MAKELPARAM(30, 30));
    EXPECT_EQ(KxWin::CursorId(dialog->GetClassCursor()), UINT(IDC_HAND));
    EXPECT_TRUE(button->IsHoverCursorShown());
    // No mouse message is sent between this call and the checks, so SetEnabled itself has to put
    // the arrow back and clear the shown state.
    button->SetEnabled(false, true);
    EXPECT_EQ(dialog->GetClassCursor(), arrow);
    EXPECT_FALSE(button->IsHoverCursorShown());
    // A control that shows its cursor only while enabled leaves the arrow on further moves.
    dialog->WindowProc(WM_MOUSEMOVE, 0, MAKELPARAM(31, 30));
    EXPECT_EQ(dialog->GetClassCursor(), arrow);
    // Enabled again, the next move shows its cursor.
    button->SetEnabled(true, false);
    dialog->WindowProc(WM_MOUSEMOVE, 0, MAKELPARAM(32, 30));
    EXPECT_EQ(KxWin::CursorId(dialog->GetClassCursor()), UINT(IDC_HAND));
}

TEST_F(SkinCtrlLanguage, ARefreshByTextGivesTheKeyAndByKeyTheLanguagesText)
{
    auto dialog = makeDialog(200, 120);
    ASSERT_TRUE(dialog);
    TestCtrl *panel = addCtrl(dialog.get(), SkinRect { 0, 0, 200, 120 }, kRed);
    panel->container = true;
    TestCtrl *button = addCtrl(panel, SkinRect { 10, 10, 60, 30 }, kBlue);
    TestCtrl *plain = addCtrl(panel, SkinRect { 70, 10, 120, 30 }, kBlue);
    TestCtrl *fixed = addCtrl(panel, SkinRect { 130, 10, 180, 30 }, kBlue);
    // Three kinds of text: the button's is in the table, plain's is not, and fixed has one from
    // the table but is marked as not translatable. Only the button's may change in the steps.
    button->SetText(QStringLiteral("OK"));
    button->SetToolTip(QStringLiteral("Start the update"));
    button->Refresh();
    plain->SetText(QStringLiteral("v1.0.2"));
    fixed->SetText(QStringLiteral("OK"));
    fixed->SetTranslatable(false);
    CxSkinToolTip *tip = dialog->GetToolTip();
    ASSERT_TRUE(tip);
    ASSERT_EQ(tip->HasTool(button, 0), 1);

    struct Step
    {
        const char *name;
        const char *language;
        bool byKey;
        const char *text;
        const char *toolTip;
    };
    // Each step starts from the texts the one before left, so the order matters. The language
    // changes only while the button holds keys: ml_ok becomes 确定 in the second step, and the third
    // has to run still under zh-CN to find the key for 确定 before the fourth returns to en-US.
    const Step steps[] = {
        { "back to the key", "en-US", false, "ml_ok", "ml_tip" },
        { "the new language by key", "zh-CN", true, "确定", "开始更新" },
        { "back to the key again", "zh-CN", false, "ml_ok", "ml_tip" },
        { "the first language by key", "en-US", true, "OK", "Start the update" },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        g_language = QString::fromUtf8(step.language);
        panel->RefreshLanguage(step.byKey);
        EXPECT_EQ(button->GetText(), QString::fromUtf8(step.text));
        EXPECT_EQ(button->GetToolTip(), QString::fromUtf8(step.toolTip));
        // The lookup gives a null string for this text in both directions, and the control must
        // then keep what it has.
        EXPECT_EQ(plain->GetText(), QStringLiteral("v1.0.2"));
        EXPECT_EQ(fixed->GetText(), QStringLiteral("OK"));
        // By key the dialog's tooltip gets the text too: a tip shown now tells the language.
        if (step.byKey) {
            ASSERT_TRUE(tip->ToolFromPoint(QPoint(20, 20)));
            EXPECT_EQ(tip->ToolFromPoint(QPoint(20, 20))->text, QString::fromUtf8(step.toolTip));
        }
    }
    // The tool goes with its control.
    delete button;
    EXPECT_EQ(tip->HasTool(button, 0), 0);
}

TEST(SkinCtrl, TheDefaultFamilyFollowsTheLanguageOncePerProcess)
{
    // In a process of its own per language: the family of a control made under that language,
    // then of one made after a switch to another.
    const QString childLanguage = qEnvironmentVariable("KX_SKIN_TEST_LANGUAGE");
    // The test runs in two roles. Started without the variable, it launches this same program once
    // per row with the variable set; the child takes this branch, prints its two families and
    // returns, so it launches no children itself.
    if (!childLanguage.isEmpty()) {
        g_language = childLanguage;
        SkinHooks hooks;
        hooks.currentLanguage = language;
        SkinHooks::Install(hooks);
        TestCtrl first;
        // zh-CN is switched to en-US, while en-US and ja are switched to zh-CN. In each case a
        // family chosen anew for the second control would differ from the first.
        g_language = g_language.startsWith(QLatin1String("zh")) ? QStringLiteral("en-US")
                                                                : QStringLiteral("zh-CN");
        TestCtrl second;
        printf("family[%s|%s]\n", first.GetFontFamily().toUtf8().constData(),
            second.GetFontFamily().toUtf8().constData());
        SkinHooks::Install(SkinHooks());
        return;
    }
    struct Row
    {
        const char *language;
        const char *family;
    };
    const Row rows[] = { { "zh-CN", "黑体" }, { "en-US", "Arial" }, { "ja", "Arial" } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.language);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KX_SKIN_TEST_LANGUAGE"), QString::fromUtf8(row.language));
        child.setProcessEnvironment(env);
        // The filter limits the child to this one test; the family[...] marker is then looked for
        // anywhere in the output, among what gtest prints. For en-US it has to read
        // family[Arial|Arial].
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral(
                "--gtest_filter=SkinCtrl.TheDefaultFamilyFollowsTheLanguageOncePerProcess") });
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0);
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QString family = QString::fromUtf8(row.family);
        // The second control, made after the language changed, keeps the first choice.
        EXPECT_TRUE(out.contains(QStringLiteral("family[%1|%1]").arg(family))) << out.toStdString();
    }
}

TEST(SkinCtrl, AControlLinksUnderItsParentObjectAndFindsTheNearestHandler)
{
    auto dialog = makeDialog(300, 200);
    ASSERT_TRUE(dialog);
    const int alive = TestHandler::alive;
    auto *dialogHandler = new TestHandler;
    dialog->SetHandler(dialogHandler);

    // Linked under the dialog: its parent layer is the dialog's root; made from the design
    // rectangle with its id.
    auto *panel = new TestCtrl;
    panel->container = true;
    panel->SetParentObject(dialog.get());
    panel->SetLeft(10);
    panel->SetTop(20);
    panel->SetWidth(200);
    panel->SetHeight(150);
    panel->SetId(7);
    ASSERT_EQ(panel->CreateObject(), 1);
    EXPECT_EQ(panel->GetParentLayer(), static_cast<CLayerWnd *>(dialog.get()));
    EXPECT_EQ(panel->GetRect(), (SkinRect { 10, 20, 210, 170 }));
    EXPECT_EQ(panel->GetId(), 7);
    EXPECT_EQ(panel->GetPosition(), QPoint(10, 20));
    EXPECT_EQ(panel->GetTypeName(), QStringLiteral("control"));
    EXPECT_EQ(dialog->GetTypeName(), QStringLiteral("Dialog"));

    // Linked under a control: its parent layer is that control.
    auto *button = new TestCtrl;
    button->SetParentObject(panel);
    button->SetWidth(40);
    button->SetHeight(20);
    ASSERT_EQ(button->CreateObject(), 1);
    EXPECT_EQ(button->GetParentLayer(), panel);
    EXPECT_EQ(button->GetParentSkinObject(), panel);

    struct Step
    {
        const char *name;
        IHandler *panelHandler;
        IHandler *found;
        CLayerWnd *owner;
    };
    auto *panelHandler = new TestHandler;
    // The rows build on each other. In the first the panel has no handler, so the search from the
    // button passes it and ends at the dialog; the second gives the panel its own and the search
    // stops there. Swapped, the dialog's handler would no longer be found from the button.
    const Step steps[] = {
        { "the dialog's", nullptr, dialogHandler, dialog.get() },
        { "the nearer panel's", panelHandler, panelHandler, panel },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.panelHandler)
            panel->SetHandler(step.panelHandler);
        EXPECT_EQ(FindHandler(button), step.found);
        EXPECT_EQ(FindHandlerOwner(button), step.owner);
    }
    // A control with a handler of its own finds that one.
    EXPECT_EQ(FindHandler(panel), panelHandler);
    EXPECT_EQ(FindHandler(nullptr), nullptr);
    auto *loose = new TestCtrl;
    EXPECT_EQ(FindHandler(loose), nullptr);
    delete loose;

    // The handlers are released with their objects.
    dialog.reset();
    EXPECT_EQ(TestHandler::alive, alive);
}
