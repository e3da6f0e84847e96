// The tab control from markup: overlapped drawing order and labels, selecting the same name
// again, a plain tab that checks without clearing, one radio group across tabs of one name,
// clicks reported to the handler, and an item picture failing the load.
#include "CmlTestSkin.h"

#include "updater/skin/CxSkinTab.h"

using cmltest::RecordingHandler;

namespace {

class SkinTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingHandler::journal = &m_journal;
        m_controller = CreateCmlController();
        ASSERT_TRUE(m_controller);
        m_skin.picture(QStringLiteral("tab.png"), 40, 20, 0xFF808080);
        m_skin.picture(QStringLiteral("tabon.png"), 40, 20, 0xFF2060C0);
    }
    void TearDown() override
    {
        m_dialog.reset();
        m_controller->Release();
        RecordingHandler::journal = nullptr;
    }
    int load(const QByteArray &body)
    {
        m_dialog = makeDialog(400, 300);
        return m_controller->LoadWindow(m_skin.write(QStringLiteral("w.cml"),
                                            "<Window Name=\"MainWindow\">" + body + "</Window>"),
            m_dialog.get(), nullptr);
    }
    static QByteArray tabMarkup(
        const QByteArray &name, const QByteArray &type, int top, const QByteArray &prefix)
    {
        QByteArray items;
        for (int i = 0; i < 4; ++i) {
            const QByteArray n = prefix + char('a' + i);
            items += "<TabItem Name=\"" + n + "\" Text=\"" + n.toUpper() + "\" Left=\""
                + QByteArray::number(30 * i) + "\" Top=\"0\"/>";
        }
        return "<Tab Name=\"" + name + "\" TabType=\"" + type + "\" Left=\"10\" Top=\""
            + QByteArray::number(top)
            + "\" Width=\"300\" Height=\"30\" Item.Image.Uncheck.Normal=\"tab.png\" "
              "Item.Image.Check.Normal=\"tabon.png\">"
            + items + "</Tab>";
    }
    CxSkinTab *tabAt(int index) const
    {
        return dynamic_cast<CxSkinTab *>(m_dialog->GetChildAt(index));
    }
    static QString order(CxSkinTab *tab)
    {
        QStringList names;
        for (int i = 0; i < tab->GetItemCount(); ++i) {
            CxSkinTabItem *item = tab->GetItem(i);
            names << item->GetName()
                    + (item->GetText().isEmpty() ? QString() : "=" + item->GetText());
        }
        return names.join(QLatin1Char(' '));
    }

    cmltest::SkinFolder m_skin;
    QStringList m_journal;
    ICmlController *m_controller = nullptr;
    std::unique_ptr<CxSkinDialog> m_dialog;
};

} // namespace

TEST_F(SkinTabTest, OverlappedItemsStackTowardsTheSelection)
{
    ASSERT_EQ(load(tabMarkup("t", "overlapped", 10, "")), 1);
    CxSkinTab *tab = tabAt(0);
    ASSERT_TRUE(tab);
    ASSERT_EQ(tab->GetItemCount(), 4);
    EXPECT_TRUE(tab->IsOverlapped());
    EXPECT_EQ(order(tab), QStringLiteral("a b c d"));
    EXPECT_EQ(tab->GetItem(1)->GetRect(), (SkinRect { 30, 0, 70, 20 }));
    EXPECT_EQ(tab->SelectItem(QStringLiteral("c")), 2);
    EXPECT_EQ(order(tab), QStringLiteral("a b d c=C"));
    EXPECT_EQ(tab->SelectItem(QStringLiteral("a")), 0);
    EXPECT_EQ(order(tab), QStringLiteral("d c b a=A"));
    EXPECT_EQ(tab->SelectItem(QStringLiteral("a")), -1);
    // The index is the item's place in the current order.
    EXPECT_EQ(tab->SelectItem(QStringLiteral("d")), 0);
    EXPECT_EQ(order(tab), QStringLiteral("a b c d=D"));
    // A name no item has: nothing moves, the name is still kept.
    EXPECT_EQ(tab->SelectItem(QStringLiteral("x")), -1);
    EXPECT_EQ(order(tab), QStringLiteral("a b c d=D"));
    EXPECT_EQ(tab->GetSelectedItem(), QStringLiteral("x"));
    // The selection is drawn on top: its picture covers its neighbour's where they overlap.
    EXPECT_EQ(cmltest::paintedAt(tab, 95, 5), 0xFF2060C0u);
}

TEST_F(SkinTabTest, APlainTabChecksWithoutClearingAndClicksGoToTheHandler)
{
    ASSERT_EQ(load(tabMarkup("t", "plain", 10, "") + tabMarkup("t", "plain", 50, "o")), 1);
    CxSkinTab *tab = tabAt(0);
    CxSkinTab *other = tabAt(1);
    ASSERT_TRUE(tab && other);
    EXPECT_FALSE(tab->IsOverlapped());
    EXPECT_EQ(order(tab), QStringLiteral("a=A b=B c=C d=D"));
    EXPECT_EQ(tab->SelectItem(QStringLiteral("a")), 0);
    EXPECT_EQ(tab->SelectItem(QStringLiteral("b")), 1);
    EXPECT_TRUE(tab->GetItem(0)->GetCheck());
    EXPECT_TRUE(tab->GetItem(1)->GetCheck());
    EXPECT_EQ(tab->SelectItem(QStringLiteral("b")), -1);
    // A click selects within the group of the tab's name, which spans both tabs of that name.
    CxSkinTabItem *item = other->GetItem(2);
    item->OnLButtonDown(MK_LBUTTON, 5, 5);
    item->OnLButtonUp(0, 5, 5);
    EXPECT_TRUE(item->GetCheck());
    EXPECT_FALSE(tab->GetItem(0)->GetCheck());
    EXPECT_FALSE(tab->GetItem(1)->GetCheck());
    EXPECT_EQ(
        m_journal.filter(QStringLiteral("tab ")), (QStringList { QStringLiteral("tab t oc") }));
    // The tab itself does not select on a click.
    EXPECT_EQ(other->GetSelectedItem(), QString());
}

TEST_F(SkinTabTest, PicturesThatDoNotLoad)
{
    // The tab's own background is skipped; an item's picture fails the whole load.
    EXPECT_EQ(
        load("<Tab Name=\"t\" Width=\"100\" Height=\"20\" Image.Background=\"none.png\"/>"), 1);
    EXPECT_EQ(load("<Tab Name=\"t\" Width=\"100\" Height=\"20\" "
                   "Item.Image.Check.Normal=\"none.png\"><TabItem Name=\"a\"/></Tab>"),
        0);
}
