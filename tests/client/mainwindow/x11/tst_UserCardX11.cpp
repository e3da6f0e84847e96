// The contact card over the real core: the card store, the server's card filling the waiting
// panel, the name line and the placement beside the main window.
#include "PopupsX11.h"

#include "controls/CKxPushButton.h"
#include "directory/org/CIMVCardModel.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxTextEdit.h"
#include "mainwindow/CKxUserInformation.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeShellOpen.h"

#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace kxwidgettest;

namespace {

// Each test starts with a main window already on screen and a card on which no user has been set.
// SetUp builds the card last and TearDown destroys it first, so the card lives within the life of
// the main window it is placed beside. Tests call storeCard when the contact must be known before
// setUser, and leave it out when the wait for the server is what they check.
class UserCardX11 : public PopupsX11
{
protected:
    void SetUp() override
    {
        PopupsX11::SetUp();
        // A fatal failure inside the base SetUp leaves just that function, so it has to be asked
        // for here before the main window is touched.
        if (HasFatalFailure())
            return;
        mainWindow.window.setGeometry(0, 100, f(280), f(600));
        mainWindow.window.show();
        // Showing a window on X11 finishes some time after the call, hence the wait for exposure.
        // On a timeout the ASSERT returns with card still null, which reset in TearDown accepts.
        ASSERT_TRUE(
            kxtest::waitUntil([this] { return mainWindow.window.windowHandle()->isExposed(); }));
        card = std::make_unique<CKxUserInformation>();
    }
    void TearDown() override
    {
        card.reset();
        mainWindow.window.hide();
        PopupsX11::TearDown();
    }
    // The card of a user in the store: asked for and waited for.
    void storeCard(const QString &uid)
    {
        CIMVCardModel *cards = hub()->getVCardModel();
        cards->fetchUserVCardInfo(uid);
        // Null means the card has not arrived yet, so the lookup is repeated. The unique_ptr owns
        // what the lookup returns and frees it after each try.
        ASSERT_TRUE(kxtest::waitUntil([&] {
            std::unique_ptr<CIMVCardParam> c(cards->getUserVCardInfo(uid, false));
            return c != nullptr;
        }));
    }

    std::unique_ptr<CKxUserInformation> card;
};

} // namespace

TEST_F(UserCardX11, TheWaitingPanelIsFilledByTheServersCard)
{
    EXPECT_EQ(card->size(), QSize(f(348), f(163)));
    // The mask keeps the low twelve bits, so flags above them do not take part in the comparison.
    EXPECT_EQ(card->windowFlags() & 0xFFF, Qt::WindowFlags(0x80D));
    card->setUser(QStringLiteral("bob"), false);
    EXPECT_EQ(card->nameEdit()->toPlainText(), QStringLiteral("bob"));
    // The card itself is not shown yet, so isVisible would be false for its children in either
    // state; isHidden still tells them apart.
    EXPECT_TRUE(card->infoFrame()->isHidden());
    EXPECT_TRUE(card->departmentEdit()->isHidden());
    EXPECT_FALSE(card->loadingPanel()->isHidden());
    ASSERT_EQ(card->ShowPopup(false, QPointF(f(100), 300)), 0);
    kxtest::grabToFile(card.get(), QStringLiteral("card_waiting_%1").arg(suffix()));
    // No second setUser is made: the open card has to take in the server's answer by itself. The
    // name line is the signal to go on, as it changes from the bare id to name, dash and position.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return card->nameEdit()->toPlainText() == QStringLiteral("Bob Builder - Engineer");
    }));
    EXPECT_TRUE(card->loadingPanel()->isHidden());
    EXPECT_TRUE(card->infoFrame()->isVisible());
    EXPECT_TRUE(card->departmentEdit()->isVisible());
    EXPECT_EQ(card->departmentEdit()->toPlainText(), QStringLiteral("Platform Services"));
    EXPECT_EQ(card->departmentLabel()->toPlainText(), QStringLiteral("Department: "));
    EXPECT_EQ(card->mailEdit()->toPlainText(), QStringLiteral("bob@example.com"));
    EXPECT_EQ(card->mobileEdit()->toPlainText(), QStringLiteral("13800000001"));
    EXPECT_EQ(card->phoneEdit()->toPlainText(), QStringLiteral("0571-1234"));
    EXPECT_EQ(card->mobileEdit()->height(), f(18));
    EXPECT_EQ(card->departmentEdit()->height(), f(35));
    EXPECT_EQ(card->departmentEdit()->width(), f(280));
    EXPECT_EQ(card->noteEdit()->width(), f(225));
    // findChildren searches the whole tree below the card, so text fields without an accessor are
    // covered too.
    for (CKxTextEdit *edit : card->findChildren<CKxTextEdit *>())
        EXPECT_TRUE(edit->isReadOnly());
    kxtest::grabToFile(card.get(), QStringLiteral("card_bob_%1").arg(suffix()));
}

TEST_F(UserCardX11, TheSameUserIsReadAgainOnlyWhenForced)
{
    storeCard(QStringLiteral("carol"));
    // The card is already in the store, so the read count and the name can be checked at once,
    // without a wait.
    card->setUser(QStringLiteral("carol"), false);
    EXPECT_EQ(card->cardReads(), 1);
    // No position: the name alone.
    EXPECT_EQ(card->nameEdit()->toPlainText(), QStringLiteral("Carol"));
    EXPECT_TRUE(card->loadingPanel()->isHidden());
    // The altered text is a marker: a new read would overwrite it, so its survival shows that the
    // unforced call left the fields alone, and its loss that the forced one filled them again.
    card->nameEdit()->setPlainText(QStringLiteral("changed"));
    card->setUser(QStringLiteral("carol"), false);
    EXPECT_EQ(card->cardReads(), 1);
    EXPECT_EQ(card->nameEdit()->toPlainText(), QStringLiteral("changed"));
    card->setUser(QStringLiteral("carol"), true);
    EXPECT_EQ(card->cardReads(), 2);
    EXPECT_EQ(card->nameEdit()->toPlainText(), QStringLiteral("Carol"));
}

TEST_F(UserCardX11, TheArrowFollowsTheMainWindowsPlace)
{
    storeCard(QStringLiteral("bob"));
    card->setUser(QStringLiteral("bob"), false);
    struct Row
    {
        const char *name;
        int mainX;
        POPUP_ARROW_DIRECT arrow;
        bool atMainWindowsEdge;
    };
    // The point is the same in both rows and just the main window moves, so a change of arrow
    // comes from the window's place alone.
    const QPoint point(f(150), 400);
    for (const Row &row : { Row { "far left", 0, POPUP_ARROW_LEFT, true },
             Row { "room on the left", f(900), POPUP_ARROW_RIGHT, false } }) {
        SCOPED_TRACE(row.name);
        mainWindow.window.move(row.mainX, 100);
        // A move on X11 also takes effect after the call. Showing the card earlier could place it
        // by the main window's old position.
        ASSERT_TRUE(kxtest::waitUntil([&] { return mainWindow.window.x() == row.mainX; }));
        ASSERT_EQ(card->ShowPopup(false, point), 0);
        EXPECT_EQ(card->arrowDirection(), row.arrow);
        const QRect main = mainWindow.window.frameGeometry();
        const QRect at = card->geometry();
        // QRect::right() is left + width - 1: a frame 280 wide at x 0 ends at 279, so a card
        // starting at 279 or further right passes.
        if (row.atMainWindowsEdge)
            EXPECT_GE(at.left(), main.right()) << "right of the main window";
        else
            EXPECT_LE(at.right(), point.x()) << "left of the point";
        EXPECT_LE(at.top(), point.y());
        EXPECT_GE(at.bottom(), point.y());
        card->hide();
    }
    // Without a main window there is nothing to show it by.
    IMainWindowOps::install(nullptr);
    EXPECT_EQ(card->ShowPopup(false, point), -1);
    // The check above is an EXPECT, so this line is reached even when it fails and the fixture's
    // window is registered again.
    IMainWindowOps::install(&mainWindow);
}

TEST_F(UserCardX11, APressInTheMainWindowIsReported)
{
    // The card is built anew once the child exists, so its constructor runs with the child already
    // in the main window's tree.
    card.reset();
    auto *child = new QWidget(&mainWindow.window);
    child->setGeometry(0, 0, 50, 50);
    child->show();
    card = std::make_unique<CKxUserInformation>();
    QSignalSpy presses(card.get(), &CKxUserInformation::buttonPress);
    // A window of its own is not the main window's.
    QWidget other;
    QTest::mousePress(&other, Qt::LeftButton);
    QTest::mouseRelease(&other, Qt::LeftButton);
    EXPECT_EQ(presses.size(), 0);
    // A child's press also reaches its parents: the owner hides the card on the first.
    QTest::mousePress(child, Qt::LeftButton);
    QTest::mouseRelease(child, Qt::LeftButton);
    EXPECT_GE(presses.size(), 1);
}

TEST_F(UserCardX11, TheMailButtonWritesToTheShownAddressOnly)
{
    auto shell = std::make_shared<FakeShellOpen>();
    // The fake records requests in place of opening them. The test keeps its own pointer to read
    // them, and keeps the former opener to put back at the end.
    const std::shared_ptr<IShellOpen> previous = KxPlatform::setShellOpen(shell);
    struct Row
    {
        const char *uid;
        QStringList mails;
    };
    // carol's card has no mail: nothing is written to.
    for (const Row &row :
        { Row { "bob", { QStringLiteral("mailto:bob@example.com;") } }, Row { "carol", {} } }) {
        SCOPED_TRACE(row.uid);
        // Without this, bob's request would still be in the list when carol's row expects an empty
        // one.
        shell->clear();
        storeCard(QString::fromLatin1(row.uid));
        card->setUser(QString::fromLatin1(row.uid), true);
        ASSERT_EQ(card->ShowPopup(false, QPointF(f(100), 300)), 0);
        ASSERT_TRUE(kxtest::waitUntil([&] { return card->windowHandle()->isExposed(); }));
        QTest::mouseClick(card->mailButton(), Qt::LeftButton);
        QStringList urls;
        for (const FakeShellOpen::Request &r : shell->requests())
            urls << r.url.toString();
        // Comparing whole lists checks the number of requests as well: a second mail for bob would
        // fail just as a wrong address would.
        EXPECT_EQ(urls, row.mails);
        card->hide();
    }
    KxPlatform::setShellOpen(previous);
}
