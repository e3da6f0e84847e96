// The member panel of a team of 2,000 filled (the rows in role order, the members handed to the
// presence model) beside the same rows appended to a bare tree list through the group list
// controller in the same run. Goal: within 1.5 times.
#include "KxBenchRatios.h"
#include "KxBenchSignedIn.h"
#include "chat/CKXMemberList.h"
#include "controls/CKxControls.h"
#include "controls/CKxTreelist.h"
#include "foundation/ClientGlobals.h"
#include "mainwindow/CKxGroupController.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "models/people/CIMUserPresenceModel.h"
#include "shell/CAppInstance.h"
#include "teams/CTeamParam.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Also the row count that waitForRows waits for, so it has to match what fillTeam adds.
constexpr int kMembers = 2000;
const QString kTeam = QStringLiteral("1000000000002000");

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One owner, twenty managers and the others, shuffled so the role order has work to do; every
// third member online.
void fillTeam()
{
    CIMModels *hub = CIMModels::GetInstance();
    CTeamParam team;
    team.setTeamId(kTeam.toStdString());
    team.setName("Two thousand");
    // The team is added before its members, which refer to it by the same id.
    hub->GetGroupModel()->addGroup(team);
    QList<CIMUserPresenceParam> presences;
    for (int i = 0; i < kMembers; ++i) {
        // 7919 shares no factor with 2000, so each number from 0 to 1999 comes up exactly once: i
        // = 1 gives m01919, i = 2 gives m01838. The largest product, 1999 * 7919, is about 15.8
        // million and fits an int.
        const QString uid
            = QStringLiteral("m%1").arg((i * 7919) % kMembers, 5, 10, QLatin1Char('0'));
        CTeamMemberParam member;
        member.setTeamId(kTeam.toStdString());
        member.setAccount(uid.toStdString());
        member.setNickName(uid.toStdString());
        // The test for i = 1000 comes first because 1000 is a multiple of 100 as well. The other
        // nineteen multiples, from 0 to 1900, get role 2, and the rest role 3.
        member.setRole(i == kMembers / 2 ? CTeamMemberParam::TEAM_MEMBER_ROLE(1)
                : i % 100 == 0           ? CTeamMemberParam::TEAM_MEMBER_ROLE(2)
                                         : CTeamMemberParam::TEAM_MEMBER_ROLE(3));
        hub->GetGroupModel()->addGroupMember(kTeam, member);
        CIMUserPresenceParam presence;
        presence.setUserId(uid);
        presence.setPCPresenceShow(i % 3 == 0 ? 1 : 0);
        presences.append(presence);
    }
    // Handed over in one call once all the members exist; 667 of the 2,000 are online, i = 0, 3
    // and so on up to 1998.
    hub->getPresenceModel()->setUserPresence(presences);
}

// Sleeps until an event arrives, then looks at the row count again, so it relies on the rows being
// added by events and sets no time limit. A list that is already full returns at once without
// blocking.
void waitForRows(CKxTreelist *list)
{
    while (list->getRootIndexRowCount() < kMembers)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::vector<double> g_panel;
std::vector<double> g_plain;
std::vector<double> g_bare;

void BM_FillMemberPanel(benchmark::State &state)
{
    // The three delays are set to a day, 86,400,000 ms, so that none of them runs out during a
    // run; the status step is called by hand in panelRun instead. The defaults have to be set
    // before the first panel is constructed.
    CKXMemberList::Timings hand;
    hand.statusAddDelayMs = hand.presenceTickMs = hand.vcardCheckMs = 24 * 3600 * 1000;
    CKXMemberList::setDefaultTimings(hand);
    // Each run overwrites its own variable, and the loop copies the values out afterwards. That is
    // how the times of the unmeasured first round are dropped.
    double panelMs = 0;
    double plainMs = 0;
    double bareMs = 0;
    auto panelRun = [&] {
        // The clock starts before the constructor, so creating the panel counts as part of filling
        // it.
        const Clock::time_point start = Clock::now();
        CKXMemberList panel(true, nullptr, kTeam);
        panel.addMembersToStatusUpdateList();
        waitForRows(panel.memberTree());
        panelMs = msSince(start);
        // Checked after the time is taken. A panel that filled its rows but passed on fewer
        // accounts would otherwise look faster than it is.
        if (panel.statusAccounts().size() != kMembers)
            state.SkipWithError("not every member was handed to the presence model");
        // The members are withdrawn while the panel still exists, and the pending events are then
        // worked off so that they do not fall into the next run's time.
        panel.removeMembersFromStatusUpdateList();
        QCoreApplication::processEvents();
    };
    // directoryNames: the rows named from the directory as the panel's are; without, the
    // controller's plainest rows.
    auto plainRun = [&](bool directoryNames, double &ms) {
        // The list is declared before the controller that points to it, so the controller is
        // destroyed first and never outlives its list.
        CKxTreelist list;
        CKxGroupController controller;
        controller.setCurrentTeamId(kTeam);
        controller.setDirectoryNames(directoryNames);
        controller.setListMode(3);
        controller.setTreelist(&list);
        // The controller is set up before the clock starts; only the loading and the arrival of
        // the rows are timed.
        const Clock::time_point start = Clock::now();
        controller.loadGroupMembers(kTeam, list.rootIndex());
        waitForRows(&list);
        ms = msSince(start);
        QCoreApplication::processEvents();
    };
    // A first round loads what every later one finds loaded (fonts, pictures, the cards) and
    // is not measured.
    panelRun();
    plainRun(true, plainMs);
    plainRun(false, bareMs);
    // Flipped after each iteration, so the panel goes first in three of the six and last in the
    // other three. A machine that slows down or warms up during the runs then favours neither
    // side.
    bool panelFirst = true;
    for (auto _ : state) {
        if (panelFirst) {
            panelRun();
            plainRun(true, plainMs);
            plainRun(false, bareMs);
        } else {
            plainRun(false, bareMs);
            plainRun(true, plainMs);
            panelRun();
        }
        g_bare.push_back(bareMs);
        panelFirst = !panelFirst;
        g_panel.push_back(panelMs);
        g_plain.push_back(plainMs);
        state.SetIterationTime(panelMs / 1000.0);
        state.counters["ratio"] = panelMs / std::max(plainMs, 1e-9);
    }
}
// An even number of iterations gives both orders the same share.
BENCHMARK(BM_FillMemberPanel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KxClient::setUIFactor(1.0);
    CKxControls::setUIFactor(1.0);
    QTemporaryDir root;
    if (!kxbench::signInToTemporaryInstallation(root, nullptr, "bench_memberlist"))
        return 1;
    CAppInstance::GetInstance()->getImageCache();
    // Done once, after the sign-in and before any benchmark; the runs only read this team.
    fillTeam();
    kxbench::RatioOptions options;
    options.runRatioWhat = "member panel filled / rows appended";
    options.runRatioGoal = 1.5;
    options.printMore = [] {
        kxbench::printRatio("2,000-member panel filled / 2,000 rows appended",
            kxbench::median(g_panel) / std::max(kxbench::median(g_plain), 1e-9), 1.5);
        // Printed for comparison and without a goal: it shows how much of the panel's time lies
        // beyond the plainest rows.
        kxbench::printRatio("2,000-member panel filled / 2,000 rows without directory names",
            kxbench::median(g_panel) / std::max(kxbench::median(g_bare), 1e-9));
    };
    const int status = kxbench::runBenchmarks(argc, argv, {}, options);
    CAppInstance::Release();
    return status;
}
