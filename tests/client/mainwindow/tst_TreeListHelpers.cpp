/*
 * Checks the free functions that work on the tree list: finding and moving rows by jid, setting
 * unread counts and mention tips, listing the visible rows and searching a team's members,
 * together with small helpers for texts, layouts, event filters and tag images. The fixture starts
 * each test with four rows, of which two carry the same jid. Tests that move rows depend on the
 * order left by the step before, so their expectations must be read from top to bottom. The member
 * search reads the shared models, which its test fills first with a team and a card for each
 * member.
 */
#include "ListTestSupport.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "mainwindow/TreeListHelpers.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "teams/CTeamMemberParam.h"
#include "teams/CTeamParam.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QVBoxLayout>

using namespace kxlisttest;

namespace {

class TreeListHelpers : public ListFixture
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // The jid "a" comes twice, at rows 0 and 2, so a search has to show which one it picks.
        for (const char *jid : { "a", "b", "a", "c" })
            addRow(QLatin1String(jid));
    }
    // Appends, since the current row count is the index of the new row. The row must be inserted
    // before its data can be set. A failed ASSERT leaves only this helper, not the test that
    // called it.
    void addRow(const QString &jid, const QModelIndex &parent = QModelIndex())
    {
        CTreeModel *model = m_list.treeModel();
        const int row = model->rowCount(parent);
        ASSERT_TRUE(model->insertRows(row, 1, parent));
        setRowItemData(model, new CountedRow(&m_log, jid), row, parent);
    }
    int rows() const { return m_list.getRootIndexRowCount(); }

    // Declared before the list and so destroyed after it: the log is still there while the list
    // goes away with rows that were given its address.
    DeathLog m_log;
    CKxTreelist m_list;
};

// Counts the events a watched object passes through a filter.
class EventCounter : public QObject
{
public:
    // Returning false lets the event go on to the object. The set keeps an object once however
    // many events it gets, so it tells who is watched, not how often.
    bool eventFilter(QObject *watched, QEvent *) override
    {
        seen.insert(watched);
        return false;
    }
    QSet<QObject *> seen;
};

} // namespace

TEST_F(TreeListHelpers, FindsAndMovesRowsByJid)
{
    CTreeModel *model = m_list.treeModel();
    EXPECT_EQ(findIndexByJid(QStringLiteral("a"), model, rows(), QModelIndex()).row(), 0);
    EXPECT_EQ(findRowByJid(QStringLiteral("c"), model, rows(), QModelIndex()), 3);
    EXPECT_EQ(findRowByJid(QStringLiteral("nobody"), model, rows(), QModelIndex()), -1);
    // The row count passed in limits the search: with 0 nothing is looked at, although "a" sits in
    // row 0.
    EXPECT_FALSE(findIndexByJid(QStringLiteral("a"), model, 0, QModelIndex()).isValid());
    EXPECT_FALSE(findIndexByJid(QStringLiteral("a"), nullptr, rows(), QModelIndex()).isValid());
    // A row without row data is skipped.
    ASSERT_TRUE(model->insertRows(0, 1));
    EXPECT_EQ(findRowByJid(QStringLiteral("a"), model, rows(), QModelIndex()), 1);
    ASSERT_TRUE(model->removeRows(0, 1));

    // The moved row takes the place of the target: "c" goes from row 3 to row 1, where "b" was,
    // and a b a c becomes a c b a.
    EXPECT_TRUE(moveItemByJid(model, QStringLiteral("c"), QModelIndex(), rows(),
        QStringLiteral("b"), QModelIndex(), rows()));
    EXPECT_EQ(rowJids(m_list), QStringList({ "a", "c", "b", "a" }));
    EXPECT_FALSE(moveItemByJid(model, QStringLiteral("nobody"), QModelIndex(), rows(),
        QStringLiteral("b"), QModelIndex(), rows()));
    EXPECT_FALSE(moveItemByJid(nullptr, QStringLiteral("c"), QModelIndex(), rows(),
        QStringLiteral("b"), QModelIndex(), rows()));
    // Works by row number on the order just reached: the last "a" goes from row 3 to row 0, and a
    // c b a becomes a a c b.
    EXPECT_TRUE(moveModelRow(model, 3, QModelIndex(), 0, QModelIndex()));
    EXPECT_EQ(rowJids(m_list), QStringList({ "a", "a", "c", "b" }));
    EXPECT_FALSE(moveModelRow(nullptr, 0, QModelIndex(), 1, QModelIndex()));
}

TEST_F(TreeListHelpers, SetsCountsAndMentionTips)
{
    const QModelIndex index = m_list.treeModel()->index(1, 0);
    auto *row = static_cast<CKxContactsTreeListData *>(CKxTreeListItem::listItemData(index.data()));
    // Each call adds one to the count, from 0 to 1 and then to 2. The tip text appears only with
    // true.
    setItemAtMeTip(index, false);
    EXPECT_EQ(row->getMessageCount(), 1);
    EXPECT_TRUE(row->getExtMessage().isEmpty());
    setItemAtMeTip(index, true);
    EXPECT_EQ(row->getMessageCount(), 2);
    EXPECT_EQ(row->getExtMessage(), QStringLiteral("[Mentioned you]"));
    // Sets the count instead of adding to it, so 2 becomes 3 and not 5. A count above zero leaves
    // the mention tip alone; zero removes it, as nothing unread is left.
    setItemMessageCount(index, 3);
    EXPECT_EQ(row->getMessageCount(), 3);
    EXPECT_EQ(row->getExtMessage(), QStringLiteral("[Mentioned you]"));
    setItemMessageCount(index, 0);
    EXPECT_EQ(row->getMessageCount(), 0);
    EXPECT_TRUE(row->getExtMessage().isEmpty());
    // An invalid index must be accepted without effect, because callers may pass on the result of
    // a search that found nothing.
    setItemMessageCount(QModelIndex(), 5);
}

TEST_F(TreeListHelpers, ListsTheVisibleRows)
{
    EXPECT_TRUE(getVisibleIndexes(nullptr).empty());
    CKxTreelist view;
    for (int i = 0; i < 10; ++i) {
        CTreeModel *model = view.treeModel();
        ASSERT_TRUE(model->insertRows(i, 1));
        auto *data = new CountedRow(&m_log, QStringLiteral("v%1").arg(i));
        // Ten rows of 30 pixels make 300, three times the height of the view, so most rows lie
        // outside it. Rows start at 0, 30, 60 and 90: row 3 shows just its upper 10 pixels and
        // still counts as visible.
        data->setRowHeight(30);
        setRowItemData(model, data, i, QModelIndex());
    }
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return view.isVisible(); }));
    const std::vector<QModelIndex> visible = getVisibleIndexes(&view);
    // Rows of 30 in 100 pixels: four meet the view.
    ASSERT_EQ(visible.size(), 4u);
    EXPECT_EQ(visible.front().row(), 0);
    EXPECT_EQ(visible.back().row(), 3);
    view.scrollTo(view.model()->index(9, 0), QAbstractItemView::PositionAtBottom);
    EXPECT_EQ(getVisibleIndexes(&view).back().row(), 9);
}

TEST_F(TreeListHelpers, SearchesATeamsMembers)
{
    CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    CTeamParam team;
    team.setTeamId("t1");
    groups->addGroup(team);
    // The position ties a name to its account, u0 to u9. The first and fourth names both have the
    // initials ZS, so one key must find two members.
    const char *const names[]
        = { "张三", "李四", "Wang Wu", "赵四", "Ann", "Bob", "Cid", "Dan", "Eve", "Fay" };
    for (int i = 0; i < 10; ++i) {
        CTeamMemberParam member;
        member.setTeamId("t1");
        member.setAccount(QStringLiteral("u%1").arg(i).toStdString());
        // The member record is given only the account; the name is on the card with the same uid.
        // The search can match a name only when both are present.
        groups->addGroupMember(QStringLiteral("t1"), member);
        auto *card = new CIMVCardParam;
        card->setUid(QStringLiteral("u%1").arg(i));
        card->setCn(QString::fromUtf8(names[i]));
        cards->insertVCardInfo(card);
    }
    struct Row
    {
        const char *name;
        const char *key;
        bool allWhenEmpty;
        QStringList accounts;
    };
    // Names and accounts match without regard to case: "wu" finds "Wang Wu" and "U9" finds u9. An
    // empty key finds nobody unless allWhenEmpty is set, and then just the first six of the ten
    // members.
    const Row rows[] = {
        { "initials", "ZS", false, { "u0", "u3" } },
        { "initials in any case", "zs", false, { "u0", "u3" } },
        { "full pinyin", "lisi", false, { "u1" } },
        { "name", "wu", false, { "u2" } },
        { "account", "U9", false, { "u9" } },
        { "nothing", "xyz", false, {} },
        { "empty key finds nothing", "", false, {} },
        { "empty key with all: six", "", true, { "u0", "u1", "u2", "u3", "u4", "u5" } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList accounts, found;
        // Fills two lists in step, accounts and names, so an index in one belongs to the same
        // index in the other. Both start empty for each key.
        searchGroupMembers(accounts, QStringLiteral("t1"), QString::fromUtf8(row.key),
            row.allWhenEmpty, found, true);
        EXPECT_EQ(accounts, row.accounts);
        EXPECT_EQ(found.size(), accounts.size());
        QStringList again, names2;
        EXPECT_EQ(getMatchedGroupMembers(again, QStringLiteral("t1"), QString::fromUtf8(row.key),
                      row.allWhenEmpty, names2, true),
            row.accounts);
    }
    QStringList accounts, found;
    searchGroupMembers(accounts, QStringLiteral("t1"), QStringLiteral("ZS"), false, found, true);
    EXPECT_EQ(found.first(), QString::fromUtf8("张三"));
}

TEST_F(TreeListHelpers, WidgetAndTextUtilities)
{
    struct Segment
    {
        const char *text;
        const char *segment;
    };
    // The text after the last underscore counts: "a_b_c" gives "c" and "_x" gives "x". When
    // nothing follows it, as in "ends_", the whole text comes back instead of an empty one.
    for (const Segment &row : { Segment { "a_b_c", "c" }, Segment { "plain", "plain" },
             Segment { "ends_", "ends_" }, Segment { "", "" }, Segment { "_x", "x" } }) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(lastUnderscoreSegment(QLatin1String(row.text)), QLatin1String(row.segment));
    }

    QWidget holder;
    auto *layout = new QVBoxLayout(&holder);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *line = createSeparatorLine(true, QStringLiteral("#D5D9DE"), &holder);
    QWidget *upright = createSeparatorLine(false, QStringLiteral("#D5D9DE"), &holder);
    layout->addWidget(line);
    layout->addWidget(upright);
    holder.resize(120, 60);
    // The holder is never shown, so Qt has not yet laid out its children; the sizes checked below
    // exist only after this call.
    activateLayoutsRecursively(&holder);
    EXPECT_EQ(line->parentWidget(), &holder);
    EXPECT_EQ(line->height(), 1);
    EXPECT_EQ(line->width(), 120);
    EXPECT_EQ(upright->width(), 1);
    EXPECT_EQ(line->styleSheet(), QStringLiteral("QWidget{background-color:#D5D9DE;}"));

    // Layouts inside layouts of child widgets are laid out too.
    QWidget outer;
    auto *outerLayout = new QHBoxLayout(&outer);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget(&outer);
    outerLayout->addWidget(inner);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    auto *nested = new QHBoxLayout;
    innerLayout->addLayout(nested);
    auto *leaf = new QWidget(inner);
    nested->addWidget(leaf);
    outer.resize(80, 40);
    // Differs from the 80 by 40 that the outer layout will give, so the size of the leaf tells
    // which size the inner layout worked with.
    inner->resize(70, 30);
    activateLayoutsRecursively(&outer);
    EXPECT_EQ(inner->size(), QSize(80, 40));
    // The child's layout ran with the child's size of then, the nested layout inside it too.
    EXPECT_EQ(leaf->size(), QSize(70, 30));

    QFont font;
    font.setPixelSize(12);
    const QString text = QStringLiteral("A rather long name to elide");
    EXPECT_EQ(elideText(text, font, 1000), text);
    // The limit of 60 pixels includes the ellipsis, U+2026, so the width of the whole result is
    // measured below.
    const QString elided = elideText(text, font, 60);
    EXPECT_TRUE(elided.endsWith(QChar(0x2026))) << elided.toStdString();
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(elided), 60);

    // Declared before the widgets it watches, so it is destroyed after them and can still receive
    // their events while they go away.
    EventCounter counter;
    QWidget top;
    auto *child = new QWidget(&top);
    auto *grandChild = new QWidget(child);
    auto *plain = new QObject(&top);
    installEventFilterRecursively(&top, &counter);
    // A null target is accepted, and so is an object that is not a widget in the next call.
    installEventFilterRecursively(nullptr, &counter);
    installEventFilterRecursively(&counter, &counter);
    for (QObject *object : { static_cast<QObject *>(&top), static_cast<QObject *>(child),
             static_cast<QObject *>(grandChild), plain }) {
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(object, &event);
    }
    // The plain QObject is a child of top but must be missing: the walk covers widgets at each
    // depth and leaves other objects out.
    EXPECT_EQ(counter.seen, QSet<QObject *>({ &top, child, grandChild }));
}

TEST_F(TreeListHelpers, DrawsRoundedTags)
{
    const QColor orange(252, 120, 40);
    const std::unique_ptr<QImage> tag(
        createTagImage(orange, QSize(60, 20), QStringLiteral("VIP"), 12));
    // Ends the test on a wrong size, since the pixels read below lie at fixed positions up to 59,
    // 19.
    ASSERT_EQ(tag->size(), QSize(60, 20));
    EXPECT_EQ(tag->format(), QImage::Format_ARGB32_Premultiplied);
    // Round ends: the corners stay transparent, the middle of an end is the colour.
    EXPECT_EQ(qAlpha(tag->pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(tag->pixel(59, 19)), 0);
    EXPECT_EQ(tag->pixel(4, 10), orange.rgb());
    // The text is white, in the middle.
    int white = 0;
    // Looks at the middle 30 of the 60 columns. Only pure white counts, not the blended edges of
    // letters, and the low limit of 10 leaves room for fonts that draw differently.
    for (int y = 0; y < 20; ++y)
        for (int x = 15; x < 45; ++x)
            white += tag->pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_GT(white, 10);
}
