// The mention member picker: its rows from the group model as the server gave them, its size,
// keys and placing, and the watch for presses outside it.
#include "KxClientCoreTest.h"
#include "KxGrab.h"
#include "KxX11Input.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "dialogs/CAtGroupMemberDialog.h"
#include "foundation/ClientGlobals.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using kxclienttest::OPS;

namespace {

// The two things a test compares of a list row: whom it stands for and what it shows.
struct Row
{
    QString jid;
    QString text;
    bool operator==(const Row &o) const { return jid == o.jid && text == o.text; }
};

// gtest finds this operator through Row's namespace and prints readable rows when two lists
// differ.
std::ostream &operator<<(std::ostream &out, const Row &row)
{
    return out << row.jid.toStdString() << " \"" << row.text.toStdString() << '"';
}

// Each test signs in first and then calls makePicker, which points the picker at Ops; the rows
// come with updateMemberList.
class AtPickerTest : public kxclienttest::ClientCoreTest
{
protected:
    void TearDown() override
    {
        // The picker was given a pointer to edit, so it goes first, and both go before the client
        // they work with.
        picker.reset();
        edit.reset();
        kxclienttest::ClientCoreTest::TearDown();
    }
    void makePicker()
    {
        edit = std::make_unique<QWidget>();
        picker = std::make_unique<CAtGroupMemberDialog>(edit.get());
        picker->setChatEdit(edit.get());
        picker->setGroupJid(OPS);
    }
    std::vector<Row> rows() const
    {
        std::vector<Row> out;
        CTreeModel *model = picker->getTreelist()->treeModel();
        for (int r = 0; r < model->rowCount(QModelIndex()); ++r) {
            // A row without data becomes a pair of empty strings, so it shows up as a mismatch and
            // not as a crash.
            const CKxTreeListData *data
                = CKxTreeListItem::listItemData(model->index(r, 0, QModelIndex()).data());
            out.push_back(
                { data ? data->getJID() : QString(), data ? data->getText() : QString() });
        }
        return out;
    }
    // Gives -1 when no row is current.
    int currentRow() const { return picker->getTreelist()->currentIndex().row(); }

    std::unique_ptr<QWidget> edit;
    std::unique_ptr<CAtGroupMemberDialog> picker;
};

// Counts the mouse releases the application takes in, over all its windows.
class ReleaseCounter : public QObject
{
public:
    // A filter on the application sees events before the objects they are meant for, so releases
    // over edit and over the picker are both counted.
    ReleaseCounter() { qApp->installEventFilter(this); }
    ~ReleaseCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt hands a release to the window object and then to the widget in it; counting window
        // objects alone keeps one click from counting twice.
        if (event->type() == QEvent::MouseButtonRelease && watched->isWindowType())
            ++count;
        // The event goes on to its receiver, so the counter does not change what the picker does.
        return false;
    }
    int count = 0;
};

// The text expected for a member: the top row shows the bare name, "bob", and the others the name
// with the id, "carol(carol)". With the everyone row on top, no member takes the bare form.
Row member(const char *id, bool first = false)
{
    const QString name = QString::fromLatin1(id);
    return { name, first ? name : QStringLiteral("%1(%1)").arg(name) };
}

} // namespace

TEST_F(AtPickerTest, RowsComeFromTheTeamAsTheServerGaveThem)
{
    signInToTeams("alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    makePicker();
    const Row everyone { QStringLiteral("all_member_jid"), QStringLiteral("All Members") };
    // An empty key takes the first six members, alice to frank, and drops the user, which leaves
    // five; gina and hank are not offered. The everyone row then makes six.
    const struct
    {
        const char *name;
        QString key;
        bool allowAll;
        std::vector<Row> rows;
    } cases[] = {
        { "an owner's empty key: everyone, then the first six without the user", QString(), true,
            { everyone, member("bob"), member("carol"), member("dave"), member("erin"),
                member("frank") } },
        { "without the everyone row", QString(), false,
            { member("bob", true), member("carol"), member("dave"), member("erin"),
                member("frank") } },
        { "a key: every match, no everyone row", QStringLiteral("r"), true,
            { member("carol", true), member("erin"), member("frank") } },
        { "letter case does not matter", QStringLiteral("HA"), true, { member("hank", true) } },
        { "the user is never offered", QStringLiteral("alice"), true, {} },
    };
    // Each measure is cut to a whole number before it is multiplied, as the expected height below
    // needs: at a factor of 1, three rows give 3 * 20 + 16 = 76.
    const int f20 = int(20 * KxClient::uiFactor());
    const int f16 = int(16 * KxClient::uiFactor());
    // One picker serves all the cases, so each call also has to clear the rows of the call before.
    for (const auto &c : cases) {
        const bool any = picker->updateMemberList(c.key, c.allowAll);
        EXPECT_EQ(any, !c.rows.empty()) << c.name;
        EXPECT_EQ(rows(), c.rows) << c.name;
        EXPECT_EQ(currentRow(), c.rows.empty() ? -1 : 0) << c.name;
        // The height stops growing at six rows, and an empty list still has the margin of 16. The
        // explicit size_t lets qMin compare size() with a plain 6.
        EXPECT_EQ(picker->height(), int(qMin<size_t>(c.rows.size(), 6)) * f20 + f16) << c.name;
    }
}

TEST_F(AtPickerTest, WithoutAGroupNothingIsAsked)
{
    signInToTeams("carol", "carol-pass");
    ASSERT_FALSE(HasFatalFailure());
    makePicker();
    ASSERT_TRUE(picker->updateMemberList(QStringLiteral("ha"), false));
    // Without a group the call returns false before touching the list, so hank stays, unlike a key
    // without matches, which empties it.
    picker->setGroupJid(QString());
    EXPECT_FALSE(picker->updateMemberList(QString(), true));
    EXPECT_EQ(rows(), std::vector<Row>({ member("hank", true) })) << "the rows stay as they were";
    // A member's picker offers the same first six, the user left out.
    picker->setGroupJid(OPS);
    // The first six are alice to frank again, and this time carol is the one left out.
    ASSERT_TRUE(picker->updateMemberList(QString(), false));
    EXPECT_EQ(rows(),
        std::vector<Row>({ member("alice", true), member("bob"), member("dave"), member("erin"),
            member("frank") }));
}

TEST_F(AtPickerTest, KeysMoveWithoutWrappingAndReturnChooses)
{
    signInToTeams("alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    makePicker();
    // The key "r" gives carol, erin and frank in rows 0 to 2.
    ASSERT_TRUE(picker->updateMemberList(QStringLiteral("r"), false));
    picker->popupAt(100, 100);
    QSignalSpy chosen(picker.get(), &CAtGroupMemberDialog::clicked);
    // Already on the first row, so this must not jump to the last.
    picker->selectPrevious();
    EXPECT_EQ(currentRow(), 0);
    picker->selectNext();
    picker->selectNext();
    EXPECT_EQ(currentRow(), 2);
    // A third step down stays on the last row.
    picker->selectNext();
    EXPECT_EQ(currentRow(), 2);
    // Back from row 2 to row 1, which is erin.
    picker->selectPrevious();
    picker->selectCurrent();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("erin"));
    // The second argument is the text as the row shows it, not the bare name.
    EXPECT_EQ(chosen.at(0).at(1).toString(), QStringLiteral("erin(erin)"));
    EXPECT_FALSE(picker->isVisible());
    // Choosing hides the picker and also ends its watch for presses outside.
    EXPECT_EQ(CAtGroupMemberDialog::watchingPicker(), nullptr);
    // Nothing current after an empty refill: Return chooses nothing.
    EXPECT_FALSE(picker->updateMemberList(QStringLiteral("zzz"), false));
    picker->selectCurrent();
    // Still the one signal from before.
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(AtPickerTest, OpensLeftOfOrAboveThePointNearTheEdges)
{
    signInToTeams("alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    makePicker();
    ASSERT_TRUE(picker->updateMemberList(QString(), true));
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const int w = picker->width();
    const int h = picker->height();
    // Near an edge the picker moves by its own full width or height. With a desktop 1280 wide and
    // a picker 200 wide, a point at 1081 would end one pixel too far, so it opens at 881.
    const struct
    {
        const char *name;
        QPoint at, expected;
    } cases[] = {
        { "room on both sides", QPoint(200, 300), QPoint(200, 300) },
        { "the right edge", QPoint(desktop.width() - w + 1, 300),
            QPoint(desktop.width() - 2 * w + 1, 300) },
        { "the bottom edge", QPoint(200, desktop.height() - 5),
            QPoint(200, desktop.height() - 5 - h) },
    };
    for (const auto &c : cases) {
        picker->popupAt(c.at.x(), c.at.y());
        ASSERT_TRUE(kxtest::waitUntil([&] { return picker->isVisible(); })) << c.name;
        EXPECT_EQ(picker->pos(), c.expected) << c.name;
        // Hidden again, so the next wait for visibility cannot pass on the old popup.
        picker->hidePopup();
    }
}

TEST_F(AtPickerTest, ALeftPressOutsideHidesIt)
{
    signInToTeams("alice", "alice-pass");
    ASSERT_FALSE(HasFatalFailure());
    kxtest::X11Input input;
    ASSERT_TRUE(input.isValid());
    makePicker();
    // A window under the picker takes the presses that miss it.
    edit->setGeometry(0, 0, 800, 600);
    edit->show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return edit->isVisible(); }));
    ASSERT_TRUE(picker->updateMemberList(QString(), true));
    ReleaseCounter releases;
    const QPoint at(300, 200);
    const QRect frame(at, picker->size());
    // The picker's first pixel column and row count as outside, while three pixels in counts as
    // inside. Buttons are numbered as X11 does: 1 is left and 3 is right, and a right press leaves
    // the picker open.
    const struct
    {
        const char *name;
        QPoint point;
        int button;
        bool hides;
    } cases[] = {
        { "inside its margin", frame.topLeft() + QPoint(3, 3), 1, false },
        { "its first pixel column", QPoint(frame.left(), frame.center().y()), 1, true },
        { "its first pixel row", QPoint(frame.center().x(), frame.top()), 1, true },
        { "beside it", QPoint(frame.right() + 20, frame.center().y()), 1, true },
        { "a right press beside it", QPoint(frame.right() + 20, frame.center().y()), 3, false },
    };
    for (const auto &c : cases) {
        picker->popupAt(at.x(), at.y());
        // The presses go to screen positions through the X server, so the window has to be in
        // place there too; Qt's own visible flag may be ahead of it.
        ASSERT_TRUE(kxtest::waitUntil([&] {
            return picker->isVisible() && input.windowGeometry(picker->winId()) == frame;
        })) << c.name;
        // Taken before the press, so a quick release cannot slip by uncounted.
        const int before = releases.count;
        input.moveTo(c.point);
        input.press(c.button);
        input.release(c.button);
        // The press has been handled once its release has come in.
        ASSERT_TRUE(kxtest::waitUntil([&] { return releases.count > before; })) << c.name;
        EXPECT_EQ(picker->isVisible(), !c.hides) << c.name;
        // The watch lasts just as long as the picker stays open.
        EXPECT_EQ(CAtGroupMemberDialog::watchingPicker() == picker.get(), !c.hides) << c.name;
        picker->hidePopup();
    }

    // A click on a row chooses it.
    QSignalSpy chosen(picker.get(), &CAtGroupMemberDialog::clicked);
    picker->popupAt(at.x(), at.y());
    ASSERT_TRUE(kxtest::waitUntil([&] { return picker->isVisible(); }));
    CKxTreelist *list = picker->getTreelist();
    // Row 0 is the everyone row, so row 1 is bob. visualRect is in viewport coordinates, which is
    // why the point is mapped from the viewport and not from the list.
    const QRect second = list->visualRect(list->treeModel()->index(1, 0, QModelIndex()));
    input.moveTo(list->viewport()->mapToGlobal(second.center()));
    input.press(1);
    input.release(1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return chosen.count() == 1; }));
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("bob"));
    EXPECT_FALSE(picker->isVisible());
}
