/*
 * Drives three list controllers through their public calls and checks the rows, menu and window
 * calls that result. For the history and common lists, a heap record is handed to the controller,
 * which builds the row in a queued job and then frees the record; the death log tells the test
 * that the job is over, and the rows are read after that. Jobs run in order, so waiting for the
 * record queued last covers the earlier ones. The menu test needs no list and looks at the calls a
 * recording main window has noted.
 */
#include "KxRecordingMainWindow.h"
#include "ListTestSupport.h"
#include "controls/CKxMenu.h"
#include "mainwindow/CKxCommonController.h"
#include "mainwindow/CKxHistoryController.h"
#include "mainwindow/CKxNewGroupController.h"

#include <QAction>
#include <QSignalSpy>

using namespace kxlisttest;

namespace {

class ListControllers : public ListFixture
{
protected:
    // Looks at top-level rows only and returns the first with that id, or null; the cast leaves
    // out rows of another type. The list keeps ownership, so the pointer is good only while the
    // row stays.
    CKxHistoryTreeListData *historyRow(const QString &jid) const
    {
        const CTreeModel *model = m_list.treeModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            auto *data = dynamic_cast<CKxHistoryTreeListData *>(
                CKxTreeListItem::listItemData(model->index(row, 0).data()));
            if (data && data->getJID() == jid)
                return data;
        }
        return nullptr;
    }
    // Waits until the job of the record logged so has run: records die after their rows.
    bool settle(const QString &name)
    {
        // The count must be exactly 1, so a test has to wait on an id that only one record has
        // used so far; with two releases already logged the wait would fail.
        return kxtest::waitUntil([&] { return m_log.count(name) == 1; });
    }

    DeathLog m_log;
    CKxTreelist m_list;
};

} // namespace

TEST_F(ListControllers, HistoryRowsFromTheirRecords)
{
    // The sign-in makes alice the own id, on which the naming of her row depends.
    m_installation.signIn(QStringLiteral("alice"));
    CKxHistoryController controller;
    controller.setTreelist(&m_list);
    controller.setShakeEnabled(false);
    controller.setBold(true);
    EXPECT_EQ(controller.firstStyle().rowHeight, 34);
    // A null record is refused with false and a null update is ignored; the row order checked
    // later shows that neither left a row.
    EXPECT_FALSE(controller.addItem(nullptr, -1));
    controller.updateItem(static_cast<CHistoryItemData *>(nullptr));

    ASSERT_TRUE(controller.addItem(
        new CountedHistory(&m_log, QStringLiteral("alice"), QStringLiteral("Alice")), -1));
    auto *header = new CountedHistory(&m_log, QStringLiteral("today"));
    header->header = true;
    header->headerColour = QColor(1, 2, 3);
    header->headerColour2 = QColor(4, 5, 6);
    header->headerCentred = false;
    // Position 0 puts a row in front and -1 at the end, so adding alice at -1, today at 0 and bob
    // at -1 gives today, alice, bob.
    controller.addItem(header, 0);
    auto *replied = new CountedHistory(&m_log, QStringLiteral("bob"));
    replied->replyStatus = QStringLiteral("Replied");
    replied->reply = true;
    controller.addItem(replied, -1);
    ASSERT_TRUE(settle(QStringLiteral("history:bob")));
    EXPECT_EQ(rowJids(m_list), QStringList({ "today", "alice", "bob" }));
    EXPECT_EQ(m_log.count(QStringLiteral("history:alice")), 1);

    // The own id's entry is named as the user's other device, whatever its record says.
    const CKxHistoryTreeListData *own = historyRow(QStringLiteral("alice"));
    EXPECT_EQ(own->getText(), QStringLiteral("My Phone"));
    EXPECT_EQ(own->getDataType(), 21);
    EXPECT_EQ(own->getTextFont().weight(), QFont::Bold);
    EXPECT_EQ(own->getTimeFont().weight(), QFont::Bold);
    // A header keeps the normal weight and its own metrics and colours.
    const CKxHistoryTreeListData *today = historyRow(QStringLiteral("today"));
    EXPECT_EQ(today->getTextFont().weight(), QFont::Normal);
    EXPECT_EQ(today->getRowHeight(), 32);
    EXPECT_EQ(today->getIndentation(), 0);
    // headerColour is the hover colour and headerColour2 the normal one.
    EXPECT_EQ(today->getItemBgColor(KX_TLS_HOVER), QColor(1, 2, 3));
    EXPECT_EQ(today->getItemBgColor(KX_TLS_NORMAL), QColor(4, 5, 6));
    EXPECT_FALSE(today->getNameTextVCenter());
    const CKxHistoryTreeListData *bob = historyRow(QStringLiteral("bob"));
    EXPECT_EQ(bob->getReplyStatusString(), QStringLiteral("Replied"));
    EXPECT_TRUE(bob->getReply());
    EXPECT_EQ(bob->getTextColor(4), QColor(0, 147, 254));
    EXPECT_EQ(
        bob->getItemBgDividingLine(), CAppInstance::GetInstance()->getImageCache()->getImage(53));

    // An update reaches the one row of its id and releases its record once; an update for an id
    // without a row changes nothing.
    auto *update = new CountedHistory(&m_log, QStringLiteral("bob"), QStringLiteral("Bob"));
    update->sign = QStringLiteral("see you");
    update->time = QStringLiteral("09:30");
    update->message = QStringLiteral("2");
    controller.updateItem(update);
    controller.updateItem(
        new CountedHistory(&m_log, QStringLiteral("nobody"), QStringLiteral("X")));
    // This record was queued after bob's update, so its release means that update has been applied
    // too. The row is changed in place: the pointer found before the update is read again.
    ASSERT_TRUE(settle(QStringLiteral("history:nobody")));
    EXPECT_EQ(bob->getText(), QStringLiteral("Bob"));
    EXPECT_EQ(bob->getUserSign(), QStringLiteral("see you"));
    EXPECT_EQ(bob->getTime(), QStringLiteral("09:30"));
    EXPECT_EQ(bob->getMessageString(), QStringLiteral("2"));
    EXPECT_EQ(rowJids(m_list), QStringList({ "today", "alice", "bob" }));
    // One release is for the record that made the row, the other for the update.
    EXPECT_EQ(m_log.count(QStringLiteral("history:bob")), 2);
    EXPECT_EQ(m_log.count(QStringLiteral("history:nobody")), 1);

    // Without photos, a plain row has a white hover; the flags a job was queued with stay its.
    controller.setPhoto(false);
    auto *plain = new CountedHistory(&m_log, QStringLiteral("carol"));
    QImage picture(8, 8, QImage::Format_ARGB32);
    // The record carries the picture both by pointer and by value, so the empty results below come
    // from the photo switch and not from missing input.
    plain->photo = &picture;
    plain->image = picture;
    controller.addItem(plain, -1);
    controller.setPhoto(true);
    ASSERT_TRUE(settle(QStringLiteral("history:carol")));
    const CKxHistoryTreeListData *carol = historyRow(QStringLiteral("carol"));
    EXPECT_EQ(carol->getItemBgColor(KX_TLS_EXPAND), QColor(255, 255, 255));
    EXPECT_EQ(carol->getHeadPhotoImgPixmap(0), nullptr);
    EXPECT_TRUE(carol->getHeadPhotoUserDefineImg().isNull());

    EXPECT_TRUE(controller.expandItem(QModelIndex(), false));
    controller.reloadRoot();
    EXPECT_EQ(m_list.getRootIndexRowCount(), 0);
    EXPECT_TRUE(m_log.offGui().isEmpty());
}

TEST_F(ListControllers, CommonRowsKeepEqualIds)
{
    CKxCommonController controller(30);
    EXPECT_EQ(controller.firstStyle().rowHeight, 36);
    EXPECT_EQ(controller.firstStyle().indentation, 11);
    EXPECT_EQ(CKxCommonController(18).firstStyle().rowHeight, 34);
    EXPECT_TRUE(controller.noDuplicateRemoval());
    controller.setTreelist(&m_list);
    controller.setShakeEnabled(false);
    controller.addItem(nullptr, -1);

    QImage photo(8, 8, QImage::Format_ARGB32);
    auto *first = new CountedCommon(&m_log, QStringLiteral("k"));
    // The row keeps this address, not a copy, so the image must outlive the row; the list is
    // emptied before the test ends.
    first->m_headPhoto = &photo;
    controller.addItem(first, -1);
    controller.addItem(new CountedCommon(&m_log, QStringLiteral("k")), -1);
    controller.addItem(new CountedCommon(&m_log, QStringLiteral("top")), 0);
    // The wait is on top because it is queued last and its id is unique; k is released twice,
    // which does not suit a wait for a count of 1.
    ASSERT_TRUE(settle(QStringLiteral("common:top")));
    EXPECT_EQ(rowJids(m_list), QStringList({ "top", "k", "k" }));
    // Taken by position, since the id k is ambiguous: index 1 is the k added first, the one with
    // the photo.
    const auto *row = dynamic_cast<CKxCommonTreeListData *>(
        CKxTreeListItem::listItemData(m_list.treeModel()->index(1, 0).data()));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getDataType(), 24);
    EXPECT_EQ(row->getRowHeight(), 36);
    EXPECT_EQ(row->getHeadPhotoImgPixmap(0), &photo);
    EXPECT_EQ(m_log.count(QStringLiteral("common:k")), 2);

    // Built directly on the GUI thread, as the search box does.
    CountedCommon direct(&m_log, QStringLiteral("direct"));
    // The record is read but not taken over, so it may live on the stack, and the row is there on
    // return without a wait.
    controller.createItem(&direct, QModelIndex(), 1);
    EXPECT_EQ(rowJids(m_list), QStringList({ "top", "direct", "k", "k" }));

    EXPECT_TRUE(controller.expandItem(QModelIndex(), true));
    EXPECT_EQ(m_list.getRootIndexRowCount(), 0);
    controller.addItem(new CountedCommon(&m_log, QStringLiteral("again")), -1);
    ASSERT_TRUE(settle(QStringLiteral("common:again")));
    controller.reloadRoot();
    EXPECT_EQ(m_list.getRootIndexRowCount(), 0);
}

TEST_F(ListControllers, NewGroupMenuOpensTheInformationWindow)
{
    kxclienttest::RecordingMainWindow window;
    CKxNewGroupController controller;
    controller.setMainWindowOps(&window);
    QWidget picker;
    controller.initMenu(&picker);
    ASSERT_NE(controller.menu(), nullptr);
    ASSERT_NE(controller.informationAction(), nullptr);
    EXPECT_EQ(controller.informationAction()->text(), QStringLiteral("View Profile"));
    // The second call must neither add the action again nor connect it twice: the menu still holds
    // one action, and one trigger leads to one window call.
    controller.initMenu(&picker);
    controller.prepareMenu(QModelIndex());
    EXPECT_EQ(controller.menu()->actions(), QList<QAction *>({ controller.informationAction() }));

    // Without a current id the action does nothing.
    controller.informationAction()->trigger();
    EXPECT_TRUE(window.calls.isEmpty());
    controller.setCurrentJid(QStringLiteral("u7"));
    controller.informationAction()->trigger();
    EXPECT_EQ(window.calls, QStringList({ "showInformationDialog(u7)" }));
}
