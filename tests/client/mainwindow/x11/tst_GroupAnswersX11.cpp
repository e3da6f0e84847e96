// Invitation and join-request boxes answered through the boxes' answerer reach the team module
// of the server; closing a box sends nothing.
#include "ClientWidgetsX11.h"

#include "controls/CKxPushButton.h"
#include "foundation/CDialogManager.h"
#include "foundation/CKxMessageBox.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"

#include <QPointer>
#include <QSignalSpy>

using namespace kxwidgettest;
using kxclienttest::TEAM_OPS;
using kxclienttest::TEAM_OTHER;

namespace {

// Shows request boxes through a dialog manager, lets BoxAnswers respond and follows each answer
// from the box's signals to the command on the team server and the resulting membership. The
// server's count of a command is cumulative, so the tests compare it with a count taken before the
// box was shown. Where nothing may be sent, a later harmless command marks the point by which an
// unwanted one would have arrived.
class GroupAnswersX11 : public AliceWidgetsX11
{
protected:
    // A request box as the main window's notice registry shows it.
    CKxMessageBoxEx *requestBox(const QString &team, int kind, const QString &requester)
    {
        // The box itself carries the request: kind 0 is an invitation and has an empty requester,
        // kind 1 a join request naming who asked.
        auto *box = new CKxMessageBoxEx(QString(), QStringLiteral("A request"), nullptr,
            KX_MESSAGEBOX_YESNO, 0, f(344), f(178), true);
        box->SetGroupRequest(team, kind, requester);
        CenterInWorkArea(box);
        return box;
    }
    int commands(const char *cid) const
    {
        return teamServer().receivedOf(QString::fromLatin1(cid)).size();
    }
    // Every command the client sent before this one has arrived once this one has.
    void flushCommands()
    {
        // get_team may have been sent before, so the wait is for the count to grow, not for a
        // first arrival.
        const int before = commands("get_team");
        CIMBussHandlers::GetInstance()->GetGroupHandler()->getGroupInfo(
            QString::fromLatin1(TEAM_OPS));
        ASSERT_TRUE(kxtest::waitUntil([&] { return commands("get_team") > before; }));
    }

    CDialogManager notices;
};

} // namespace

TEST_F(GroupAnswersX11, AnswersReachTheTeamModule)
{
    struct Row
    {
        const char *name;
        const char *team;
        int kind;
        const char *requester;
        int answer;
        const char *command; // empty: none
        const char *member; // who is to be checked
        bool becomesMember;
    };
    // The rows share one server, so their order matters: carol is accepted last, because the two
    // refusals before it expect her not to be a member.
    const Row rows[] = {
        { "an invitation answered Yes", TEAM_OTHER, 0, "", 10, "accept_team_invite", "alice",
            true },
        { "a join request answered No", TEAM_OPS, 1, "carol", 11, "reject_team_apply", "carol",
            false },
        { "a join request cancelled is refused", TEAM_OPS, 1, "carol", 12, "reject_team_apply",
            "carol", false },
        { "a join request answered Yes", TEAM_OPS, 1, "carol", 10, "pass_team_apply", "carol",
            true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString team = QString::fromLatin1(row.team);
        // The invitation has to exist on the server before alice can accept it; the join requests
        // are answered without such an entry.
        if (row.kind == 0)
            teamServer().team(team)->invites.insert(QStringLiteral("alice"), QStringLiteral("bob"));
        // Taken anew for each row, since two rows send reject_team_apply and the second has to add
        // one to the first's count.
        const int before = commands(row.command);
        kxclienttest::BoxAnswers answers(row.answer);
        QPointer<CKxMessageBoxEx> box
            = requestBox(team, row.kind, QString::fromLatin1(row.requester));
        // The spies are connected before addDialog, as the answer can come as soon as the box is
        // shown.
        QSignalSpy yes(box.data(), &CKxMessageBoxEx::OnYesButton);
        QSignalSpy no(box.data(), &CKxMessageBoxEx::OnNoButton);
        QSignalSpy cancel(box.data(), &CKxMessageBoxEx::OnCancelButton);
        notices.addDialog(
            QString::fromLatin1(row.requester) + QLatin1Char('_') + team, 2, box, true);
        ASSERT_TRUE(kxtest::waitUntil([&] { return answers.seen.size() == 1; }));
        EXPECT_TRUE(answers.seen.first().yesNo);
        // Cancel counts as a No as well: answer 12 gives no Yes signal, one No and one Cancel,
        // while 11 gives the No alone.
        EXPECT_EQ(yes.size(), row.answer == 10 ? 1 : 0);
        EXPECT_EQ(no.size(), row.answer == 10 ? 0 : 1);
        EXPECT_EQ(cancel.size(), row.answer == 12 ? 1 : 0);
        ASSERT_TRUE(kxtest::waitUntil([&] { return commands(row.command) == before + 1; }));
        const QString who = QString::fromLatin1(row.member);
        if (row.becomesMember) {
            EXPECT_TRUE(kxtest::waitUntil([&] { return isTeamMember(team, who); }));
        } else {
            EXPECT_FALSE(isTeamMember(team, who));
        }
    }
}

TEST_F(GroupAnswersX11, TheCloseButtonAndEscapeSendNothing)
{
    // Accepting and rejecting are added up, so either command would change the sum.
    const int invites = commands("accept_team_invite") + commands("reject_team_invite");
    for (const char *how : { "the close button", "Escape" }) {
        SCOPED_TRACE(how);
        kxclienttest::BoxAnswers answers(-1);
        QPointer<CKxMessageBoxEx> box = requestBox(QString::fromLatin1(TEAM_OTHER), 0, QString());
        const bool escape = QByteArray(how) == "Escape";
        // The callback closes the box itself: Answer(0) stands for Escape, the other pass clicks
        // the real close button.
        answers.onBox([escape](CKxMessageBox *shown) {
            if (escape)
                shown->Answer(0);
            else
                shown->GetCloseButton()->click();
        });
        notices.addDialog(QStringLiteral("bob"), 0, box, true);
        ASSERT_TRUE(kxtest::waitUntil([&] { return answers.seen.size() == 1; }));
        // The box may be deleted or just hidden; the null test comes first because isVisible needs
        // a living box.
        EXPECT_TRUE(kxtest::waitUntil([&] { return box.isNull() || !box->isVisible(); }));
    }
    // Without this the counts could match merely because a command was still on its way.
    flushCommands();
    EXPECT_EQ(commands("accept_team_invite") + commands("reject_team_invite"), invites);
    EXPECT_FALSE(isTeamMember(QString::fromLatin1(TEAM_OTHER), QStringLiteral("alice")));
}
