// The login's account field and its drop-down of the logins the store saved: rows newest first,
// its height for 1 to 8 logins, picking, deleting, typing and keys.
#include "ClientWidgetsX11.h"

#include "controls/CKxPushButton.h"
#include "controls/CKxTreeDialog.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "mainwindow/CKxInputEdit.h"
#include "store/CAccountManager.h"
#include "store/CLoginAccountItem.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <X11/keysym.h>

using namespace kxwidgettest;

namespace {

// Works on the account store behind the field and on the field's own pop-up, so a test can compare
// what is saved with what is shown. Logins are saved before field() is called; rows() reads the
// list's model and saved() the store.
class AccountDropDownX11 : public ClientWidgetsX11
{
protected:
    CAccountManager *accounts() const { return CIMModels::GetInstance()->getAccountManager(); }
    // Saves n logins, "user1" first, so the newest is "user<n>".
    void saveLogins(int n)
    {
        for (int i = 1; i <= n; ++i) {
            // One second apart on the test's clock: the store keeps them newest first.
            clock.advanceMs(1000);
            // A failure here returns only from saveLogins(), and the calling test goes on. The
            // number ties the values together: login 2 is "user2" with the password "pw2", which
            // the picking test relies on.
            ASSERT_TRUE(accounts()->addLoginAccount(QStringLiteral("user%1").arg(i),
                QStringLiteral("pw%1").arg(i), true, false, 1, QStringLiteral("user%1").arg(i)));
        }
    }
    QStringList saved() const
    {
        QList<CLoginAccountItem *> items;
        accounts()->getAllLoginAccounts(items);
        QStringList names;
        for (CLoginAccountItem *item : items) {
            names << item->m_strLoginName;
            // The items filled in belong to the caller, so each is deleted once its name is
            // copied.
            delete item;
        }
        return names;
    }
    CKxInputEdit *field()
    {
        // hostWindow() replaces the earlier window and deletes it with its children, so a field
        // from a previous call must not be used any more.
        QWidget *window = hostWindow(QSize(f(300), f(120)));
        auto *edit = new CKxInputEdit(window, 0);
        edit->setGeometry(f(20), f(20), f(240), edit->height());
        edit->show();
        return edit;
    }
    static QStringList rows(CKxInputEdit *edit)
    {
        CTreeModel *model = edit->popup()->getTreelist()->treeModel();
        QStringList names;
        for (int row = 0; row < model->rowCount(QModelIndex()); ++row) {
            // The model hands the row's data out as an untyped pointer. A row without data gives
            // an empty name, so positions in the result still match the row numbers.
            const auto *data = static_cast<CKxTreeListData *>(
                model->index(row, 0, QModelIndex()).data(Qt::DisplayRole).value<void *>());
            names << (data ? data->getText() : QString());
        }
        return names;
    }
    static QModelIndex rowIndex(CKxInputEdit *edit, int row)
    {
        return edit->popup()->getTreelist()->treeModel()->index(row, 0, QModelIndex());
    }
    static bool open(CKxInputEdit *edit)
    {
        // The button toggles the list, so this is for a closed one; on an open list the click
        // would close it and the wait would fail.
        edit->button()->click();
        return kxtest::waitUntil([edit] { return edit->popup()->isVisible(); });
    }
    static bool closedLook(CKxInputEdit *edit)
    {
        // The open field's picture is input_name2.png, which does not contain the text
        // "input_name.png", so the two states cannot be confused.
        return !edit->isDropDownOpen()
            && edit->styleSheet().contains(QStringLiteral("/login/input_name.png"))
            && edit->button()->composedStyleSheet().contains(QStringLiteral("arrow_down2.png"));
    }
};

} // namespace

TEST_F(AccountDropDownX11, TheHeightForOneToEightSavedLogins)
{
    // Pixels at factor 1 for 1 to 8 logins. From the third on each login adds 24, as in 116, 140,
    // 164, until the height stops at 212 with seven.
    const int heights[] = { 48, 82, 116, 140, 164, 188, 212, 212 };
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        saveLogins(n);
        CKxInputEdit *edit = field();
        ASSERT_TRUE(open(edit));
        EXPECT_TRUE(edit->isDropDownOpen());
        EXPECT_TRUE(edit->styleSheet().contains(QStringLiteral("/login/input_name2.png")));
        // Holds at any factor, but only shows that the pop-up follows the function; the table
        // below checks the function's own numbers at factor 1.
        EXPECT_EQ(edit->popup()->height(), CKxInputEdit::dropDownHeight(n, f.factor()));
        if (f.factor() == 1.0) {
            EXPECT_EQ(edit->popup()->height(), heights[n - 1]);
        }
        EXPECT_EQ(edit->popup()->width(), edit->width() - 1);
        // The pop-up starts on the field's last pixel row, so the two overlap by one pixel.
        EXPECT_EQ(edit->popup()->pos(), edit->mapToGlobal(QPoint(0, edit->height() - 1)));
        QStringList newestFirst;
        for (int i = n; i >= 1; --i)
            newestFirst << QStringLiteral("user%1").arg(i);
        EXPECT_EQ(rows(edit), newestFirst);
        EXPECT_EQ(edit->accountNames(), newestFirst);
        // With eight, seven rows fit beside the row under the mouse, which grows, and its
        // neighbours: the list scrolls.
        if (n == 8) {
            CKxTreelist *tree = edit->popup()->getTreelist();
            kxtest::X11Input server;
            ASSERT_TRUE(server.isValid());
            // The X server takes screen coordinates, hence the mapping. With rows 24 high, a
            // height of 36 falls into the second row.
            server.moveTo(tree->viewport()->mapToGlobal(QPoint(f(40), f(36))));
            EXPECT_TRUE(
                kxtest::waitUntil([tree] { return tree->verticalScrollBar()->maximum() > 0; }));
            // The pointer belongs to the X server and would stay over the list if it were not
            // moved away.
            server.moveTo(QPoint(5, 5));
        }
        // The same button closes the list when it is open.
        edit->button()->click();
        EXPECT_TRUE(kxtest::waitUntil([edit] { return !edit->popup()->isVisible(); }));
        EXPECT_TRUE(closedLook(edit));
        // Empties the store for the next round, which saves its logins from "user1" again and
        // expects exactly n rows.
        for (int i = 1; i <= n; ++i)
            accounts()->removeLoginAccount(QStringLiteral("user%1").arg(i));
    }
}

TEST_F(AccountDropDownX11, ThreeSavedLoginsOnTheScreen)
{
    saveLogins(3);
    CKxInputEdit *edit = field();
    ASSERT_TRUE(open(edit));
    const QImage list = kxtest::grabToFile(edit->popup(), QStringLiteral("drop-down-") + suffix());
    const QImage window
        = kxtest::grabToFile(host.get(), QStringLiteral("account-field-") + suffix());
    ASSERT_FALSE(list.isNull());
    ASSERT_FALSE(window.isNull());
    // The image is measured in device pixels and the widget in logical ones, so the ratio has to
    // be multiplied in.
    EXPECT_EQ(list.size(), edit->popup()->size() * list.devicePixelRatio());
    // Each row 24 (times the factor) high, with its delete button at the right.
    CKxTreelist *tree = edit->popup()->getTreelist();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(tree->visualRect(rowIndex(edit, row)).height(), f(24)) << row;
}

TEST_F(AccountDropDownX11, PickingDeletingAndARowThatWentMeanwhile)
{
    saveLogins(3);
    CKxInputEdit *edit = field();
    QSignalSpy picked(edit, &CKxInputEdit::changeUserAccount);
    QString pickedPassword;
    // The password is copied while the signal is being delivered, so nothing here depends on how
    // long the item lives afterwards.
    QObject::connect(edit, &CKxInputEdit::changeUserAccount,
        [&](CLoginAccountItem *item) { pickedPassword = item->m_strPassword; });
    CKxTreelist *tree = edit->popup()->getTreelist();

    ASSERT_TRUE(open(edit));
    // Stands for a click: the row is made current, then the release is reported. The rows are
    // user3, user2, user1, so row 1 is user2.
    tree->setCurrentIndex(rowIndex(edit, 1));
    emit tree->mouseRelease(rowIndex(edit, 1));
    // Checked without waiting, because the list has to be closed by the time the signal returns.
    EXPECT_FALSE(edit->popup()->isVisible());
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("user2"));
    EXPECT_EQ(pickedPassword, QStringLiteral("pw2"));
    EXPECT_TRUE(closedLook(edit));

    // Deleting the current account's row: gone from the store, the list closed; reopened it
    // shows the rest.
    ASSERT_TRUE(open(edit));
    // Row 1 is still user2. Deleting it leaves the field's text alone, which is why "user2" is
    // expected again further down.
    emit tree->contactsExClicked(rowIndex(edit, 1));
    EXPECT_FALSE(edit->popup()->isVisible());
    EXPECT_TRUE(closedLook(edit));
    EXPECT_EQ(saved(), QStringList({ QStringLiteral("user3"), QStringLiteral("user1") }));
    ASSERT_TRUE(open(edit));
    EXPECT_EQ(rows(edit), QStringList({ QStringLiteral("user3"), QStringLiteral("user1") }));

    // A saved login removed while the list was open: the click changes nothing but closes.
    accounts()->removeLoginAccount(QStringLiteral("user1"));
    // Row 1 is now user1, still listed but no longer in the store. No second pick may be reported
    // and the text has to stay.
    tree->setCurrentIndex(rowIndex(edit, 1));
    emit tree->mouseRelease(rowIndex(edit, 1));
    EXPECT_EQ(picked.size(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("user2"));
    EXPECT_FALSE(edit->popup()->isVisible());
    EXPECT_TRUE(closedLook(edit));

    // A release where no row is current closes it too; the next click opens it again.
    ASSERT_TRUE(open(edit));
    tree->setCurrentIndex(QModelIndex());
    emit tree->mouseRelease(QModelIndex());
    EXPECT_TRUE(closedLook(edit));
    // One click is enough only if the field knows that it is closed; had it still counted as open,
    // the click would have closed it.
    EXPECT_TRUE(open(edit));
}

TEST_F(AccountDropDownX11, TypingAndKeysWhileTheListIsOpen)
{
    saveLogins(3);
    CKxInputEdit *edit = field();
    CKxTreelist *tree = edit->popup()->getTreelist();
    kxtest::X11Input server;
    ASSERT_TRUE(server.isValid());
    // Without a window manager the X focus has to be set by hand. Call it only after open(), since
    // X gives the focus only to a window that is on the screen.
    const auto keyboardToList = [&] {
        server.focus(edit->popup()->winId());
        return kxtest::waitUntil(
            [&] { return tree->hasFocus() && edit->popup()->isActiveWindow(); });
    };
    // Text that matches no login in full, so the "user2" expected later can only come from the
    // list.
    edit->setText(QStringLiteral("us"));
    edit->setCursorPosition(2);

    ASSERT_TRUE(open(edit));
    ASSERT_TRUE(keyboardToList());
    // A known starting row: Down from row 0 has to reach row 1, which is user2.
    tree->setCurrentIndex(rowIndex(edit, 0));
    // The key travels through the X server and comes back as an event, so its effect has to be
    // waited for.
    server.tapKey(XK_Down);
    EXPECT_TRUE(kxtest::waitUntil([&] { return tree->currentIndex().row() == 1; }));
    EXPECT_TRUE(edit->popup()->isVisible());
    server.tapKey(XK_Return);
    EXPECT_TRUE(kxtest::waitUntil([&] { return !edit->popup()->isVisible(); }));
    EXPECT_EQ(edit->text(), QStringLiteral("user2"));
    EXPECT_TRUE(closedLook(edit));

    ASSERT_TRUE(open(edit));
    ASSERT_TRUE(keyboardToList());
    // Escape closes without picking, so the text from the pick before stays.
    server.tapKey(XK_Escape);
    EXPECT_TRUE(kxtest::waitUntil([&] { return !edit->popup()->isVisible(); }));
    EXPECT_EQ(edit->text(), QStringLiteral("user2"));

    // A letter goes on in the field and closes the list.
    ASSERT_TRUE(open(edit));
    ASSERT_TRUE(keyboardToList());
    // The letter is typed while the list has the keyboard, yet it lands at the end of the field's
    // text: "user2" becomes "user2k".
    server.tapKey(XK_k);
    EXPECT_TRUE(kxtest::waitUntil([&] { return !edit->popup()->isVisible(); }));
    EXPECT_EQ(edit->text(), QStringLiteral("user2k"));
    EXPECT_TRUE(closedLook(edit));

    // Without saved logins the button only reports the text.
    for (const QString &name : saved())
        accounts()->removeLoginAccount(name);
    // Created only now, so that it counts this click alone and none of the earlier ones.
    QSignalSpy searched(edit, &CKxInputEdit::searchText);
    edit->button()->click();
    EXPECT_EQ(searched.size(), 1);
    EXPECT_FALSE(edit->isDropDownOpen());
    EXPECT_FALSE(edit->popup()->isVisible());
}
