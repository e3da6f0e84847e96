// The group system notices over a core signed in to the local server as alice (owner of Ops,
// with bob; bob owns Other; carol belongs to nothing), from team notices in the real store:
// the state of each kind of card, the merging of repeated cards, agree and reject sending the
// team command and changing the card at once, a right click doing nothing, a reload computing
// the states again from the store and the team model, the invitation and application that two
// kx-testpeer users send, titles drawn as plain text, and grabs of both windows at both factors.
// The read list of a group message that two kx-testpeer members have read, as one snapshot.
#include "KxClientCoreTest.h"
#include "KxGrab.h"
#include "KxTestPeerProcess.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "controls/CKxControls.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "history/CKxGroupSystemNoticeModel.h"
#include "history/CKxGroupSystemNoticeView.h"
#include "history/CMessageConfirm.h"
#include "history/CShowMessageList.h"
#include "history/ckxGroupSystemNoticeDialog.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"
#include "store/CMessageHistoryItems.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using kxclienttest::TEAM_OPS;
using kxclienttest::TEAM_OTHER;

namespace {

// The constants are turned into QString once here, because the model, the cards and the peer
// commands compare and send QString ids, while Notice keeps the raw literals.
const QString OPS = QString::fromLatin1(TEAM_OPS);
const QString OTHER = QString::fromLatin1(TEAM_OTHER);

// One system notice in short form. store() turns it into a full CMessageItem with a JSON body, so
// a table row needs only the fields that decide the card.
struct Notice
{
    // Goes into m_nSubType as it is. The tables use 1 for an invitation, 2 for an application, 3
    // for a rejection, 5 for a departure, 11 for a dismissed team, 18 for a removal and 19 for an
    // accepted invitation.
    int subType;
    const char *team; // null: a body that does not read
    // For sub-types 1 and 2 this is the inviter or the applicant. For 3 and 19 it is the person
    // the answer is about, and op names who answered.
    const char *from;
    // When empty, store() leaves the "operator" key out of the body altogether instead of writing
    // an empty one.
    const char *op = ""; // the operator of sub-types 3 and 19
    const char *teamName = "";
};

// The part of a model item that the tables compare. For a dismissal, a removal or a rejection of
// the user the person is the user; for a Joined card it is the inviter.
struct Card
{
    int state;
    QString team;
    QString person;
    // EXPECT_EQ on two QList<Card> compares element by element through this, so the order and the
    // number of cards count as well.
    bool operator==(const Card &o) const
    {
        return state == o.state && team == o.team && person == o.person;
    }
};

// Lets gtest print a failed comparison as readable cards instead of raw bytes. It has to stay in
// the namespace of Card to be found by argument lookup.
std::ostream &operator<<(std::ostream &out, const Card &c)
{
    return out << "{" << c.state << ", " << c.team.toStdString() << ", " << c.person.toStdString()
               << "}";
}

class GroupSystemNotices : public kxclienttest::ClientCoreTest
{
protected:
    // Brings the client to a signed-in state in which the model already knows the members of Ops.
    // States such as Joined and AgreedByMe depend on that membership, so no test may start before
    // it has arrived.
    void SetUp() override
    {
        startClientCore(fixture());
        // A failed ASSERT inside startClientCore() leaves only that function, so SetUp has to stop
        // by itself before it touches a core that did not start.
        if (HasFatalFailure())
            return;
        runPostLoginSteps();
        CKxControls::setFontName(KxClient::skinStyle()->getFontName());
        CKxControls::setFontSize(KxClient::skinStyle()->getFontSize());
        login("alice", "alice-pass");
        ASSERT_TRUE(waitForMembers(OPS, opsMembers()));
    }
    // The data the local server starts with, and how many members it gives Ops.
    virtual const char *fixture() const { return kxclienttest::kClientFixture; }
    // Must match the member count of Ops in fixture(). SetUp waits for this number and fails when
    // it does not come.
    virtual int opsMembers() const { return 2; }
    // Takes things down in reverse: windows first, then the style and the event singleton they
    // use, and the core last.
    void TearDown() override
    {
        dialog.reset();
        // Objects given to deleteLater() normally die only in an event loop. Sending their events
        // here destroys them while the skin style and the core still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The factor, style sheet and control font are shared by the whole process.
        // BothWindowsAtBothFactors ends with the factor at 1.5, which would otherwise carry over
        // into the next test.
        KxClient::setUIFactor(1.0);
        CUIEventInstance::Release();
        KxClient::releaseSkinStyle();
        qApp->setStyleSheet(QString());
        CKxControls::setFontName(QStringLiteral("Arial"));
        CKxControls::setFontSize(12);
        ClientCoreTest::TearDown();
    }

    static CMessageHistoryManager *history()
    {
        return CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
    }
    // Stores the notices, the first one the newest (the store's order).
    void store(const QList<Notice> &notices)
    {
        // Only notices stored by an earlier call are removed, so each table row starts without
        // those of the row before. Notices that arrived from the server are not in m_stored and
        // stay.
        for (const QString &id : qAsConst(m_stored))
            history()->removeMessageHistoryItem(id);
        m_stored.clear();
        int n = 0;
        for (const Notice &notice : notices) {
            CMessageItem item;
            // m_nNext keeps counting over all calls within a test, so an id is not used again
            // after its notice was removed.
            item.m_strMsgID = QStringLiteral("notice-%1-%2").arg(++m_nNext).arg(n);
            item.m_strScene = QStringLiteral("p2p");
            item.m_nJidType = JID_TYPE_GROUP_NOTICE;
            item.m_nType = 2;
            item.m_nSubType = notice.subType;
            item.m_strFromJID = QStringLiteral("server");
            item.m_strToJID = QStringLiteral("alice");
            if (notice.team) {
                QJsonObject body { { "team_id", notice.team }, { "from", notice.from },
                    { "teamname", notice.teamName } };
                // Tests for the empty string, not for null: op is "" by default and is read here
                // without a null check, so a table must not pass nullptr.
                if (*notice.op)
                    body.insert("operator", notice.op);
                item.m_strBody = QString::fromUtf8(QJsonDocument(body).toJson());
            } else {
                // Text that cannot be parsed as JSON, for the card of an unreadable body.
                item.m_strBody = QStringLiteral("{not json");
            }
            // Each further notice is one minute older: the first gets 11:59:00, the second
            // 11:58:00. The minute is padded to two digits, and the scheme holds for up to 60
            // notices in one call.
            item.m_strStamp = QStringLiteral("2026-06-15 11:%1:00").arg(59 - n, 2, 10, QChar('0'));
            ++n;
            item.m_nMsgState = MSG_STATE_SENT;
            // On failure this returns from store() alone, which is why a caller that loops over
            // rows checks HasFatalFailure() afterwards.
            ASSERT_TRUE(history()->addMessageHistory(&item));
            m_stored << item.m_strMsgID;
        }
    }
    // Copies state, team and person out of the model in row order, so the result stays valid after
    // the next reload.
    QList<Card> cards() const
    {
        QList<Card> out;
        CKxGroupSystemNoticeModel *model = dialog->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const CKxGroupSystemNoticeItem *n = model->notice(r);
            out.append({ n->m_nState, n->m_strTeamId, n->m_strPersonId });
        }
        return out;
    }
    // Makes a new dialog in place of any earlier one and returns once it is on screen. The dialog
    // reads the store while opening, so a test that calls store() first needs no ReloadNotices().
    ckxGroupSystemNoticeDialog *open()
    {
        dialog.reset(new ckxGroupSystemNoticeDialog);
        // The unique_ptr owns the dialog. If closing also deleted it, reset() would delete it a
        // second time.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->move(100, 50);
        dialog->show();
        // The X server maps a window asynchronously, and clicks and grabs need it exposed. EXPECT
        // is used because ASSERT cannot return from a function that has a result.
        EXPECT_TRUE(kxtest::waitUntil([this] { return dialog->windowHandle()->isExposed(); }));
        QApplication::processEvents();
        return dialog.get();
    }
    // In viewport coordinates, so the result changes with scrolling and has to be fetched again
    // after it.
    QRect rowRect(int row) const
    {
        return dialog->view()->visualRect(dialog->model()->index(row, 0));
    }
    // Presses and releases at the centre of the area, which must be in viewport coordinates as
    // rowRect() and the view's area functions give them.
    void click(QRect area, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(dialog->view()->viewport(), button, {}, area.center());
    }
    // How many pixels of the viewport's picture inside the area are clearly blue.
    int bluePixels(const QRect &area) const
    {
        const QImage image = dialog->view()->viewport()->grab().toImage();
        // The area is in logical pixels and the grabbed image in device pixels. At a ratio of 2,
        // the logical point (10, 20) is read at (20, 40); one sample is taken per logical pixel.
        const qreal ratio = dialog->view()->viewport()->devicePixelRatioF();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(int(x * ratio), int(y * ratio));
                // The comparison adds 1 or 0. White and the light grey around the cards have a
                // high blue value too, but fail on red and green, so they do not count.
                count += c.blue() > 150 && c.red() < 120 && c.green() < 120;
            }
        return count;
    }
    // A running total of what the server has received. The tests take the number before an action
    // and compare with it, never with a fixed count.
    int commands(const char *cid) const
    {
        return teamServer().receivedOf(QString::fromLatin1(cid)).size();
    }
    // Looks at the client's own team model, where isTeamMember() asks about the server. The two
    // can differ for a while after an answer. The member data found is thrown away.
    static bool inModel(const QString &team, const QString &who)
    {
        CTeamMemberParam member;
        return CIMModels::GetInstance()->GetGroupModel()->findGroupMember(team, who, member);
    }
    // Every command the client sent before this one has reached the server once this one has.
    void flushCommands()
    {
        // A check that nothing was sent proves little right after a click, since a command could
        // still be under way. Waiting for this later get_team to arrive first gives such a check
        // its meaning.
        const int before = commands("get_team");
        CIMBussHandlers::GetInstance()->GetGroupHandler()->getGroupInfo(OPS);
        ASSERT_TRUE(kxtest::waitUntil([&] { return commands("get_team") > before; }));
    }
    // True only when the process starts and then reports event 50 with code 0 in time. A reply
    // without a code reads as -1 and counts as a failure.
    bool startPeer(kxtest::TestPeer &peer, const QString &root, const char *user)
    {
        kxtest::TestPeer::Options o;
        o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
        o.imPort = servers->imServer()->port();
        o.httpsPort = servers->httpServer()->httpsPort();
        o.user = QString::fromLatin1(user);
        // Follows the password pattern of the fixture users, so "bob" signs in with "bob-pass".
        o.password = o.user + QStringLiteral("-pass");
        o.root = root;
        o.caFile = s_ca->caPath();
        return peer.start(o) && peer.waitForEvent(50, 20000).value("code").toInt(-1) == 0;
    }

    std::unique_ptr<ckxGroupSystemNoticeDialog> dialog;
    QStringList m_stored;
    int m_nNext = 0;
};

// Ops with eight members, among them bob and carol.
class ReadListOfPeers : public GroupSystemNotices
{
protected:
    // SetUp of the base class reads both overrides, so the larger team is loaded and waited for
    // without a SetUp of its own.
    const char *fixture() const override { return kxclienttest::kTeamFixture; }
    int opsMembers() const override { return 8; }
};

// One case of the state table: the notices put into the store and the complete list of cards
// expected from them.
struct StateRow
{
    const char *name;
    QList<Notice> notices; // newest first
    QList<Card> cards;
};

} // namespace

// Opens the dialog once on an empty store and then, for each row, replaces the notices, reloads
// and compares the whole list of cards.
TEST_F(GroupSystemNotices, StatesAndMergingByTable)
{
    const QString me = QStringLiteral("alice");
    // Position means age: in { 5 carol, 2 carol } the departure is the newer one, so the
    // application before it must have been agreed; the other way round it still waits. In the row
    // of the answered card, the newest rejection of carol swallows her older 2 and 19, while
    // dave's application stays, so four notices give two cards.
    const StateRow rows[] = {
        { "a dismissed team and a removal are the user's team cards",
            { { 11, TEAM_OTHER, "bob" }, { 18, TEAM_OTHER, "bob" } },
            { { TeamDismissed, OTHER, me }, { LeftTeam, OTHER, me } } },
        { "an invitation to a team whose inviter the model holds is joined",
            { { 1, TEAM_OPS, "bob" } }, { { Joined, OPS, "bob" } } },
        { "an invitation to a team the user is not in waits", { { 1, TEAM_OTHER, "bob" } },
            { { InvitePending, OTHER, "bob" } } },
        { "two invitations give the first card",
            { { 1, TEAM_OTHER, "bob" }, { 1, TEAM_OTHER, "bob" } },
            { { InvitePending, OTHER, "bob" } } },
        { "an application waits", { { 2, TEAM_OPS, "carol" } },
            { { RequestPending, OPS, "carol" } } },
        { "an applicant already a member was agreed", { { 2, TEAM_OPS, "bob" } },
            { { AgreedByMe, OPS, "bob" } } },
        { "an application after a departure notice was agreed",
            { { 5, TEAM_OPS, "carol" }, { 2, TEAM_OPS, "carol" } },
            { { AgreedByMe, OPS, "carol" } } },
        { "a departure notice of someone else changes nothing",
            { { 5, TEAM_OPS, "dave" }, { 2, TEAM_OPS, "carol" } },
            { { RequestPending, OPS, "carol" } } },
        { "a departure notice after the application changes nothing",
            { { 2, TEAM_OPS, "carol" }, { 5, TEAM_OPS, "carol" } },
            { { RequestPending, OPS, "carol" } } },
        { "rejections: of the user, by the user, by another manager",
            { { 3, TEAM_OTHER, "alice", "bob" }, { 3, TEAM_OPS, "carol", "alice" },
                { 3, TEAM_OPS, "dave", "bob" } },
            { { RejectedMe, OTHER, me }, { RejectedByMe, OPS, "carol" },
                { RejectedByOther, OPS, "dave" } } },
        { "accepted invitations: of the user, by the user's invitation, by another's",
            { { 19, TEAM_OTHER, "alice", "bob" }, { 19, TEAM_OPS, "carol", "alice" },
                { 19, TEAM_OPS, "dave", "bob" } },
            { { AgreedByMe, OTHER, me }, { AgreedByMe, OPS, "carol" },
                { AgreedByOther, OPS, "dave" } } },
        { "an answered card hides the older notices of the same person and team",
            { { 3, TEAM_OPS, "carol", "alice" }, { 2, TEAM_OPS, "carol" },
                { 19, TEAM_OPS, "carol", "bob" }, { 2, TEAM_OPS, "dave" } },
            { { RejectedByMe, OPS, "carol" }, { RequestPending, OPS, "dave" } } },
        { "team cards do not hide what follows", { { 1, TEAM_OPS, "bob" }, { 1, TEAM_OPS, "bob" } },
            { { Joined, OPS, "bob" }, { Joined, OPS, "bob" } } },
        { "other sub-types give no card",
            { { 4, TEAM_OPS, "carol" }, { 5, TEAM_OPS, "carol" }, { 6, TEAM_OPS, "carol" } }, {} },
        { "a body that does not read is an empty dismissed card", { { 2, nullptr, "" } },
            { { TeamDismissed, QString(), QString() } } },
        { "no notices", {}, {} },
    };
    open();
    for (const StateRow &row : rows) {
        // Adds the row's name to each failure below, as every row fails at the same line.
        SCOPED_TRACE(row.name);
        store(row.notices);
        if (HasFatalFailure())
            return;
        dialog->ReloadNotices();
        EXPECT_EQ(cards(), row.cards);
    }
}

TEST_F(GroupSystemNotices, CardTextsNamesAndTimes)
{
    // Three notices give two cards: the equal invitations merge, and the rejection stays as the
    // second row.
    store({ { 1, TEAM_OTHER, "bob", "", "Other" }, { 1, TEAM_OTHER, "bob", "", "Other" },
        { 3, TEAM_OTHER, "alice", "bob", "<b>Other</b>" } });
    open();
    ASSERT_EQ(dialog->model()->rowCount(), 2);
    const CKxGroupSystemNoticeItem *invite = dialog->model()->notice(0);
    // The first of the two is kept, with its own time.
    EXPECT_EQ(invite->m_strTime, QStringLiteral("2026-06-15 11:59:00"));
    // The expected name comes from the same lookup the client uses, so the test does not depend on
    // the name the fixture gives bob.
    EXPECT_EQ(invite->m_strPersonName,
        CIMModels::GetInstance()->getDisplayNameByJID(
            QStringLiteral("bob"), JID_TYPE_USER, false, true));
    // The text starts with a space and does not name the inviter, who is held apart in
    // m_strPersonName.
    EXPECT_EQ(CKxGroupSystemNoticeDelegate::mainText(*invite),
        QStringLiteral(" invites you to join the group :Other"));
    EXPECT_TRUE(CKxGroupSystemNoticeDelegate::statusText(*invite).isEmpty());
    const CKxGroupSystemNoticeItem *rejected = dialog->model()->notice(1);
    EXPECT_EQ(rejected->m_nState, RejectedMe);
    EXPECT_EQ(CKxGroupSystemNoticeDelegate::mainText(*rejected),
        QStringLiteral("Your request to join the group was refused"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Group Notifications"));

    // The team name of the rejection is drawn as it stands, markup and all: its ink is as wide
    // as the literal text, not as the word it would make bold.
    const QRect row = rowRect(1);
    // Has to be the family and pixel size the team name is drawn with, otherwise the widths
    // measured below have nothing to do with the ink.
    QFont font;
    font.setFamily(CSkinStyle::getFontName());
    font.setPixelSize(KxClient::scaled(12));
    const QFontMetrics metrics(font);
    const QImage image = dialog->view()->viewport()->grab().toImage();
    // The team name is looked for in a band 20 units high that starts 60 below the top of the card
    // and 80 from its left edge. A change of the card's layout has to move these numbers along.
    const int top = row.top() + KxClient::scaled(60);
    int left = -1;
    int right = -1;
    for (int y = top; y < top + KxClient::scaled(20); ++y)
        for (int x = row.left() + KxClient::scaled(80); x < row.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = left < 0 ? x : qMin(left, x);
                right = qMax(right, x);
            }
    // left is still -1 when no ink was found, and the width below would then be meaningless.
    ASSERT_GE(left, 0);
    const int literal = metrics.horizontalAdvance(QStringLiteral("<b>Other</b>"));
    // Both end columns belong to the ink, hence the 1: columns 100 to 159 are 60 wide. The
    // tolerance of 3 allows for the blank space an advance width includes beside the glyphs.
    EXPECT_NEAR(right - left + 1, literal, 3);
    // A lower bound well above the width of the bare word, so a title drawn as rich text cannot
    // pass.
    EXPECT_GT(right - left + 1, metrics.horizontalAdvance(QStringLiteral("Other")) + 10);
}

TEST_F(GroupSystemNotices, AgreeAndRejectSendTheCommandAndChangeTheCardAtOnce)
{
    struct Row
    {
        const char *name;
        Notice notice;
        bool agree;
        const char *command;
        int state;
        const char *member; // who is then a member on the server
        // Whether the answer should make that member join, which selects between waiting for the
        // membership and checking that it is absent.
        bool joins;
    };
    // The order matters, as the rows share one server and one model. Both rejections come first
    // because they leave the membership alone. Had carol been agreed earlier, her next application
    // would show AgreedByMe at once instead of waiting.
    const Row rows[] = {
        { "an invitation rejected", { 1, TEAM_OTHER, "bob", "", "Other" }, false,
            "reject_team_invite", RejectedByMe, "alice", false },
        { "an application rejected", { 2, TEAM_OPS, "carol", "", "Ops" }, false,
            "reject_team_apply", RejectedByMe, "carol", false },
        { "an application agreed", { 2, TEAM_OPS, "carol", "", "Ops" }, true, "pass_team_apply",
            AgreedByMe, "carol", true },
        { "an invitation agreed", { 1, TEAM_OTHER, "bob", "", "Other" }, true, "accept_team_invite",
            AgreedByMe, "alice", true },
    };
    open();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // store() writes only to the client's history. This gives the local server the matching
        // invitation from bob, renewed for each row.
        teamServer().team(OTHER)->invites.insert(QStringLiteral("alice"), QStringLiteral("bob"));
        store({ row.notice });
        dialog->ReloadNotices();
        ASSERT_EQ(dialog->model()->rowCount(), 1);
        // Taken while the card still waits and used again after the click, to see that the actions
        // are gone from the same places.
        const QRect card = rowRect(0);
        const QRect agree = CKxGroupSystemNoticeView::AgreeArea(card);
        const QRect reject = CKxGroupSystemNoticeView::RejectArea(card);
        EXPECT_GT(bluePixels(agree), 0);
        EXPECT_GT(bluePixels(reject), 0);

        // A right click on an action does nothing.
        const int before = commands(row.command);
        // Aims at the very action the row clicks later, so only the mouse button differs between
        // the two clicks.
        click(row.agree ? agree : reject, Qt::RightButton);
        // Without this, a command sent by mistake might arrive only after the count has been
        // compared.
        flushCommands();
        EXPECT_EQ(commands(row.command), before);
        EXPECT_EQ(dialog->model()->notice(0)->m_nState,
            row.notice.subType == 1 ? InvitePending : RequestPending);

        click(row.agree ? agree : reject);
        // Read straight after the click with no wait between, so the card must change without the
        // server's reply.
        EXPECT_EQ(dialog->model()->notice(0)->m_nState, row.state);
        QApplication::processEvents();
        EXPECT_EQ(bluePixels(agree), 0);
        EXPECT_EQ(bluePixels(reject), 0);
        // The count from before the right click still serves here: exactly one command may have
        // come from both clicks together.
        ASSERT_TRUE(kxtest::waitUntil([&] { return commands(row.command) == before + 1; }));
        const auto sent = teamServer().receivedOf(QString::fromLatin1(row.command)).last();
        EXPECT_EQ(sent.user, QStringLiteral("alice"));
        const QString team = QString::fromLatin1(row.notice.team);
        const QString who = QString::fromLatin1(row.member);
        if (row.joins) {
            // The server's list and the client's model are waited for separately, because the
            // model can follow later.
            EXPECT_TRUE(kxtest::waitUntil([&] { return isTeamMember(team, who); }));
            EXPECT_TRUE(kxtest::waitUntil([&] { return inModel(team, who); }));
        } else {
            // The rejection has to be at the server before an absent membership says anything
            // about it.
            flushCommands();
            EXPECT_FALSE(isTeamMember(team, who));
        }
    }
}

TEST_F(GroupSystemNotices, AReloadComputesTheAnswerAgain)
{
    store({ { 2, TEAM_OPS, "carol", "", "Ops" } });
    open();
    // The server takes the command but lets nobody in: the membership stays unknown.
    teamServer().setAnswer(QStringLiteral("pass_team_apply"), { { "data", QJsonObject() } });
    // The canned answer above carries empty data, so the command counts as received while carol
    // does not become a member.
    const int before = commands("pass_team_apply");
    click(CKxGroupSystemNoticeView::AgreeArea(rowRect(0)));
    EXPECT_EQ(dialog->model()->notice(0)->m_nState, AgreedByMe);
    ASSERT_TRUE(kxtest::waitUntil([&] { return commands("pass_team_apply") == before + 1; }));
    flushCommands();
    // Acts as a reload here although no message is passed. The AgreedByMe set by the click was
    // only in the card: the store still holds the application and the model has no carol, so it
    // waits again.
    dialog->OnNewGroupNotice(nullptr);
    EXPECT_EQ(dialog->model()->notice(0)->m_nState, RequestPending);

    // Once the model holds carol as a member, the card shows the answer again.
    teamServer().clearAnswers();
    // The card waits once more, so its action can be clicked a second time, now with the server's
    // normal handling back.
    click(CKxGroupSystemNoticeView::AgreeArea(rowRect(0)));
    // The reload below finds the answer through the membership in the model, so it must not run
    // before carol is there.
    ASSERT_TRUE(kxtest::waitUntil([&] { return inModel(OPS, QStringLiteral("carol")); }));
    dialog->ReloadNotices();
    EXPECT_EQ(dialog->model()->notice(0)->m_nState, AgreedByMe);
}

TEST_F(GroupSystemNotices, TheInvitationAndApplicationOfPeersAreAnswered)
{
    // This is a copy, so the changed setting counts only after setUserCacheInfo(). That has to
    // happen before bob sends his invitation.
    CSetCacheParam cache = CIMModels::GetInstance()->getUserAccount()->getUserCacheInfo();
    cache.setGroupInviteConfirm(true);
    CIMModels::GetInstance()->getUserAccount()->setUserCacheInfo(cache);
    // Declared before the peers and therefore destroyed after them, so their directories outlast
    // the processes that use them.
    QTemporaryDir roots;
    kxtest::TestPeer bob;
    kxtest::TestPeer carol;
    ASSERT_TRUE(startPeer(bob, roots.filePath(QStringLiteral("bob")), "bob"))
        << bob.errors().toStdString();
    ASSERT_TRUE(startPeer(carol, roots.filePath(QStringLiteral("carol")), "carol"))
        << carol.errors().toStdString();
    // A call that succeeds has no error text, and a missing "error" value reads as an empty
    // string, which equals QString().
    ASSERT_EQ(
        bob.call({ { "cmd", "invite" }, { "team", OTHER }, { "accounts", QJsonArray { "alice" } } })
            .value("error")
            .toString(),
        QString());
    ASSERT_EQ(carol.call({ { "cmd", "applyTeam" }, { "team", OPS } }).value("error").toString(),
        QString());
    // Counts the notices in the store. getGroupNoticeItems() hands over items the caller must
    // delete, and as this runs on every poll, leaving them would leak each time.
    const auto stored = [] {
        CMessageHistoryItems page;
        history()->getGroupNoticeItems(page);
        const int n = page.m_listItems.size();
        qDeleteAll(page.m_listItems);
        return n;
    };
    ASSERT_TRUE(kxtest::waitUntil([&] { return stored() == 2; }, 20000));
    open();
    ASSERT_EQ(dialog->model()->rowCount(), 2);
    // Two separate processes sent these notices, so their order is not relied on and the
    // invitation is searched for by its state.
    int invite = -1;
    for (int r = 0; r < 2; ++r)
        if (dialog->model()->notice(r)->m_nState == InvitePending)
            invite = r;
    // Also keeps a row of -1 out of the index and click calls below.
    ASSERT_GE(invite, 0);
    // There are just the rows 0 and 1, so the other one is 1 - invite: with the invitation in row
    // 1, the application is in row 0.
    const int application = 1 - invite;
    EXPECT_EQ(cards().at(invite), (Card { InvitePending, OTHER, QStringLiteral("bob") }));
    EXPECT_EQ(cards().at(application), (Card { RequestPending, OPS, QStringLiteral("carol") }));

    click(CKxGroupSystemNoticeView::AgreeArea(rowRect(invite)));
    EXPECT_TRUE(kxtest::waitUntil([&] { return isTeamMember(OTHER, QStringLiteral("alice")); }));
    // Bob has to be known as a member of Other before the reload, or the invitation would not turn
    // into a Joined card.
    EXPECT_TRUE(kxtest::waitUntil([&] { return inModel(OTHER, QStringLiteral("alice")); }));
    dialog->ReloadNotices();
    // Now a member of Other, whose inviter the model holds: the team card.
    EXPECT_TRUE(cards().contains(Card { Joined, OTHER, QStringLiteral("bob") }));
    bob.quit();
    carol.quit();
}

TEST_F(GroupSystemNotices, BothWindowsAtBothFactors)
{
    CMessageItem sent;
    sent.m_strMsgID = QStringLiteral("asked-to-read");
    sent.m_strScene = QStringLiteral("team_g");
    sent.m_nJidType = JID_TYPE_GROUP;
    sent.m_nType = 1;
    sent.m_nSubType = 1;
    sent.m_strFromJID = QStringLiteral("alice");
    sent.m_strToJID = OPS;
    sent.m_strBody = QStringLiteral("please read");
    sent.m_strStamp = QStringLiteral("2026-06-15 11:00:00");
    sent.m_nMsgState = MSG_STATE_SENT;
    // Five members are asked and two of them have read, which gives the 3 unread and 2 read cells
    // checked below.
    sent.m_listAtMembers = QStringList { "bob", "carol", "dave", "erin", "frank" };
    sent.m_listReadedMembers = QStringList { "bob", "erin" };
    ASSERT_TRUE(history()->addMessageHistory(&sent));
    for (double factor : { 1.0, 1.5 }) {
        SCOPED_TRACE(factor);
        // Set before either window is made, since their sizes and fonts are computed from the
        // factor.
        KxClient::setUIFactor(factor);
        // Gives 10 and 15, so the pictures of the two factors do not overwrite each other.
        const QString suffix = QString::number(int(factor * 10));
        // The newest notice is an application that waits, so row 0 is sure to have both actions;
        // the dismissed team comes last and needs scrolling.
        store({ { 2, TEAM_OPS, "carol", "", "Ops" }, { 1, TEAM_OTHER, "bob", "", "Other" },
            { 19, TEAM_OPS, "dave", "bob", "Ops" }, { 3, TEAM_OTHER, "alice", "bob", "Other" },
            { 11, TEAM_OTHER, "bob", "", "Gone" } });
        open();
        dialog->resize(KxClient::scaled(480), KxClient::scaled(480));
        QApplication::processEvents();
        EXPECT_EQ(dialog->size(), QSize(KxClient::scaled(480), KxClient::scaled(480)));
        const QImage notices
            = kxtest::grabToFile(dialog.get(), QStringLiteral("notices_") + suffix);
        // The picture is in device pixels and the dialog's size in logical ones, hence the ratio.
        EXPECT_EQ(notices.size(), dialog->size() * dialog->devicePixelRatioF());
        // The first card's white body and its blue actions.
        const QRect card = rowRect(0);
        // 150 at factor 1.0 and 225 at 1.5.
        EXPECT_EQ(card.height(), KxClient::scaled(150));
        EXPECT_GT(bluePixels(CKxGroupSystemNoticeView::AgreeArea(card)), 0);
        const QImage view = dialog->view()->viewport()->grab().toImage();
        EXPECT_EQ(
            view.pixelColor(card.left() + KxClient::scaled(20), card.top() + KxClient::scaled(40)),
            QColor(Qt::white));
        // Only 5 units from the left edge is still the margin beside the white body, where the
        // grey background shows.
        EXPECT_EQ(
            view.pixelColor(card.left() + KxClient::scaled(5), card.top() + KxClient::scaled(40)),
            QColor(244, 244, 244));
        // The team cards further down: the team's photo and name.
        dialog->view()->scrollToBottom();
        QApplication::processEvents();
        kxtest::grabToFile(dialog.get(), QStringLiteral("notices_end_") + suffix);
        // Fetched after scrolling, because a rectangle taken before would be out of date.
        const QRect last = rowRect(dialog->model()->rowCount() - 1);
        EXPECT_TRUE(dialog->view()->viewport()->rect().intersects(last));
        // Frees the place on screen for the read list, and the next factor needs a newly built
        // dialog anyway.
        dialog.reset();

        CMessageConfirm readList(sent.m_strMsgID);
        readList.move(100, 50);
        readList.show();
        ASSERT_TRUE(kxtest::waitUntil([&] { return readList.windowHandle()->isExposed(); }));
        QApplication::processEvents();
        const QImage list = kxtest::grabToFile(&readList, QStringLiteral("readlist_") + suffix);
        EXPECT_EQ(list.size(), readList.size() * readList.devicePixelRatioF());
        // The pointers are used right below, so a missing grid has to end the test here.
        ASSERT_NE(readList.unreadList(), nullptr);
        ASSERT_NE(readList.readList(), nullptr);
        EXPECT_EQ(readList.unreadList()->cells().size(), 3u);
        EXPECT_EQ(readList.readList()->cells().size(), 2u);
        // The unread grid lies above the read one, inside the window.
        const QPoint unreadAt = readList.unreadList()->mapTo(&readList, QPoint(0, 0));
        const QPoint readAt = readList.readList()->mapTo(&readList, QPoint(0, 0));
        EXPECT_LT(unreadAt.y() + readList.unreadList()->height(), readAt.y());
        // At least 60 units of the read grid have to fit above the lower edge of the window.
        EXPECT_LT(readAt.y() + KxClient::scaled(60), readList.height());
    }
}

TEST_F(ReadListOfPeers, TwoMembersReadingShowInTheReadList)
{
    CMessageItem sent;
    sent.m_strMsgID = QStringLiteral("asked-to-read");
    sent.m_strScene = QStringLiteral("team_g");
    sent.m_nJidType = JID_TYPE_GROUP;
    sent.m_nType = 1;
    sent.m_nSubType = 1;
    sent.m_strFromJID = QStringLiteral("alice");
    sent.m_strToJID = OPS;
    sent.m_strBody = QStringLiteral("please read");
    sent.m_strStamp = QStringLiteral("2026-06-15 11:00:00");
    sent.m_nMsgState = MSG_STATE_SENT;
    // No member has read yet: m_listReadedMembers stays empty, so every reader found later comes
    // from a peer.
    sent.m_listAtMembers = QStringList { "bob", "carol", "dave", "erin", "frank" };
    ASSERT_TRUE(history()->addMessageHistory(&sent));

    QTemporaryDir roots;
    kxtest::TestPeer bob;
    kxtest::TestPeer carol;
    ASSERT_TRUE(startPeer(bob, roots.filePath(QStringLiteral("bob")), "bob"))
        << bob.errors().toStdString();
    ASSERT_TRUE(startPeer(carol, roots.filePath(QStringLiteral("carol")), "carol"))
        << carol.errors().toStdString();
    // Carol reads before bob, the reverse of the order in the message, so the check of the names
    // below can tell the two orders apart.
    for (kxtest::TestPeer *peer : { &carol, &bob })
        peer->call(
            { { "cmd", "read" }, { "with", "alice" }, { "ids", QJsonArray { sent.m_strMsgID } } });
    // Reads the message from the store anew on each poll. The unique_ptr takes over the returned
    // item, and a message that is not found counts as having no readers.
    const auto readers = [&] {
        std::unique_ptr<CMessageItem> item(history()->getMessageHistoryItem(sent.m_strMsgID));
        return item ? item->m_listReadedMembers : QStringList();
    };
    // The window takes its lists when it is built, so both receipts must be stored before that.
    ASSERT_TRUE(kxtest::waitUntil([&] { return readers().size() == 2; }, 20000));

    // Not shown at all: the counts and cells exist after construction.
    CMessageConfirm readList(sent.m_strMsgID);
    EXPECT_EQ(readList.unreadCount(), 3);
    EXPECT_EQ(readList.readCount(), 2);
    ASSERT_NE(readList.readList(), nullptr);
    ASSERT_NE(readList.unreadList(), nullptr);
    QStringList read;
    for (const CShowMessageList::Cell &cell : readList.readList()->cells())
        read << cell.name;
    // In the order the message names them, whoever read first.
    EXPECT_EQ(read,
        QStringList({ CIMModels::GetInstance()->getDisplayNameByJID(
                          QStringLiteral("bob"), JID_TYPE_UNKNOWN, false, true),
            CIMModels::GetInstance()->getDisplayNameByJID(
                QStringLiteral("carol"), JID_TYPE_UNKNOWN, false, true) }));

    // One snapshot: a later reader does not change the open window.
    ASSERT_TRUE(
        history()->updateReadedMembers(sent.m_strMsgID, QStringList { "carol", "bob", "dave" }));
    // Gives a queued update the chance to reach the window; without it the unchanged counts would
    // prove little.
    QApplication::processEvents();
    EXPECT_EQ(readList.readCount(), 2);
    EXPECT_EQ(readList.readList()->cells().size(), 2u);
    bob.quit();
    carol.quit();
}
