// The read list of a sent message over a real store: who is counted and shown in which section
// (only named members, exact ids), the unread section first, an absent message giving an empty
// window, and the grid's cell arithmetic at the factors 1.0 and 1.5.
#include "HistoryFixture.h"
#include "foundation/ClientGlobals.h"
#include "history/CMessageConfirm.h"
#include "history/CShowMessageList.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

using historytest::HistoryTest;

class MessageConfirmTest : public HistoryTest
{
protected:
    static void storeNaming(const QString &id, const QStringList &named, const QStringList &read)
    {
        // Sent by alice to the group. The two lists are stored as given, so a test can also put
        // ids among the readers that are not among the named.
        storeGroup(id, QStringLiteral("1000000000000001"), QStringLiteral("alice"), stamp(now()),
            named, read);
    }
    static QStringList names(const CShowMessageList *grid)
    {
        QStringList out;
        // A section without members has no grid; a null pointer then gives an empty list, which is
        // how the table writes a missing section.
        if (grid)
            for (const CShowMessageList::Cell &cell : grid->cells())
                out << cell.name;
        return out;
    }
};

struct ReadRow
{
    const char *name;
    QStringList named;
    QStringList read;
    QStringList unreadShown; // empty: no unread section
    QStringList readShown; // empty: no read section
};

} // namespace

TEST_F(MessageConfirmTest, SectionsAndCountsByTable)
{
    // Readers are shown in the order of the names: read as m4, m2, they appear as m2, m4. Ids x9
    // and x8 are not named and count nowhere; "M1" does not match "m1", so both members remain
    // unread.
    const ReadRow rows[] = {
        { "five named, two read", { "m1", "m2", "m3", "m4", "m5" }, { "m4", "m2" },
            { "m1", "m3", "m5" }, { "m2", "m4" } },
        { "all named have read", { "m1", "m2" }, { "m2", "m1" }, {}, { "m1", "m2" } },
        { "read ids that are not named", { "m1", "m2" }, { "x9", "m2", "x8" }, { "m1" }, { "m2" } },
        { "an id differing in case has not read", { "m1", "m2" }, { "M1" }, { "m1", "m2" }, {} },
        { "nobody has read", { "m1" }, {}, { "m1" }, {} },
    };
    int n = 0;
    for (const ReadRow &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one store, so each gets a message of its own: sent-1, sent-2 and so on.
        const QString id = QStringLiteral("sent-%1").arg(++n);
        storeNaming(id, row.named, row.read);
        CMessageConfirm dialog(id);
        EXPECT_EQ(dialog.unreadCount(), row.unreadShown.size());
        EXPECT_EQ(dialog.readCount(), row.readShown.size());
        EXPECT_EQ(names(dialog.unreadList()), row.unreadShown);
        EXPECT_EQ(names(dialog.readList()), row.readShown);
        // The label must exist exactly when its section has members; a title such as "Read(0)" is
        // never expected.
        EXPECT_EQ(dialog.unreadLabel() != nullptr, !row.unreadShown.isEmpty());
        EXPECT_EQ(dialog.readLabel() != nullptr, !row.readShown.isEmpty());
        if (dialog.unreadLabel()) {
            EXPECT_EQ(dialog.unreadLabel()->text(),
                QStringLiteral("Unread(%1)").arg(row.unreadShown.size()));
        }
        if (dialog.readLabel()) {
            EXPECT_EQ(
                dialog.readLabel()->text(), QStringLiteral("Read(%1)").arg(row.readShown.size()));
        }
        // Comparing the unread grid with the read label is enough to show that the first section
        // ends before the second begins. With a single section there is no order to check.
        if (dialog.unreadList() && dialog.readList()) {
            auto *layout = qobject_cast<QVBoxLayout *>(dialog.contentWidget()->layout());
            ASSERT_NE(layout, nullptr);
            EXPECT_LT(layout->indexOf(dialog.unreadList()), layout->indexOf(dialog.readLabel()));
        }
        int grids = 0;
        // A missing grid adds no height, while the 160 stay the same for one section and for two.
        for (const CShowMessageList *grid : { dialog.unreadList(), dialog.readList() })
            grids += grid ? grid->height() : 0;
        EXPECT_EQ(dialog.contentWidget()->height(), grids + 160);
    }
}

TEST_F(MessageConfirmTest, AnAbsentMessageGivesAnEmptyWindow)
{
    CMessageConfirm dialog(QStringLiteral("never-stored"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Read List"));
    EXPECT_EQ(dialog.readList(), nullptr);
    EXPECT_EQ(dialog.unreadList(), nullptr);
    EXPECT_EQ(dialog.readCount() + dialog.unreadCount(), 0);
}

TEST_F(MessageConfirmTest, CellsFillRowsWithinTheGridWidth)
{
    struct Factor
    {
        double factor;
        // The places of nine cells, four to a row. At 1.0 the step is 77 across and 93 down. At
        // 1.5 the step itself is rounded and then multiplied: 77 x 1.5 = 115.5 becomes 116, so the
        // third cell is at 232, not at 154 x 1.5 = 231.
        QList<QPoint> topLefts;
        QSize cell;
        int fiveHigh; // the grid's height with five cells
    };
    const Factor factors[] = {
        { 1.0,
            { { 0, 0 }, { 77, 0 }, { 154, 0 }, { 231, 0 }, { 0, 93 }, { 77, 93 }, { 154, 93 },
                { 231, 93 }, { 0, 186 } },
            { 60, 80 }, 173 },
        { 1.5,
            { { 0, 0 }, { 116, 0 }, { 232, 0 }, { 348, 0 }, { 0, 140 }, { 116, 140 }, { 232, 140 },
                { 348, 140 }, { 0, 280 } },
            { 90, 120 }, 260 },
    };
    for (const Factor &f : factors) {
        SCOPED_TRACE(f.factor);
        // Set before the grid is made and the width worked out, as both depend on the factor.
        KxClient::setUIFactor(f.factor);
        // As the read list sizes it: the window's 330 less 20.
        const int width = KxClient::scaled(330 - 20);
        // No cell, one, a full row, the first cell of a second row, and the first cell of a third.
        for (int count : { 0, 1, 4, 5, 9 }) {
            SCOPED_TRACE(count);
            CShowMessageList grid;
            grid.setFixedWidth(width);
            for (int i = 0; i < count; ++i)
                grid.addMember(QStringLiteral("m%1").arg(i), QString());
            // The cells' places and the grid's height are read after this call, once the members
            // are all in.
            grid.relayout();
            ASSERT_EQ(int(grid.cells().size()), count);
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(grid.cells()[i].rect.topLeft(), f.topLefts[i]) << i;
                EXPECT_EQ(grid.cells()[i].rect.size(), f.cell);
            }
            // The height ends at the lower edge of the last row, without a gap below: nine cells
            // at 1.0 give 186 + 80 = 266. Without cells it is 0.
            const int lastRowTop = count ? f.topLefts[count - 1].y() : 0;
            EXPECT_EQ(grid.height(), count ? lastRowTop + f.cell.height() : 0);
            if (count == 5) {
                // Five cells need two rows: 93 + 80 = 173 at 1.0 and 140 + 120 = 260 at 1.5. The
                // number is written out in the table as a check on the sum above.
                EXPECT_EQ(grid.height(), f.fiveHigh);
            }
        }
    }
}
