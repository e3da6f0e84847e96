// The list of service numbers with its pill buttons, in a window of its own.
#include "SNViewFixture.h"

#include "KxGrab.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CKxNumberServiceTree.h"

#include <QSignalSpy>
#include <QTest>

namespace {

CSNListItemInfo record(int sid, const char *title, const char *summary)
{
    CSNListItemInfo info;
    info.setSid(sid);
    info.setTitle(title);
    info.setSummary(summary);
    return info;
}

// The tree is driven as a user would drive it: the pill rectangles come from the view's own static
// functions, clicks go to the viewport, and results are read from the items' states, the model's
// dataChanged signal and the recording opener.
class SNListViewTest : public sntest::SNViewTest
{
protected:
    void SetUp() override
    {
        SNViewTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // asked for here.
        if (HasFatalFailure())
            return;
        // Number 31 is the one subscribed to. Rows made with it start as Subscribed, and rows with
        // 32 do not.
        CIMModels::GetInstance()->getSNModel()->setMySubItems(
            { record(31, "Travel desk", "Trains and flights") });
        CKxNumberServiceTree::setServiceNumberOpener([this](const QString &jid, int sid) {
            m_opened << QStringLiteral("%1/%2").arg(jid).arg(sid);
        });
    }
    void TearDown() override
    {
        // The view uses the delegate without owning it, so the tree goes first. The opener
        // captures this fixture and is removed before the fixture ends.
        m_tree.reset();
        m_delegate.reset();
        CKxNumberServiceTree::setServiceNumberOpener(nullptr);
        SNViewTest::TearDown();
    }

    // The owner's set-up: styled view, model, delegate, one row per record.
    CKxNumberServiceTree *makeTree(const QList<CSNListItemInfo> &records)
    {
        m_tree = std::make_unique<CKxNumberServiceTree>(nullptr);
        m_tree->setStyleSheet(QStringLiteral("QTreeView{ border:None}"));
        // The tree is the model's parent and deletes it, so m_model is valid only as long as
        // m_tree.
        m_model = new CKxNumberServiceTreeModel(0, 0, m_tree.get());
        m_delegate = std::make_unique<CKxNumberServiceTreeDelegate>(nullptr);
        m_tree->setModel(m_model);
        m_tree->setItemDelegate(m_delegate.get());
        m_delegate->m_pView = m_tree.get();
        for (const CSNListItemInfo &info : records)
            m_model->appendRow(new CKxNumberServiceTreeItem(info));
        m_tree->resize(KxClient::scaled(420), KxClient::scaled(300));
        m_tree->show();
        // Pixels and clicks mean something only once the window is on the screen.
        EXPECT_TRUE(kxtest::waitUntil([this] { return m_tree->windowHandle()->isExposed(); }));
        return m_tree.get();
    }
    CKxNumberServiceTreeItem *item(int row) const
    {
        // The cast holds because makeTree appends no other kind of item.
        return static_cast<CKxNumberServiceTreeItem *>(m_model->item(row));
    }
    QRect row(int r) const { return m_tree->visualRect(m_model->index(r, 0)); }
    void release(Qt::MouseButton button, const QPoint &at)
    {
        // An item view receives its mouse events on the viewport, and visualRect gives positions
        // in the same coordinates.
        QTest::mouseClick(m_tree->viewport(), button, Qt::NoModifier, at);
    }

    std::unique_ptr<CKxNumberServiceTree> m_tree;
    std::unique_ptr<CKxNumberServiceTreeDelegate> m_delegate;
    CKxNumberServiceTreeModel *m_model = nullptr;
    QStringList m_opened;
};

// At factor 1.5 a row grows from 280 by 70 to 420 by 105 and the icon from 40 to 60, but the pill
// keeps its width of 60 and grows only in height, from 20 to 23.
TEST_F(SNListViewTest, RowsAndPicturesFollowTheFactor)
{
    struct Row
    {
        double factor;
        QSize row;
        QSize pill;
        QSize icon;
    };
    for (const Row &r : { Row { 1.0, QSize(280, 70), QSize(60, 20), QSize(40, 40) },
             Row { 1.5, QSize(420, 105), QSize(60, 23), QSize(60, 60) } }) {
        SCOPED_TRACE(r.factor);
        // Set before the tree is made, so that the model, delegate and pictures are built at this
        // factor.
        KxClient::setUIFactor(r.factor);
        makeTree({ record(31, "Travel desk", "Trains and flights"),
            record(32, "Canteen", "Today's menu") });
        EXPECT_EQ(m_model->data(m_model->index(0, 0), Qt::SizeHintRole).toSize(), r.row);
        EXPECT_EQ(m_delegate->buttonImage()->size(), r.pill);
        EXPECT_EQ(m_delegate->defaultIcon().size(), r.icon);
        EXPECT_EQ(row(1).height(), r.row.height());
        const QImage shot = kxtest::grabToFile(m_tree->viewport(),
            QStringLiteral("sn_list_%1")
                .arg(r.factor > 1 ? QStringLiteral("15") : QStringLiteral("10")));
        // The pills are blue where no text lies: the round left end of each.
        const QRect toggle = CKxNumberServiceTree::toggleButtonRect(row(1));
        EXPECT_EQ(QColor(shot.pixel(toggle.left() + KxClient::scaled(3), toggle.center().y())),
            QColor(Qt::blue));
        // The subscribed row has its view pill, the other none.
        const QRect view0 = CKxNumberServiceTree::viewButtonRect(row(0));
        const QRect view1 = CKxNumberServiceTree::viewButtonRect(row(1));
        EXPECT_EQ(QColor(shot.pixel(view0.left() + KxClient::scaled(3), view0.center().y())),
            QColor(Qt::blue));
        EXPECT_NE(QColor(shot.pixel(view1.left() + KxClient::scaled(3), view1.center().y())),
            QColor(Qt::blue));
        // The tree goes while the factor it was built for still applies.
        m_tree.reset();
    }
}

// Row 0 starts subscribed and row 1 does not. The clicks go through the view pill of both, then
// switch row 1 on and off, and end with two clicks that must have no effect.
TEST_F(SNListViewTest, ThePillsSubscribeUnsubscribeAndView)
{
    makeTree({ record(31, "Travel desk", "Trains and flights"), record(32, "Canteen", "Menu") });
    EXPECT_EQ(item(0)->m_nState, CKxNumberServiceTreeItem::Subscribed);
    EXPECT_EQ(item(1)->m_nState, CKxNumberServiceTreeItem::NotSubscribed);
    // Made after the rows are in, so it counts what the clicks change.
    QSignalSpy changed(m_model, &QAbstractItemModel::dataChanged);

    // An unsubscribed row has no view button.
    release(Qt::LeftButton, CKxNumberServiceTree::viewButtonRect(row(1)).center());
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(changed.count(), 0);

    release(Qt::LeftButton, CKxNumberServiceTree::viewButtonRect(row(0)).center());
    EXPECT_EQ(m_opened, QStringList { QStringLiteral("service_no_31/31") });

    // Two presses subscribe and unsubscribe again, each repainting the row.
    const QPoint toggle = CKxNumberServiceTree::toggleButtonRect(row(1)).center();
    release(Qt::LeftButton, toggle);
    EXPECT_EQ(item(1)->m_nState, CKxNumberServiceTreeItem::Subscribed);
    release(Qt::LeftButton, toggle);
    EXPECT_EQ(item(1)->m_nState, CKxNumberServiceTreeItem::NotSubscribed);
    // One signal for each switch. The assertion is fatal because the first signal's arguments are
    // read next.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toModelIndex(), m_model->index(1, 0));

    // A right-button release or one outside every row changes nothing.
    release(Qt::RightButton, toggle);
    // At factor 1 the second row ends at 139, so this point lies at 179: inside the view, which is
    // 300 high, but below the last row.
    release(Qt::LeftButton, QPoint(row(1).right() - 5, row(1).bottom() + KxClient::scaled(40)));
    EXPECT_EQ(item(1)->m_nState, CKxNumberServiceTreeItem::NotSubscribed);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(m_opened.size(), 1);
}

} // namespace
