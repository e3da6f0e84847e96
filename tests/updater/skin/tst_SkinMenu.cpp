// The skinned menu: row widths, placement and the pointer at the work area's edges, separators,
// the submenu, hiding with and without a choice, disabled rows, and the markup elements.
#include "CmlTestSkin.h"

#include "platform/window/fakes/FakeSystemValues.h"
#include "platform/window/fakes/ManualWindowTimers.h"
#include "updater/skin/CxSkinMenu.h"
#include "updater/skin/CxSkinMenuItem.h"

namespace {

// What a menu reports, in order.
class MenuJournal : public IxSkinMenuListener
{
public:
    // A popup is reported as 1 and a hide as 0, so a menu named "m" leaves "show m 1" and later
    // "show m 0".
    void OnMenuShow(const QString &name, int shown) override
    {
        events << QStringLiteral("show %1 %2").arg(name).arg(shown);
    }
    void OnMenuItem(const QString &name, int id, const QString &item) override
    {
        // An empty item name leaves a trailing space, so a menu hidden without a choice is logged
        // as "item m 0 " and the expected strings must keep that space.
        events << QStringLiteral("item %1 %2 %3").arg(name).arg(id).arg(item);
    }
    QStringList events;
};

// Installs the fake system values and the manual timers before any menu is made. The previous ones
// are kept and put back in TearDown, because KxWindowLayer holds them for the whole process and
// later tests would otherwise inherit the fakes.
class SkinMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_values = std::make_shared<FakeSystemValues>();
        // The placement rows rely on this area: a menu 56 high is pushed up to 700 - 56 = 644, and
        // one 112 wide is pushed left to 1000 - 112 = 888.
        m_values->work = QRect(0, 0, 1000, 700);
        m_previousValues = KxWindowLayer::setSystemValues(m_values);
        m_timers = std::make_shared<ManualWindowTimers>();
        m_previousTimers = KxWindowLayer::setWindowTimers(m_timers);
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        m_skin.picture(QStringLiteral("sep.png"), 10, 3, 0xFFC0C0C0);
    }
    void TearDown() override
    {
        // The menus go first, so their windows end while the controller that loaded them and the
        // fakes are still in place.
        m_menus.clear();
        m_controller->Release();
        KxWindowLayer::setWindowTimers(m_previousTimers);
        KxWindowLayer::setSystemValues(m_previousValues);
    }
    // A menu window filled from markup: rows of 24 pixels unless said otherwise.
    CxSkinMenu *menu(const QByteArray &attributes, const QByteArray &rows)
    {
        // Until the load succeeds the menu belongs to this local pointer, so both early returns
        // destroy it. The caller gets a bare pointer that stays valid as the vector grows, because
        // the vector holds pointers and not the menus themselves.
        auto made = std::make_unique<CxSkinMenu>();
        if (!made->Create(201, nullptr))
            return nullptr;
        made->SetListener(&m_journal);
        made->SetName(QStringLiteral("m"));
        const QByteArray file = "<SkinMenu " + attributes + ">" + rows + "</SkinMenu>";
        // The file name is numbered by the menus kept so far. A failed load keeps nothing, so the
        // next call writes the same name again.
        if (m_controller->LoadWindow(
                m_skin.write(QStringLiteral("menu%1.cml").arg(m_menus.size()), file), made.get(),
                nullptr)
            != 1)
            return nullptr;
        m_menus.push_back(std::move(made));
        return m_menus.back().get();
    }
    // The texts go into the markup as they are, without escaping, so they must not hold quotes,
    // ampersands or angle brackets. Extra attributes come last, with the font height fixed for the
    // normal and the hovered state.
    static QByteArray row(const char *name, const char *content, const QByteArray &more = {})
    {
        return QByteArray("<SkinMenuItem Name=\"") + name + "\" Content=\"" + content
            + "\" Normal.Text.FontHeight=\"9\" Over.Text.FontHeight=\"9\" " + more + "/>";
    }
    static QRect placed(CxSkinMenu *menu)
    {
        QRect rect;
        menu->GetWindowRect(&rect);
        return rect;
    }
    // A move, press and release at a client point, as the window delivers them.
    static void clickAt(CxSkinMenu *menu, int x, int y)
    {
        menu->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        menu->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        menu->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    cmltest::SkinFolder m_skin;
    ICmlController *m_controller = nullptr;
    MenuJournal m_journal;
    std::vector<std::unique_ptr<CxSkinMenu>> m_menus;
    std::shared_ptr<FakeSystemValues> m_values;
    std::shared_ptr<ISystemValues> m_previousValues;
    std::shared_ptr<ManualWindowTimers> m_timers;
    std::shared_ptr<IWindowTimers> m_previousTimers;
};

TEST_F(SkinMenuTest, RowWidthsFollowTheCapAndDynamicWidth)
{
    struct Row
    {
        const char *name;
        QByteArray attributes;
        int width;
    };
    const QByteArray rows = row("a", "A rather long entry of the menu") + row("b", "b");
    // The cap of 1000 is far above the text, so this menu shows the width the text takes with the
    // fonts of the machine. The table then builds on the measured value instead of a fixed number.
    CxSkinMenu *natural
        = menu("MaxWidth=\"1000\" DynamicWidth=\"True\" Margin.Item=\"5,4,7,4\"", rows);
    ASSERT_TRUE(natural);
    ASSERT_EQ(natural->TrackPopup(100, 100), 1);
    // The 12 are the left and right item margins, 5 + 7. What remains must equal the measured
    // width of row "a", the longer of the two.
    const int naturalWidth = natural->GetMenuWidth() - 12;
    EXPECT_EQ(naturalWidth, natural->ItemAt(0)->MeasureWidth(nullptr));
    const Row table[] = {
        { "capped", "MaxWidth=\"60\" DynamicWidth=\"True\" Margin.Item=\"5,4,7,4\"", 60 + 12 },
        { "fixed", "MaxWidth=\"400\" DynamicWidth=\"False\" Margin.Item=\"5,4,7,4\"", 400 + 12 },
        { "natural", "MaxWidth=\"400\" DynamicWidth=\"True\" Margin.Item=\"5,4,7,4\"",
            naturalWidth + 12 },
    };
    for (const Row &r : table) {
        SCOPED_TRACE(r.name);
        CxSkinMenu *m = menu(r.attributes, rows);
        ASSERT_TRUE(m);
        ASSERT_EQ(m->TrackPopup(100, 100), 1);
        EXPECT_EQ(m->GetMenuWidth(), r.width);
        // Two rows of 24 give 48, and the top and bottom margins add 4 + 4. The height is the same
        // whatever rule sets the width.
        EXPECT_EQ(m->GetMenuHeight(), 48 + 8);
        EXPECT_EQ(placed(m).width(), r.width);
    }
}

TEST_F(SkinMenuTest, TheMenuStaysInTheWorkAreaAndItsPointerStillPoints)
{
    struct Row
    {
        const char *name;
        QByteArray align;
        QPoint anchor;
        QPoint topLeft;
        QPoint tip;
    };
    // Two rows of 24 plus 4 + 4: 56 high; MaxWidth 100, not dynamic: 100 wide.
    const Row table[] = {
        { "right", "", QPoint(200, 300), QPoint(200, 300), QPoint(0, 12 + 6) },
        { "right at the bottom", "", QPoint(200, 660), QPoint(200, 644), QPoint(0, 28 + 6) },
        { "above", "TrackingAlign=\"TOP\"", QPoint(200, 300), QPoint(200, 244),
            QPoint(12 + 6, 55) },
        { "above at the right edge", "TrackingAlign=\"TOP\"", QPoint(950, 300), QPoint(888, 244),
            QPoint(12 + 62 + 6, 55) },
    };
    for (const Row &r : table) {
        SCOPED_TRACE(r.name);
        CxSkinMenu *m = menu("MaxWidth=\"100\" DynamicWidth=\"False\" Margin.Item=\"6,4,6,4\" "
                             "Margin.Background=\"6,0,0,6\" "
                + r.align,
            row("a", "a") + row("b", "b"));
        ASSERT_TRUE(m);
        ASSERT_EQ(m->TrackPopup(r.anchor.x(), r.anchor.y()), 1);
        EXPECT_EQ(placed(m).topLeft(), r.topLeft);
        // The outline has eight points. The tip is point 5 when the menu stands to the right of
        // its anchor (alignment 0) and point 4 when it stands above, where y = 55 is the last
        // pixel row of a menu 56 high.
        ASSERT_EQ(m->GetOutline().size(), 8u);
        EXPECT_EQ(m->GetOutline()[m->GetTrackingAlign() == 0 ? 5 : 4], r.tip);
        // The pointer's tip lands on the anchor's line.
        const QPoint tip = placed(m).topLeft() + r.tip;
        if (m->GetTrackingAlign() == 0)
            EXPECT_EQ(tip.y(), r.anchor.y() + 12 + 6);
        else
            EXPECT_EQ(tip.x(), r.anchor.x() + 12 + 6);
        m->Hide();
    }
}

TEST_F(SkinMenuTest, ASeparatorWithoutAPictureTakesNoRoomAndFlagsTakeOneValue)
{
    CxSkinMenu *m = menu("MaxWidth=\"100\"",
        row("a", "a") + "<SkinMenuItem Name=\"s1\" Flags=\"Separator\"/>"
            + "<SkinMenuItem Name=\"s2\" Flags=\"Separator\" Image.Separator=\"sep.png\"/>"
            + row("c", "c", "Flags=\"Checked|Disabled\""));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetItemCount(), 4);
    // "s1" has no picture and so no height, while "s2" takes the 3 pixels of sep.png. Both still
    // count as items, so indexes into the menu must include separators.
    EXPECT_EQ(m->ItemAt(1)->GetHeight(), 0);
    EXPECT_EQ(m->ItemAt(2)->GetHeight(), 3);
    EXPECT_EQ(m->ItemAt(1)->GetId(), 0);
    // Two names joined by a bar do not add up to two bits: a single bit is read back.
    EXPECT_EQ(m->ItemAt(3)->GetFlags(), 8u);
    ASSERT_EQ(m->TrackPopup(10, 10), 1);
    EXPECT_EQ(m->GetMenuHeight(), 24 + 0 + 3 + 24);
    // Enabling a row by its name also ends its being a separator, so the call does more than lift
    // a disabled state.
    m->EnableItem(QStringLiteral("s1"), true);
    EXPECT_FALSE(m->ItemAt(1)->IsSeparator());
    // A picture that does not load fails the whole load.
    EXPECT_EQ(menu("", "<SkinMenuItem Name=\"x\" Image.Check=\"missing.png\"/>"), nullptr);
}

TEST_F(SkinMenuTest, ChoosingHidingAndDisabledRows)
{
    CxSkinMenu *m = menu("MaxWidth=\"100\" DynamicWidth=\"False\"",
        row("one", "One") + row("two", "Two", "Flags=\"Disabled\"") + row("three", "Three"));
    ASSERT_TRUE(m);
    // A fixed id lets the expected journal be written out in full.
    m->ItemAt(2)->SetId(7);
    ASSERT_EQ(m->TrackPopup(50, 50), 1);
    EXPECT_TRUE(m->IsWindowVisible());
    EXPECT_EQ(m_journal.events, QStringList { QStringLiteral("show m 1") });
    // A disabled row chooses nothing and the menu stays.
    clickAt(m, 20, 24 + 12);
    EXPECT_TRUE(m->IsWindowVisible());
    EXPECT_EQ(m->GetHoverIndex(), -1);
    clickAt(m, 20, 48 + 12);
    EXPECT_FALSE(m->IsWindowVisible());
    // The hide is reported before the choice, so a listener that reacts to the item has already
    // been told that the menu is gone.
    EXPECT_EQ(m_journal.events,
        (QStringList { QStringLiteral("show m 1"), QStringLiteral("show m 0"),
            QStringLiteral("item m 7 three") }));
    // Hidden without a choice: id 0 and no name.
    m_journal.events.clear();
    ASSERT_EQ(m->TrackPopup(50, 50), 1);
    // The point lies outside the menu, which is 100 wide and 72 high, so the release closes it
    // with nothing chosen.
    m->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(500, 500));
    EXPECT_FALSE(m->IsWindowVisible());
    EXPECT_EQ(m_journal.events,
        (QStringList {
            QStringLiteral("show m 1"), QStringLiteral("show m 0"), QStringLiteral("item m 0 ") }));
    // An empty menu shows nothing.
    while (m->GetItemCount() > 0)
        m->RemoveItem(0);
    m->RemoveItem(5);
    EXPECT_EQ(m->TrackPopup(50, 50), 0);
    EXPECT_FALSE(m->IsWindowVisible());
}

TEST_F(SkinMenuTest, AHoveredRowOpensItsSubmenuAndTheHoverFades)
{
    CxSkinMenu *m = menu("MaxWidth=\"100\" DynamicWidth=\"False\"",
        row("one", "One", "Effect=\"Glow\"") + row("more", "More"));
    CxSkinMenu *sub
        = menu("MaxWidth=\"80\" DynamicWidth=\"False\" TrackingAlign=\"TOP\"", row("deep", "Deep"));
    ASSERT_TRUE(m && sub);
    // The helper names every menu "m", so the submenu needs a name of its own to be told apart in
    // the journal.
    sub->SetName(QStringLiteral("s"));
    // The menus are linked both ways: the row leads to the submenu it opens, and the submenu to
    // the parent that closes with it. Both belong to m_menus, so neither link may delete its
    // target.
    m->ItemAt(1)->SetSubMenu(sub);
    sub->SetParentMenu(m);
    ASSERT_EQ(m->TrackPopup(100, 100), 1);
    const QRect at = placed(m);
    m->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 24 + 10));
    ASSERT_TRUE(sub->IsWindowVisible());
    EXPECT_EQ(m->GetOpenSubMenu(), sub);
    // The markup asked for "TOP", but opening from a row sets the alignment back to 0, which
    // places the submenu at the row's right.
    EXPECT_EQ(sub->GetTrackingAlign(), 0);
    // To the right of the row, centred on it.
    QRect subAt = placed(sub);
    EXPECT_EQ(subAt.left(), at.left() + 100);
    EXPECT_EQ(subAt.top(), at.top() + 36);
    // Another row hides it; the hover effect runs ten steps.
    m->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 10));
    EXPECT_FALSE(sub->IsWindowVisible());
    EXPECT_EQ(m->GetHoverIndex(), 0);
    // Twelve periods of 50 are two more than the ten steps need, which shows that the counter
    // stops at 10.
    m_timers->Advance(50 * 12);
    EXPECT_EQ(m->GetFadeStep(), 10);
    // A choice in the submenu hides both.
    ASSERT_TRUE(m->IsWindowVisible());
    m->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 24 + 10));
    EXPECT_EQ(m->GetHoverIndex(), 1);
    EXPECT_EQ(m->GetOpenSubMenu(), sub);
    ASSERT_TRUE(sub->IsWindowVisible());
    m_journal.events.clear();
    clickAt(sub, 20, 12);
    EXPECT_FALSE(sub->IsWindowVisible());
    EXPECT_FALSE(m->IsWindowVisible());
    // The submenu hides and reports its choice first. The parent then hides and reports id 0 with
    // no name, since none of its own rows was chosen. A listener on both menus therefore gets two
    // item events for one click.
    EXPECT_EQ(m_journal.events,
        (QStringList { QStringLiteral("show s 0"),
            QStringLiteral("item s %1 deep").arg(sub->ItemAt(0)->GetId()),
            QStringLiteral("show m 0"), QStringLiteral("item m 0 ") }));
}

} // namespace
