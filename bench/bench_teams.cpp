// A team-list answer of 2,000 teams whose 50 members each are cached: the text read into the
// answer records, the removal and update against the team model and one event per team, beside
// reading the same text into the team list records alone, in the same run.
#include "lifecycle/KxCore.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CIMEventBus.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMTcpCommand.h"
#include "session/group/CIMGroupHandler.h"
#include "session/group/IGroupHandlerContext.h"
#include "session/json/CJsonParam.h"
#include "teams/CMessageTeamLists.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "KxBenchRatios.h"

#include <string>

namespace {

// Builds one JSON team-list text and times two ways of consuming it. The baseline parses it and
// fills plain list records; the other parses it into a command and hands that to the group
// handler, which works against a model filled beforehand. The text and the model take their ids
// from the same function, so both name the same teams. The main function runs the pair and asks
// for their ratio.
const int kTeams = 2000;
const int kMembers = 50;

// Adds the index to a 16-digit base, so index 1999 gives 1000000000001999. The LL suffix keeps the
// sum in 64 bits.
std::string teamId(int i)
{
    return std::to_string(1000000000000000LL + i);
}

std::string answerText()
{
    std::string list;
    for (int i = 0; i < kTeams; ++i) {
        // The comma goes before each entry but the first, so the array has no trailing comma.
        list += (i ? "," : "");
        list += R"({"team_id":")" + teamId(i)
            + R"(","app_key":"velka","type":"group","name":"Team )" + std::to_string(i)
            + R"(","intro":"","announcement":"","join_mode":"needVerify","owner":"u0","ownerApp":"velka",)"
              R"("tag":"","level":1,"member_num":50,"created_at":1700000000,"updated_at":1700000000,)"
              R"("member_updated_at":1700000001,"server_sustom":null,"custom":null,)"
              R"("headinfo":"group_head_01","valid":true,"inviterule":0,"enable_member_invite":false,)"
              R"("max_admin_count":5,"taskmng_id":""})";
    }
    return R"({"teamlist":[)" + list + R"(],"timetag":"1"})";
}

// The constructor fills the model before installing the context, so nothing can reach a
// half-filled model through it.
class Context : public IGroupHandlerContext
{
public:
    Context()
    {
        for (int i = 0; i < kTeams; ++i) {
            CTeamParam team;
            team.setTeamId(teamId(i));
            team.setName("Team " + std::to_string(i));
            // Same value as member_updated_at in the answer text; change both together.
            team.setMemberUpdateAt(1700000001);
            model.addGroup(team);
            QList<CTeamMemberParam> members;
            for (int m = 0; m < kMembers; ++m) {
                CTeamMemberParam member;
                member.setTeamId(teamId(i));
                member.setAccount("u" + std::to_string(m));
                members << member;
            }
            model.refreshGroupMembers(QString::fromStdString(teamId(i)), members);
        }
        install(this);
    }
    // Runs before the members are destroyed, so the context is withdrawn while its model still
    // exists.
    ~Context() override { uninstall(this); }
    CIMGroupModel *groupModel() const override { return &model; }

    // Mutable because the const groupModel() hands out a non-const pointer.
    mutable CIMGroupModel model;
};

void BM_ReadTeamListAlone(benchmark::State &state)
{
    const std::string text = answerText();
    for (auto _ : state) {
        // Value and list are new in each pass, so building and destroying them is timed too.
        Json::Value value;
        CJsonParam::parseJson(text, value);
        CMessageTeamList list;
        list.getFromJson(value);
        benchmark::DoNotOptimize(list.getTeams().size());
    }
}
BENCHMARK(BM_ReadTeamListAlone)->Unit(benchmark::kMillisecond);

void BM_TeamListIntoTheModel(benchmark::State &state)
{
    const std::string text = answerText();
    // Set up outside the loop: filling in 100,000 members is not timed, and each pass works on the
    // model the previous one left.
    Context context;
    CIMGroupHandler handler;
    for (auto _ : state) {
        CIMTcpCommand command(&handler, TCP_CMD_GET_TEAMS, nullptr);
        // Parsed straight into the command's result, so the timed part includes the parse, as in
        // the baseline.
        CJsonParam::parseJson(text, command.getResult());
        handler.OnCmdComplete(&command);
        state.PauseTiming();
        // The 2,001 events posted wait in the bus; a new bus for the next pass.
        CIMEventBus::Release();
        // Timing resumes before the command goes out of scope, so its destruction counts.
        state.ResumeTiming();
    }
    QStringList ids;
    context.model.getAllTeamIDs(ids);
    state.counters["teams"] = ids.size();
}
BENCHMARK(BM_TeamListIntoTheModel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rc = kxbench::runBenchmarks(argc, argv,
        {
            { "team list of 2,000 cached teams into the model / records alone",
                "BM_TeamListIntoTheModel", "BM_ReadTeamListAlone", "", 2.0 },
        });
    // The result code is held in rc so that shutdown runs after the benchmarks but while the
    // application object still exists.
    KxCore::shutdown();
    return rc;
}
