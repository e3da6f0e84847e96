// The search box and the pop-ups together in a test main window over the real core signed in
// as alice: the recent searches on focus, a colleague's name giving the directory's section,
// the information windows of a colleague and of the own user opened from the results' menu
// with the server's cards, the contact card beside a result row, and the unread senders'
// pop-up at the work area's corner.
#include "SearchX11.h"

#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "directory/org/CIMSearchHistoryModel.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/CUIPushButton.h"
#include "foundation/Localizer.h"
#include "mainwindow/CInformationDialog.h"
#include "mainwindow/CKxOrganizationController.h"
#include "mainwindow/CKxTrayMessageDlg.h"
#include "mainwindow/CKxUserInformation.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeWindowFacility.h"
#include "runtime/CUserSettings.h"
#include "store/CMessageNotificationManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QAction>
#include <QApplication>
#include <QDesktopWidget>

#include <memory>
#include <vector>

using namespace kxwidgettest;

namespace {

// The main window's part the box and the pop-ups reach: it records every call and opens the
// real information window, as the main window does.
class SearchWindowHost : public kxclienttest::RecordingMainWindow
{
public:
    void showInformationDialog(const QString &jid) override
    {
        RecordingMainWindow::showInformationDialog(jid);
        auto dialog = std::make_unique<CInformationDialog>(jid);
        dialog->showUser(jid);
        dialog->move(window.frameGeometry().right() + 20, 100);
        dialog->show();
        dialogs.push_back(std::move(dialog));
    }
    std::vector<std::unique_ptr<CInformationDialog>> dialogs;
};

class SearchWindowX11 : public SearchX11
{
protected:
    void SetUp() override
    {
        SearchX11::SetUp();
        if (HasFatalFailure())
            return;
        IMainWindowOps::install(&main);
        hub()->getUserAccount()->getUserSettings()->setNotifyPopupCount(20);
        CKxTrayMessageDlg::resetAppliedSkinColor();
    }
    void TearDown() override
    {
        card.reset();
        popup.reset();
        main.dialogs.clear();
        IMainWindowOps::install(&mainWindow);
        SearchX11::TearDown();
    }
    // Opens the row's menu in the result list and picks its information entry.
    void informationFromMenu(int row)
    {
        const QModelIndex index = list->treeModel()->index(row, 0);
        list->setCurrentIndex(index);
        edit->showResultMenu(index);
        ASSERT_TRUE(edit->isMenuShown());
        CKxMenu *menu = edit->organizationController()->menu();
        const QString wanted
            = Localizer::GetInstance()->Translate(QStringLiteral("IDS_MENU_INFORMATION"));
        QAction *information = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == wanted)
                information = action;
        ASSERT_NE(information, nullptr);
        information->trigger();
        menu->hide();
    }
    // Until the server's card filled the window: without it only the name is known.
    bool waitForCard(CInformationDialog *dialog, const QString &name, const QString &mail)
    {
        return kxtest::waitUntil([&] {
            return dialog->windowHandle() && dialog->windowHandle()->isExposed()
                && dialog->nameField()->text() == name
                && dialog->value(CInformationDialog::Email)->text() == mail;
        });
    }

    SearchWindowHost main;
    CKxRosterSearchEdit *edit = nullptr;
    CKxTreelist *list = nullptr;
    std::unique_ptr<CKxUserInformation> card;
    std::unique_ptr<CKxTrayMessageDlg> popup;
};

} // namespace

TEST_F(SearchWindowX11, TheBoxAndThePopupsOverTheSignedInCore)
{
    // A recent search, shown with the search page brought forward when the field gets the focus.
    CIMSearchHistoryModel *history = hub()->getSearchHistoryModel();
    const QString me = hub()->getUserAccount()->getUserId();
    history->setSearchKey(me, QStringLiteral("Bob"), SEARCHHISTORY_MODEL_TYPE_ORG);
    const QList<CIMSearchHistroyItem> stored
        = history->getSearchHistory(me, QString(), SEARCHHISTORY_MODEL_TYPE_ORG);
    ASSERT_EQ(stored.size(), 1);
    QWidget &window = main.window;
    window.setGeometry(0, 100, f(300), f(600));
    edit = new CKxRosterSearchEdit(&window, 2);
    edit->setGeometry(f(10), f(10), f(280), f(30));
    list = new CKxTreelist(&window);
    list->setGeometry(0, f(50), f(300), f(550));
    edit->setResultList(list);
    edit->setSearchPause(60 * 60 * 1000);
    edit->setSearchReady(true);
    window.show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return window.windowHandle()->isExposed(); }));
    window.activateWindow();
    kxtest::X11Input server;
    if (server.isValid())
        server.focus(window.winId());
    ASSERT_TRUE(kxtest::waitUntil([&] { return window.isActiveWindow(); }));

    edit->setFocus();
    ASSERT_TRUE(kxtest::waitUntil([&] { return list->treeModel()->rowCount() == 3; }));
    EXPECT_EQ(jids(list),
        (QStringList { QStringLiteral("&want_search&"),
            stored.first().getId() + QStringLiteral("&want_search&"),
            QStringLiteral("&clear_search&") }));
    EXPECT_TRUE(main.calls.contains(QStringLiteral("setMainTabIndex(4)")));
    kxtest::grabToFile(&window, QStringLiteral("window_history_%1").arg(suffix()));

    // A colleague's name: the directory's section with her row.
    const QString organisation = QStringLiteral("@/organization_title/");
    ASSERT_TRUE(search(edit, list, QStringLiteral("Bob"), QStringLiteral("bob")));
    EXPECT_EQ(jids(list), (QStringList { organisation, QStringLiteral("bob") }));
    EXPECT_EQ(list->currentIndex().row(), 1);
    kxtest::grabToFile(&window, QStringLiteral("window_search_%1").arg(suffix()));

    // The colleague's information window from the row's menu, with the server's card.
    ASSERT_NO_FATAL_FAILURE(informationFromMenu(1));
    ASSERT_EQ(main.dialogs.size(), 1u);
    CInformationDialog *colleague = main.dialogs.back().get();
    ASSERT_TRUE(
        waitForCard(colleague, QStringLiteral("Bob Builder"), QStringLiteral("bob@example.com")));
    EXPECT_FALSE(colleague->isOwnUser());
    EXPECT_EQ(
        colleague->value(CInformationDialog::Email)->text(), QStringLiteral("bob@example.com"));
    EXPECT_EQ(colleague->value(CInformationDialog::Department)->text(),
        QStringLiteral("Platform Services"));
    EXPECT_EQ(colleague->value(CInformationDialog::Position)->text(), QStringLiteral("Engineer"));
    EXPECT_TRUE(colleague->friendButton()->isVisible());
    kxtest::grabToFile(colleague, QStringLiteral("window_information_bob_%1").arg(suffix()));

    // The contact card beside the colleague's row.
    const QRect rowRect = list->visualRect(list->treeModel()->index(1, 0));
    const QPoint point
        = list->viewport()->mapToGlobal(QPoint(rowRect.right(), rowRect.center().y()));
    card = std::make_unique<CKxUserInformation>();
    card->setUser(QStringLiteral("bob"), false);
    ASSERT_EQ(card->ShowPopup(false, QPointF(point)), 0);
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return card->nameEdit()->toPlainText() == QStringLiteral("Bob Builder - Engineer");
    }));
    EXPECT_EQ(card->mailEdit()->toPlainText(), QStringLiteral("bob@example.com"));
    ASSERT_TRUE(kxtest::waitUntil([&] { return card->windowHandle()->isExposed(); }));
    // The main window is at the screen's left: the card stands right of it, over the row.
    const QRect at = card->geometry();
    EXPECT_GE(at.left(), window.frameGeometry().right());
    EXPECT_LE(at.top(), point.y());
    EXPECT_GE(at.bottom(), point.y());
    kxtest::grabToFile(card.get(), QStringLiteral("window_card_bob_%1").arg(suffix()));
    card->hide();

    // The own user's information window from the own row's menu.
    ASSERT_TRUE(search(edit, list, QStringLiteral("Alice"), QStringLiteral("alice")));
    EXPECT_EQ(jids(list), (QStringList { organisation, QStringLiteral("alice") }));
    ASSERT_NO_FATAL_FAILURE(informationFromMenu(1));
    ASSERT_EQ(main.dialogs.size(), 2u);
    CInformationDialog *own = main.dialogs.back().get();
    ASSERT_TRUE(
        waitForCard(own, QStringLiteral("Alice Liddell"), QStringLiteral("alice@example.com")));
    EXPECT_TRUE(own->isOwnUser());
    EXPECT_EQ(own->value(CInformationDialog::Email)->text(), QStringLiteral("alice@example.com"));
    // The signature comes with the profile's own answer.
    EXPECT_TRUE(kxtest::waitUntil(
        [&] { return own->signature()->toPlainText() == QStringLiteral("first words"); }));
    EXPECT_TRUE(own->changePhotoButton()->isVisible());
    kxtest::grabToFile(own, QStringLiteral("window_information_alice_%1").arg(suffix()));

    // The unread senders at the work area's corner above a bottom taskbar.
    CMessageNotificationManager *unread = hub()->getUserAccount()->getMessageNotificationManager();
    ASSERT_NE(unread, nullptr);
    struct Sender
    {
        const char *jid;
        const char *name;
        const char *text;
    };
    for (const Sender &s : { Sender { "bob", "Bob Builder", "about the build" },
             Sender { "carol", "Carol", "lunch?" } }) {
        CMessageNotificationItem item;
        item.m_strJID = QString::fromLatin1(s.jid);
        item.m_nJIDType = 1;
        item.m_strName = QString::fromLatin1(s.name);
        item.m_strText = QString::fromLatin1(s.text);
        item.m_strMsgId = QStringLiteral("m-") + QString::fromLatin1(s.jid);
        unread->addNewMessage(&item);
    }
    auto fake = std::make_shared<FakeWindowFacility>();
    KxPlatform::ScopedOverride<IWindowFacility> scope(&KxPlatform::setWindowFacility, fake);
    const QRect screen = QApplication::desktop()->geometry();
    fake->taskbarSet = true;
    fake->taskbar = TaskbarPlace::fromScreen(screen, screen.adjusted(0, 0, 0, -f(40)));
    popup = std::make_unique<CKxTrayMessageDlg>();
    popup->showNearTray(QRect(), QRect());
    ASSERT_TRUE(kxtest::waitUntil([&] { return popup->windowHandle()->isExposed(); }));
    EXPECT_EQ(
        jids(popup->list()), (QStringList { QStringLiteral("carol"), QStringLiteral("bob") }));
    const QRect tray = popup->frameGeometry();
    EXPECT_EQ(tray.right(), screen.right());
    EXPECT_EQ(tray.bottom(), screen.bottom() - f(40) + f(4));
    EXPECT_EQ(popup->height(), f(70) + 2 * f(50));
    kxtest::grabToFile(popup.get(), QStringLiteral("window_tray_%1").arg(suffix()));
}
