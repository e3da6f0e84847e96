/*
 * Checks the JSON of team commands, bulletins and shared files against literal texts, in both
 * directions. wireCases builds a table of filled records; one test writes each record, reads the
 * text into a fresh record of the same class and writes that again. The other tests take single
 * reading rules, such as what a missing, mistyped or nested value does to its field. Each test
 * makes its own records, so their order does not matter. Whole texts are compared, so a new key or
 * a changed default fails the cases that write it.
 */
#include "TeamTestJson.h"
#include "models/CIMJid.h"
#include "teams/BulletinParams.h"
#include "teams/CBulletinParam.h"
#include "teams/CShareFileParam.h"
#include "teams/ShareFileParams.h"
#include "teams/TeamCommandParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

using teamtest::parseJson;
using teamtest::wire;

namespace {

const char *const kTeam = "1000000000000001";

// Users acted upon go out split into ids and app keys, in step.
void splitInto(const std::list<std::string> &users, std::list<std::string> &ids,
    std::list<std::string> &appKeys)
{
    // u2@k2 gives u2 and k2. u3 has no app key and gives an empty string, which is still added:
    // the lists belong together by position, and leaving it out would pair later ids with the
    // wrong keys.
    for (const std::string &user : users) {
        std::string id, appKey;
        CIMJid::splitUserId(user, id, appKey);
        ids.push_back(id);
        appKeys.push_back(appKey);
    }
}

template <typename T> void signedIn(T &param)
{
    param.setTeamId(kTeam);
    param.setFrom("u1");
    param.setFromApp("k1");
}

// For commands about one user, who goes out as to and toApp. A user without an app key gives an
// empty toApp, not a missing one.
template <typename T> void target(T &param, const std::string &user)
{
    signedIn(param);
    std::string id, appKey;
    CIMJid::splitUserId(user, id, appKey);
    param.setTo(id);
    param.setToApp(appKey);
}

// One command as a table row. The records are made by functions, so each call gives a new one, and
// the base class pointer lets a single loop drive all the classes.
struct WireCase
{
    std::string name;
    std::function<std::unique_ptr<CJsonParam>()> make; // filled as a handler would
    std::function<std::unique_ptr<CJsonParam>()> fresh; // the same class, untouched
    std::string expected;
    std::string readBack; // what the record read back writes, where reading changes it
};

// T has to be named at the call, since it cannot be deduced from a lambda passed for a
// std::function. Without a readBack text, the record must write the expected text again after
// reading it.
template <typename T>
WireCase row(std::string name, std::function<void(T &)> fill, std::string expected,
    std::string readBack = std::string())
{
    // fill is captured by value because the row is used after this call has returned. expected is
    // copied and not moved, since the last member may need it again.
    return { std::move(name),
        [fill] {
            auto param = std::make_unique<T>();
            fill(*param);
            return std::unique_ptr<CJsonParam>(std::move(param));
        },
        [] { return std::unique_ptr<CJsonParam>(std::make_unique<T>()); }, expected,
        readBack.empty() ? expected : readBack };
}

std::vector<WireCase> wireCases()
{
    // JsonCpp writes members sorted by name, and the expected texts must follow that. This piece
    // fits where no key falls between its three: accounts goes before it, and leave, ps and to go
    // after it. fName and headinfo would fall inside, so the cases with those keys spell the whole
    // object out.
    const std::string ids = R"("fApp":"k1","from":"u1","id":"1000000000000001")";
    std::vector<WireCase> cases;
    cases.push_back(row<CApplyTeamParam>(
        "apply",
        [](auto &p) {
            signedIn(p);
            p.setPs("let me in");
        },
        "{" + ids + R"(,"ps":"let me in"})"));
    cases.push_back(row<CPassTeamApplyParam>(
        "pass an application from another tenant", [](auto &p) { target(p, "u2@k2"); },
        "{" + ids + R"(,"to":"u2","toApp":"k2"})"));
    cases.push_back(row<CRejectTeamApplyParam>(
        "reject, own tenant",
        [](auto &p) {
            target(p, "u2");
            p.setPs("no");
        },
        "{" + ids + R"(,"ps":"no","to":"u2","toApp":""})"));
    // The getters give access to the record's own lists, which splitInto fills in place. The two
    // tenants show as k2 and an empty key.
    cases.push_back(row<CAddTeamMemberParam>(
        "add members of two tenants",
        [](auto &p) {
            signedIn(p);
            splitInto({ "u2@k2", "u3" }, p.getAccounts(), p.getAccountAppkeys());
            p.setPs("join us");
        },
        R"({"account_appkeys":["k2",""],"accounts":["u2","u3"],)" + ids + R"(,"ps":"join us"})"));
    // An empty list is written as null with its key still present. Reading null gives an empty
    // list again, which is why this case needs no readBack text.
    cases.push_back(row<CRemoveTeamMemberParam>(
        "remove nobody: null lists, not empty arrays", [](auto &p) { signedIn(p); },
        R"({"account_appkeys":null,"accounts":null,)" + ids + "}"));
    cases.push_back(row<CAcceptTeamInviteParam>(
        "accept an invitation", [](auto &p) { target(p, "boss@k9"); },
        "{" + ids + R"(,"to":"boss","toApp":"k9"})"));
    cases.push_back(row<CLeaveTeamParam>(
        "leave", [](auto &p) { signedIn(p); }, "{" + ids + "}"));
    // Only id and from may appear; an fApp key, even an empty one, would fail this case.
    cases.push_back(row<CGetTeamInfoParam>(
        "get one team: no app key",
        [](auto &p) {
            p.setTeamId(kTeam);
            p.setFrom("u1");
        },
        R"({"from":"u1","id":"1000000000000001"})"));
    cases.push_back(row<CGetMyTeamListParam>(
        "get my teams",
        [](auto &p) {
            p.setAppKey("k1");
            p.setFrom("u1");
        },
        R"({"app_key":"k1","from":"u1"})"));
    cases.push_back(row<CGetTeamMembersParam>(
        "get members since a time tag",
        [](auto &p) {
            signedIn(p);
            p.setTimeTag("1700000000");
        },
        "{" + ids + R"(,"timetag":"1700000000"})"));
    cases.push_back(row<CDismissTeamParam>(
        "dismiss", [](auto &p) { signedIn(p); }, "{" + ids + "}"));
    cases.push_back(row<CAddTeamManagerParam>(
        "add managers",
        [](auto &p) {
            signedIn(p);
            p.setAccounts({ "u2" });
            p.setAccountAppkeys({ "" });
        },
        R"({"account_appkeys":[""],"accounts":["u2"],)" + ids + "}"));
    cases.push_back(row<CTransferTeamParam>(
        "transfer and leave",
        [](auto &p) {
            target(p, "u2@k2");
            p.setLeave(true);
        },
        "{" + ids + R"(,"leave":true,"to":"u2","toApp":"k2"})"));
    cases.push_back(row<CTransferTeamParam>(
        "transfer and stay", [](auto &p) { target(p, "u2"); },
        "{" + ids + R"(,"leave":false,"to":"u2","toApp":""})"));
    // status and the two times are never set here and go out as 1 and 0. The member record has a
    // team id of its own, set separately from the command's.
    cases.push_back(row<CUpdateTeamMemberInfo>(
        "a member's nick name",
        [](auto &p) {
            p.setTeamId(kTeam);
            p.getMemberInfo().setTeamId(kTeam);
            p.getMemberInfo().setAccount("u2");
            p.getMemberInfo().setAccountApp("k2");
            p.getMemberInfo().setNickName("Nick");
            p.getMemberInfo().setRole(CTeamMemberParam::ROLE_MANAGER);
        },
        R"({"id":"1000000000000001","memberinfo":{"account":"u2","accountApp":"k2","joined_at":0,)"
        R"("nick_in_team":"Nick","role":2,"status":1,"team_id":"1000000000000001","updated_at":0}})"));
    // Unset search keys go out too: texts as empty strings, numbers as 0 and an empty order list
    // as null.
    cases.push_back(row<CSearchTeamParam>(
        "search as the team handler does: page 0 goes out as 1",
        [](auto &p) {
            p.setType("group");
            p.setTeamId(kTeam);
            p.setPageIndex(0);
            p.setPageSize(100);
        },
        R"({"app_key":"","createdate_from":0,"createdate_to":0,"desc":"","id":"1000000000000001",)"
        R"("level_from":0,"level_to":0,"membercount_from":0,"membercount_to":0,"name":"",)"
        R"("orderby":null,"owner":"","pageno":1,"pagesize":100,"type":"group"})"));
    // The index counts from 0 and pageno from 1, so index 2 goes out as 3. A negative level is
    // written as it is.
    cases.push_back(row<CSearchTeamParam>(
        "search with ranges and an order",
        [](auto &p) {
            p.setName("chess");
            p.setMemberCountFrom(2);
            p.setMemberCountTo(50);
            p.setLevelFrom(-1);
            p.setCreateDateFrom(1600000000);
            p.setPageIndex(2);
            p.setPageSize(20);
            p.setOrderBy({ "name", "created_at" });
        },
        R"({"app_key":"","createdate_from":1600000000,"createdate_to":0,"desc":"","id":"",)"
        R"("level_from":-1,"level_to":0,"membercount_from":2,"membercount_to":50,"name":"chess",)"
        R"("orderby":["name","created_at"],"owner":"","pageno":3,"pagesize":20,"type":""})"));
    cases.push_back(row<CUpdateTeamHeadParam>(
        "a new portrait",
        [](auto &p) {
            signedIn(p);
            p.setHeadInfo("photo/abc.png");
        },
        R"({"fApp":"k1","from":"u1","headinfo":"photo/abc.png","id":"1000000000000001"})"));
    // The nested bulletin goes out with an empty account and team_id, because the fill does not
    // set them. On reading, the command puts its own from and id there, so the copy writes u1 and
    // the team id; hence the separate readBack text.
    cases.push_back(row<CBulletinAddParam>(
        "publish a bulletin",
        [](auto &p) {
            signedIn(p);
            p.getBulletininfo().setSubject("Subject");
            p.getBulletininfo().setContent("Meeting at 10");
            p.getBulletininfo().setTag("t");
        },
        "{" + ids
            + R"(,"team_bulletin":{"account":"","bulletin_id":0,"content":"Meeting at 10",)"
              R"("created_at":0,"status":1,"subject":"Subject","tag":"t","team_id":"","updated_at":0}})",
        "{" + ids
            + R"(,"team_bulletin":{"account":"u1","bulletin_id":0,"content":"Meeting at 10",)"
              R"("created_at":0,"status":1,"subject":"Subject","tag":"t",)"
              R"("team_id":"1000000000000001","updated_at":0}})"));
    cases.push_back(row<CBulletinUpdateParam>(
        "change a bulletin",
        [](auto &p) {
            signedIn(p);
            CBulletinParam bulletin;
            bulletin.setBulletinId(7);
            bulletin.setContent("c");
            p.setBulletinInfo(bulletin);
        },
        "{" + ids
            + R"(,"team_bulletin":{"account":"","bulletin_id":7,"content":"c","created_at":0,)"
              R"("status":1,"subject":"","tag":"","team_id":"","updated_at":0}})",
        "{" + ids
            + R"(,"team_bulletin":{"account":"u1","bulletin_id":7,"content":"c","created_at":0,)"
              R"("status":1,"subject":"","tag":"","team_id":"1000000000000001","updated_at":0}})"));
    cases.push_back(row<CBulletinRemoveParam>(
        "remove a bulletin",
        [](auto &p) {
            signedIn(p);
            p.setBulletinIds({ 7 });
        },
        R"({"bulletins":[7],)" + ids + "}"));
    cases.push_back(row<CBulletinGetListParam>(
        "the newest bulletin: page 1 of size 1",
        [](auto &p) {
            p.setTeamId(kTeam);
            p.getPage().setPageIndex(1 - 1);
            p.getPage().setPageSize(1);
        },
        R"({"fApp":"","from":"","id":"1000000000000001","pageno":1,"pagesize":1})"));
    // An untouched page has index 0 and size 10, and so goes out as pageno 1 and pagesize 10.
    cases.push_back(row<CBulletinGetListParam>(
        "a page never set", [](auto &p) { p.setTeamId(kTeam); },
        R"({"fApp":"","from":"","id":"1000000000000001","pageno":1,"pagesize":10})"));
    // The size is above 4,294,967,295, the most an unsigned 32-bit number holds, so it must stay
    // 64 bits wide when written and when read. On reading, the file takes account and team_id from
    // the command, but accountApp stays empty although fApp is k1.
    cases.push_back(row<CShareFileAddParam>(
        "share a file of 5,000,000,000 bytes",
        [](auto &p) {
            signedIn(p);
            p.setFromNick("Nick");
            p.getShareFileinfo().setTaskId("task-1");
            p.getShareFileinfo().setFileName("big.iso");
            p.getShareFileinfo().setFileSize(5000000000ull);
        },
        R"({"fApp":"k1","fName":"Nick","from":"u1","id":"1000000000000001",)"
        R"("team_sharefile":{"account":"","accountApp":"","created_at":0,"expire_time":0,)"
        R"("file_name":"big.iso","file_size":5000000000,"sharefile_id":0,"status":1,)"
        R"("task_id":"task-1","team_id":"","updated_at":0}})",
        R"({"fApp":"k1","fName":"Nick","from":"u1","id":"1000000000000001",)"
        R"("team_sharefile":{"account":"u1","accountApp":"","created_at":0,"expire_time":0,)"
        R"("file_name":"big.iso","file_size":5000000000,"sharefile_id":0,"status":1,)"
        R"("task_id":"task-1","team_id":"1000000000000001","updated_at":0}})"));
    cases.push_back(row<CShareFileRemoveParam>(
        "remove two shared files",
        [](auto &p) {
            signedIn(p);
            p.setFromNick("Nick");
            p.setShareFileIds({ 3, 4 });
        },
        R"({"fApp":"k1","fName":"Nick","from":"u1","id":"1000000000000001","sharefiles":[3,4]})"));
    cases.push_back(row<CShareFileGetListParam>(
        "the second page of shared files",
        [](auto &p) {
            signedIn(p);
            p.getPage().setPageIndex(2 - 1);
            p.getPage().setPageSize(30);
        },
        "{" + ids + R"(,"pageno":2,"pagesize":30})"));
    return cases;
}

} // namespace

TEST(TeamCommandParams, WriteExactlyTheirKeysAndReadThemBack)
{
    for (const WireCase &c : wireCases()) {
        const auto param = c.make();
        const std::string text = wire(*param);
        EXPECT_EQ(text, c.expected) << c.name;

        // Read back into an untouched record of the same class, it writes the same text (the
        // nested bulletin or file taking the command's team and user).
        const auto copy = c.fresh();
        EXPECT_TRUE(copy->getFromJson(parseJson(text))) << c.name;
        EXPECT_EQ(wire(*copy), c.readBack) << c.name;

        // Unreadable data stops the read and changes nothing.
        for (const char *bad : { "[{\"id\":\"x\"}]", "\"text\"", "12" }) {
            // None of the three is a JSON object, so the read returns false. The id inside the
            // array must not be taken, or the text written next would show x.
            EXPECT_FALSE(param->getFromJson(parseJson(bad))) << c.name << " " << bad;
            EXPECT_EQ(wire(*param), c.expected) << c.name << " " << bad;
        }
    }
}

TEST(TeamCommandParams, CreateTeamEmbedsTheWholeTeam)
{
    CCreateTeamParam create;
    create.getTeaminfo().setName("Chess club");
    create.getTeaminfo().setType("group");
    create.getTeaminfo().setJoinMode("needVerify");
    splitInto({ "u2@k2", "u3" }, create.getAccounts(), create.getAccountAppkeys());
    create.setPs("welcome");

    // The team's own output serves as the expected part, so this test holds whatever keys a team
    // writes and checks how the command embeds it.
    CTeamParam team = create.getTeaminfo();
    Json::Value teamObject(Json::objectValue);
    team.toJson(teamObject);
    const std::string text = wire(create);
    EXPECT_EQ(text,
        R"({"account_appkeys":["k2",""],"accounts":["u2","u3"],"ps":"welcome","team":)"
            + CJsonParam::JsonObjToString(teamObject) + "}");

    CCreateTeamParam back;
    ASSERT_TRUE(back.getFromJson(parseJson(text)));
    EXPECT_EQ(back.getTeaminfo().getName(), "Chess club");
    EXPECT_EQ(back.getAccountAppkeys(), (std::list<std::string> { "k2", "" }));
    EXPECT_EQ(wire(back), text);

    // The nested team is read whatever it holds: an array leaves it as it was, and the
    // command's own fields are still read.
    ASSERT_TRUE(back.getFromJson(parseJson(R"({"team":[1],"ps":"p"})")));
    EXPECT_EQ(back.getTeaminfo().getName(), "Chess club");
    EXPECT_EQ(back.getPs(), "p");
    // This text has no accounts, and u2 and u3 from the first read are gone. A missing list is
    // emptied, whereas a missing page number, in the next test, leaves the index as it was.
    EXPECT_TRUE(back.getAccounts().empty());
}

TEST(TeamCommandParams, ReadingFollowsEachFieldsRule)
{
    // Pages: "pageno" by the integer rule, one subtracted when read; missing keeps the index.
    const struct
    {
        const char *json;
        int32_t index;
        int32_t size;
    } pages[] = {
        { R"({"pageno":"3"})", 2, 10 },
        { R"({"pageno":3,"pagesize":"25"})", 2, 25 },
        { R"({"pagesize":5})", 6, 5 },
        { R"({"pageno":true,"pagesize":null})", 6, 10 },
    };
    for (const auto &c : pages) {
        CBulletinGetListParam list;
        // 6 is neither the default index nor a result of the page numbers in the table, so it
        // shows where pageno left the index alone: when missing and when true. The size starts at
        // its default of 10 and null leaves it there.
        list.getPage().setPageIndex(6);
        ASSERT_TRUE(list.getFromJson(parseJson(c.json))) << c.json;
        EXPECT_EQ(list.getPage().getPageIndex(), c.index) << c.json;
        EXPECT_EQ(list.getPage().getPageSize(), c.size) << c.json;
    }

    // A search takes some texts only as strings, the type and the id always.
    CSearchTeamParam search;
    search.setName("kept");
    search.setOwner("kept");
    // The number 5 leaves name alone and null leaves owner alone, but type turns the same 5 into
    // text, and id turns its number into the digits. The text 2 for pageno gives index 1.
    ASSERT_TRUE(search.getFromJson(
        parseJson(R"({"name":5,"owner":null,"type":5,"id":1000000000000001,"pageno":"2"})")));
    EXPECT_EQ(search.getName(), "kept");
    EXPECT_EQ(search.getOwner(), "kept");
    EXPECT_EQ(search.getType(), "5");
    EXPECT_EQ(search.getTeamId(), "1000000000000001");
    EXPECT_EQ(search.getPageIndex(), 1);

    // "leave" is a boolean: a text is none.
    for (const auto &c : { std::make_pair(R"({"leave":"true"})", false),
             std::make_pair(R"({"leave":1})", true), std::make_pair(R"({"leave":true})", true) }) {
        // A new record for each text, so the false in the first case is the default and not left
        // over from an earlier read.
        CTransferTeamParam transfer;
        ASSERT_TRUE(transfer.getFromJson(parseJson(c.first)));
        EXPECT_EQ(transfer.getLeave(), c.second) << c.first;
    }

    // Id lists: each element by the integer rule; one entry per element.
    CBulletinRemoveParam remove;
    ASSERT_TRUE(remove.getFromJson(parseJson(R"({"bulletins":[7,"8",null]})")));
    EXPECT_EQ(remove.getBulletinIds(), (std::list<int32_t> { 7, 8, 0 }));
}

TEST(TeamCommandParams, NestedRecordsBelongToTheCommandsTeamAndUser)
{
    // The nested team_id 8 and account x give way to the command's 9 and u, while content is taken
    // from the nested object.
    CBulletinAddParam add;
    ASSERT_TRUE(add.getFromJson(parseJson(
        R"({"id":"9","from":"u","team_bulletin":{"team_id":"8","account":"x","content":"c"}})")));
    EXPECT_EQ(add.getBulletininfo().getTeamAccount(), "9");
    EXPECT_EQ(add.getBulletininfo().getUserAccount(), "u");
    EXPECT_EQ(add.getBulletininfo().getContent(), "c");

    CBulletinUpdateParam update;
    // This text has no nested bulletin at all, and the nested record still gets the command's
    // team.
    ASSERT_TRUE(update.getFromJson(parseJson(R"({"id":"9","from":"u"})")));
    EXPECT_EQ(update.getBulletininfo().getTeamAccount(), "9");

    CShareFileAddParam share;
    ASSERT_TRUE(share.getFromJson(parseJson(
        R"({"id":"9","from":"u","fName":"N","team_sharefile":{"team_id":"8","account":"x",
            "file_name":"a.txt","file_size":12}})")));
    EXPECT_EQ(share.getShareFileinfo().getTeamAccount(), "9");
    EXPECT_EQ(share.getShareFileinfo().getUserAccount(), "u");
    EXPECT_EQ(share.getShareFileinfo().getFileName(), "a.txt");
    EXPECT_EQ(share.getFromNick(), "N");

    // A read that stops at once does not claim the record either.
    EXPECT_FALSE(add.getFromJson(parseJson(R"(["x"])")));
    EXPECT_EQ(add.getBulletininfo().getTeamAccount(), "9");
}

TEST(TeamRecords, BulletinAndSharedFileFollowTheirRules)
{
    // A bulletin's status is written, never read.
    CBulletinParam bulletin;
    ASSERT_TRUE(bulletin.getFromJson(
        parseJson(R"({"status":0,"bulletin_id":"12","created_at":1700000000,"updated_at":1.5})")));
    EXPECT_EQ(bulletin.getStatus(), 1);
    // A number given as text is accepted here, unlike in a shared file, where the second row of
    // the table below gives 0.
    EXPECT_EQ(bulletin.getBulletinId(), 12);
    EXPECT_EQ(bulletin.getCreateAt(), 1700000000u);
    EXPECT_EQ(bulletin.getUpdateAt(), 0u); // a fraction is no integer

    // Shared files read their numbers plainly: texts give 0, fractions are cut off.
    const struct
    {
        // The rows walk the limits: 1.9 is cut to 1, true counts as 1, and -1 gives 0 because a
        // size has no sign. 4294967295 and 18446744073709551615 are the largest unsigned 32-bit
        // and 64-bit values and must come through whole. A missing number ends as 0.
        const char *json;
        int32_t id;
        uint64_t size;
        uint32_t expire;
    } files[] = {
        { R"({"sharefile_id":5,"file_size":5000000000,"expire_time":1.9})", 5, 5000000000ull, 1u },
        { R"({"sharefile_id":"5","file_size":"12","expire_time":"3"})", 0, 0u, 0u },
        { R"({"sharefile_id":true,"file_size":-1,"expire_time":4294967295})", 1, 0u, 4294967295u },
        { R"({"file_size":18446744073709551615})", 0, 18446744073709551615ull, 0u },
    };
    for (const auto &c : files) {
        CShareFileParam file;
        // None of the texts has a status, so the 3 set here has to survive the read.
        file.setStatus(3);
        ASSERT_TRUE(file.getFromJson(parseJson(c.json))) << c.json;
        EXPECT_EQ(file.getShareFileId(), c.id) << c.json;
        EXPECT_EQ(file.getFileSize(), c.size) << c.json;
        EXPECT_EQ(file.getExpireTime(), c.expire) << c.json;
        EXPECT_EQ(file.getStatus(), 3) << c.json;

        // The size must also survive writing. In the last row that works only if the number is
        // written as unsigned.
        CShareFileParam back;
        ASSERT_TRUE(back.getFromJson(parseJson(wire(file)))) << c.json;
        EXPECT_EQ(back.getFileSize(), c.size) << c.json;
    }

    // Copies are independent of their source.
    CShareFileParam first;
    first.setFileName("a");
    CShareFileParam second = first;
    second.setFileName("b");
    EXPECT_EQ(first.getFileName(), "a");
}
