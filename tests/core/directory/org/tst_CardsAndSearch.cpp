// Contact cards, the display flags and the local search with its history.
#include "OrgTestSupport.h"
#include "directory/db/tb_vcard_userTable.h"
#include "directory/org/CIMSearchHistoryModel.h"
#include "directory/org/CIMSearchResultHandler.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/CTask.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>
#include <thread>

using namespace orgtest;

namespace {

// Has one directory user whose row fills each source of a card, and it catches the profile
// requests that the card model would otherwise send out.
class CardTest : public DirectoryTest
{
protected:
    void SetUp() override
    {
        DirectoryTest::SetUp();
        if (HasFatalFailure())
            return;
        cards = CIMModels::GetInstance()->getVCardModel();
        tb_org_userRecord r;
        r.setuid("zs");
        r.setcn(QString::fromUtf8("张三"));
        r.seten("Zhang San");
        r.setdepartmentname(QString::fromUtf8("研发"));
        r.setdepartmentnameEn("R&D");
        // The extras are a JSON text in one column. The card takes short_tel as its sipTel,
        // short_phone as its velkaTel and address as its workAddr.
        r.setcontactExtras(R"({"short_tel":"601","short_phone":"801","address":"Room 9"})");
        ASSERT_TRUE(db()->gettb_org_userTable()->add(r));
        // Both callbacks only note the uid and the request's parameter. A test plays the server by
        // handing that parameter back to onUserExtInfoFetched or onUserInfoFetched.
        cards->setProfileRequests(
            [this](const QString &uid, const QString &param) { extended << qMakePair(uid, param); },
            [this](const QString &uid, const QString &param) { profile << qMakePair(uid, param); });
    }

    CIMVCardModel *cards = nullptr;
    // Requests for the extended profile, which a fetch makes first; those for the plain profile
    // land in the list below.
    QList<QPair<QString, QString>> extended;
    QList<QPair<QString, QString>> profile;
};

} // namespace

TEST_F(CardTest, CardsComeFromTheDirectoryAndAreCachedUnswitched)
{
    // The caller owns the returned card and gets null when there is none, hence the unique_ptr
    // around the raw pointer.
    std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo("zs", true));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->cn(), QString::fromUtf8("张三(Zhang San)"));
    EXPECT_EQ(card->sipTel(), QStringLiteral("601"));
    EXPECT_EQ(card->velkaTel(), QStringLiteral("801"));
    EXPECT_EQ(card->workAddr(), QStringLiteral("Room 9"));
    // The cached card keeps its own name: switching again appends nothing.
    settings->setLanguage(1);
    // With false the card comes from the cache and not from the directory row.
    card.reset(cards->getUserVCardInfo("zs", false));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->cn(), QString::fromUtf8("张三(Zhang San)"));
    // The department follows the language at the time of the call, so the cache must hold both
    // forms and not the switched result.
    EXPECT_EQ(card->departmentname(), QStringLiteral("R&D"));
    // An unknown uid gives null from the directory and from the cache alike, so callers have to
    // check for it.
    EXPECT_EQ(cards->getUserVCardInfo("nobody", true), nullptr);
    EXPECT_EQ(cards->getUserVCardInfo("nobody", false), nullptr);
    // The hub's display names take the card's.
    EXPECT_EQ(CIMModels::GetInstance()->getDisplayNameByJID("zs", JID_TYPE_USER),
        QString::fromUtf8("张三(Zhang San)"));
    // Without a card or a row, the name is the part of the id before the @.
    EXPECT_EQ(CIMModels::GetInstance()->getDisplayNameByJID("stranger@partner", JID_TYPE_USER),
        QStringLiteral("stranger"));
}

TEST_F(CardTest, TheRosterFindsAContactByTheNameOnItsCard)
{
    CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
    CIMRosterGroup *friends = roster->addGroup(1, "friends", ROSTER_GROUP_DEFAULT);
    ASSERT_TRUE(friends);
    // The roster name differs from the card's name, so a hit shows which of the two was searched.
    friends->addItem("zs")->setName("roster name");
    QList<CIMRosterItem> found;
    // No card yet (the roster asks the card file and the cache, not the directory).
    roster->searchUserList(QString::fromUtf8("张三"), found);
    EXPECT_TRUE(found.isEmpty());
    // Once the card is cached, its name finds the contact.
    std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo("zs", true));
    ASSERT_TRUE(card);
    // The same list is passed again; it was still empty after the first search, so a size of 1
    // means one new hit.
    roster->searchUserList(QString::fromUtf8("张三"), found);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].getUID(), QStringLiteral("zs"));

    // The whole roster's cards are read at once: a card only in the card file counts as well,
    // a contact without one keeps its roster name, and one in two groups is found twice.
    ImDbDatabase *file = ImDbDatabase::getVCardInstance();
    // The cards lie in a database of their own, which has to be opened before its table is used.
    ASSERT_TRUE(file->init());
    tb_vcard_userRecord stored;
    stored.setuid(QStringLiteral("ls"));
    stored.setcn(QString::fromUtf8("李四"));
    ASSERT_TRUE(file->gettb_vcard_userTable()->insertOrUpdate(stored));
    // This contact is put into two groups, here and in "team" below, and so has two roster entries
    // but only one card.
    friends->addItem("ls")->setName("ls roster");
    friends->addItem("ww")->setName(QString::fromUtf8("王五"));
    CIMRosterGroup *team = roster->addGroup(2, "team", ROSTER_GROUP_DEFAULT);
    ASSERT_TRUE(team);
    team->addItem("ls")->setName("ls roster");
    // Searching "ROSTER" finds nobody: zs and ls have cards, whose names replace their roster
    // names in the search, and the roster name of ww holds no such text.
    const struct
    {
        const char *key;
        QStringList uids;
    } rows[] = {
        { "李四", { "ls", "ls" } },
        { "王五", { "ww" } },
        { "ROSTER", {} },
        { "张三", { "zs" } },
    };
    for (const auto &row : rows) {
        QList<CIMRosterItem> hits;
        ASSERT_TRUE(roster->searchUserList(QString::fromUtf8(row.key), hits));
        QStringList uids;
        for (const CIMRosterItem &hit : hits)
            uids << hit.getUID();
        EXPECT_EQ(uids, row.uids) << row.key;
    }
}

TEST_F(CardTest, HelperConversationsHaveCardsThatAreNeverCached)
{
    // Both ways of looking up give the same made-up card, so this id depends on neither the
    // directory nor the cache.
    for (bool fromOrg : { true, false }) {
        std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo("group_helper_notice", fromOrg));
        ASSERT_TRUE(card);
        // The angle brackets show that the name came through the localizer of the fixture and is
        // not a fixed text.
        EXPECT_EQ(card->cn(), QStringLiteral("<IDS_TAB_TITLE_GROUPHELPER>"));
        EXPECT_EQ(card->en(), card->cn());
    }
    // A cached card of that id is shadowed, not replaced.
    auto *stored = new CIMVCardParam;
    stored->setUid("serviceNo_helper_notice");
    stored->setCn("cached");
    // The card is made with new and handed over here; the test does not delete it.
    cards->insertVCardInfo(stored);
    std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo("serviceNo_helper_notice", false));
    // The helper's own name wins over "cached", so the id is recognised before the cache is asked.
    EXPECT_EQ(card->cn(), QStringLiteral("<IDS_TAB_TITLE_SNHELPER>"));
}

// A list's cards in one read give what one look-up per row gives, in the rows' order.
TEST_F(CardTest, ManyCardsAtOnceMatchOneLookUpEach)
{
    tb_vcard_userRecord stored;
    stored.setuid("filed");
    stored.setcn("Filed Card");
    stored.seten("Filed");
    ImDbDatabase *file = ImDbDatabase::getVCardInstance();
    ASSERT_TRUE(file->init());
    ASSERT_TRUE(file->gettb_vcard_userTable()->add(stored));
    auto *cached = new CIMVCardParam;
    cached->setUid("cached");
    cached->setCn("Cached Card");
    cards->insertVCardInfo(cached);

    // Mixes the sources in one call: the card file, the cache, a helper and a user known only to
    // the directory, along with an unknown uid, an empty one and two repeats.
    const QStringList uids
        = { "filed", "nobody", "cached", "group_helper_notice", "filed", "zs", "", "cached" };
    // Turns a card into "uid|name" and a missing one into "-", so both kinds of result can be
    // compared as text.
    const auto described = [](const CIMVCardParam *card) {
        return card ? card->uid() + QLatin1Char('|') + card->cn() : QStringLiteral("-");
    };
    std::vector<std::unique_ptr<CIMVCardParam>> many = cards->getUserVCardInfos(uids);
    // There is one entry per requested uid, repeats and misses included, so the index of a row is
    // also the index of its card.
    ASSERT_EQ(many.size(), size_t(uids.size()));
    // The stored card is cached now: gone from the file, it is still found.
    QSqlQuery remove(file->database());
    // Removing the row leaves the cache as the only place from which the single look-up below can
    // still take this card.
    ASSERT_TRUE(remove.exec(QStringLiteral("delete from tb_vcard_user where uid = 'filed'")));
    for (int i = 0; i < uids.size(); ++i) {
        std::unique_ptr<CIMVCardParam> one(cards->getUserVCardInfo(uids.at(i), false));
        EXPECT_EQ(described(many[size_t(i)].get()), described(one.get())) << qPrintable(uids.at(i));
    }
    // The stored name and the English name are joined here too, as for a single card.
    EXPECT_EQ(described(many[0].get()), QStringLiteral("filed|Filed Card(Filed)"));
    EXPECT_EQ(described(many[1].get()), QStringLiteral("-"));
    EXPECT_EQ(described(many[3].get()),
        QStringLiteral("group_helper_notice|<IDS_TAB_TITLE_GROUPHELPER>"));
    // A directory user without a card file row has none here either, as with one look-up.
    EXPECT_EQ(described(many[5].get()), QStringLiteral("-"));
    // An empty request gives an empty vector and not one with a null entry.
    EXPECT_TRUE(cards->getUserVCardInfos({}).empty());
}

// A list that found no card for a user shows the card once it is stored, by any thread.
TEST_F(CardTest, ACardStoredAfterAListFoundNoneIsInTheNextList)
{
    ImDbDatabase *file = ImDbDatabase::getVCardInstance();
    ASSERT_TRUE(file->init());
    // Asks for two uids and looks at the second. The first has no row in the card file, so in the
    // early calls the whole list is a miss.
    const auto cnIn = [this](const QString &uid) {
        std::vector<std::unique_ptr<CIMVCardParam>> found
            = cards->getUserVCardInfos({ QStringLiteral("zs"), uid });
        return found.size() == 2 && found[1] ? found[1]->cn() : QStringLiteral("-");
    };
    const auto store = [file](const QString &uid) {
        tb_vcard_userRecord r;
        r.setuid(uid);
        r.setcn(QStringLiteral("cn of ") + uid);
        return file->gettb_vcard_userTable()->insertOrUpdate(r);
    };
    // Each round has its own uid, because the one from the round before has a card by then and
    // could not show the change from missing to found.
    for (bool otherThread : { false, true }) {
        const QString uid = otherThread ? QStringLiteral("late-pool") : QStringLiteral("late-gui");
        // Asked twice before the card is stored: the second call may rest on what the first one
        // learned, and such a remembered miss must not outlive the store below.
        EXPECT_EQ(cnIn(uid), QStringLiteral("-"));
        EXPECT_EQ(cnIn(uid), QStringLiteral("-"));
        bool stored = false;
        if (otherThread)
            std::thread([&] { stored = store(uid); }).join();
        else
            stored = store(uid);
        ASSERT_TRUE(stored);
        EXPECT_EQ(cnIn(uid), QStringLiteral("cn of ") + uid) << qPrintable(uid);
    }
}

TEST_F(CardTest, CachingDropsAMissingPhotoAndSignChangesWithoutARow)
{
    kxtest::TempDataRoot files;
    // The directory is temporary and holds only head.png; gone.png is named below but not created.
    const QString photo = files.filePath("head.png");
    ASSERT_TRUE(kxtest::writeFile(photo, "png"));
    auto *withPhoto = new CIMVCardParam;
    withPhoto->setUid("a");
    withPhoto->setPhoto(photo);
    cards->insertVCardInfo(withPhoto);
    auto *missing = new CIMVCardParam;
    missing->setUid("b");
    missing->setPhoto(files.filePath("gone.png"));
    cards->insertVCardInfo(missing);
    // The look-up returns a separate card, so a and b are checked without touching the ones handed
    // to the model.
    std::unique_ptr<CIMVCardParam> a(cards->getUserVCardInfo("a", false));
    std::unique_ptr<CIMVCardParam> b(cards->getUserVCardInfo("b", false));
    EXPECT_EQ(a->photo(), photo);
    // The path was dropped when the card was cached, so a reader does not get a photo that cannot
    // be opened.
    EXPECT_TRUE(b->photo().isEmpty());

    // The result tells whether a stored row was changed, not whether the card was: there is no row
    // for this uid, yet the cached card takes the new sign.
    EXPECT_FALSE(cards->updateSign("a", "new sign"));
    a.reset(cards->getUserVCardInfo("a", false));
    EXPECT_EQ(a->sign(), QStringLiteral("new sign"));
}

TEST_F(CardTest, AFetchOfADirectoryUserEndsAfterTheExtendedProfile)
{
    // The uid has a row in the directory, so the extended profile is the only thing left to ask
    // for.
    EXPECT_TRUE(cards->fetchUserVCardInfo("zs"));
    ASSERT_EQ(extended.size(), 1);
    VCardFetchRecord record;
    // The request's parameter is a JSON record with the state of the fetch. The model keeps its
    // place through it, so an answer has to bring it back unchanged.
    ASSERT_TRUE(VCardFetchRecord::fromJson(extended[0].second, record));
    EXPECT_EQ(record.fetchState, 0);
    // The record bears the model's own sequence number, by which answers meant for another model
    // can be told apart.
    EXPECT_EQ(record.funcSeq, cards->getSeq());
    // An answer of the plain profile before the extended one is ignored.
    cards->onUserInfoFetched(extended[0].second, "{}");
    // This is the answer the record is waiting for. Its last argument is the sign, which ends up
    // on the card.
    cards->onUserExtInfoFetched(extended[0].second, QString(), "my sign");
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->cards.size() == 1; }));
    EXPECT_EQ(events->cards[0].getErrorCode(), 0);
    ASSERT_EQ(events->cards[0].getUserInfo().size(), 1);
    EXPECT_EQ(events->cards[0].getUserInfo()[0].sign(), QStringLiteral("my sign"));
    // No plain profile was requested, because the directory row already supplies the rest of the
    // card.
    EXPECT_TRUE(profile.isEmpty());
    // The card was stored in vcard.db.
    tb_vcard_userRecord row;
    EXPECT_TRUE(ImDbDatabase::getVCardInstance()->gettb_vcard_userTable()->selectByKey("zs", row));
    EXPECT_EQ(row.getsign(), QStringLiteral("my sign"));
    // This time the result is true, since the fetch has stored a row for zs that can be updated.
    EXPECT_TRUE(cards->updateSign("zs", "changed"));
}

TEST_F(CardTest, AFetchOfAnUnknownUserAsksForTheProfile)
{
    cards->fetchUserVCardInfo("outsider");
    ASSERT_EQ(extended.size(), 1);
    // The directory does not know this uid, so the extended answer does not end the fetch but
    // leads to a second request, for the plain profile.
    cards->onUserExtInfoFetched(extended[0].second, QString(), "s");
    ASSERT_TRUE(kxtest::waitUntil([&] { return profile.size() == 1; }));
    VCardFetchRecord record;
    ASSERT_TRUE(VCardFetchRecord::fromJson(profile[0].second, record));
    EXPECT_EQ(record.type, 0);
    // The state has moved from 0 to 1, which marks the record as waiting for the plain profile.
    EXPECT_EQ(record.fetchState, 1);
    // The displayId arrives as a number and is kept as the text "7". The extras are a JSON text
    // inside the JSON, so the address needs a second parse.
    cards->onUserInfoFetched(profile[0].second,
        R"({"uid":"outsider","cn":"Out Sider","displayId":7,"contactExtras":"{\"address\":\"Far\"}"})");
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->cards.size() == 1; }));
    const QList<CIMVCardParam> got = events->cards[0].getUserInfo();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].cn(), QStringLiteral("Out Sider"));
    EXPECT_EQ(got[0].displayId(), QStringLiteral("7"));
    EXPECT_EQ(got[0].workAddr(), QStringLiteral("Far"));
    // The sign came with the earlier extended answer and not with this profile, so it has been
    // kept between the two steps.
    EXPECT_EQ(got[0].sign(), QStringLiteral("s"));

    // A second fetch whose profile is no JSON: 207 with code 200 and no card.
    cards->fetchUserVCardInfo("outsider");
    // Index 1 is the record of the second fetch; the first one belongs to a fetch that has already
    // ended.
    cards->onUserExtInfoFetched(extended[1].second, QString(), QString());
    ASSERT_TRUE(kxtest::waitUntil([&] { return profile.size() == 2; }));
    cards->onUserInfoFetched(profile[1].second, "not json");
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->cards.size() == 2; }));
    EXPECT_EQ(events->cards[1].getErrorCode(), 200);
    EXPECT_TRUE(events->cards[1].getUserInfo().isEmpty());
    // Records of another model are dropped.
    VCardFetchRecord foreign;
    // A number that is not the model's own, so the answer below has to be ignored.
    foreign.funcSeq = -7;
    cards->onUserExtInfoFetched(foreign.toJson(), QString(), QString());
    // Nothing is expected to arrive, so there is no event to wait for. Draining the pools lets a
    // wrongly accepted record run before the count is compared.
    ASSERT_TRUE(drainPools());
    EXPECT_EQ(events->cards.size(), 2);
}

TEST_F(DirectoryTest, DisplayFlagsFollowTheRulesOfTheirQueuingMoment)
{
    // Departments 2 and 20 are siblings, and 20 begins with the digit 2, so a match by prefix
    // would wrongly make the second visible as well.
    addDept("1", "0");
    addDept("2", "1", 0, { "1" });
    addDept("20", "1", 0, { "1" });
    addUser("a", "1");
    addUser("b", "2");
    addUser("c", "20");
    addUser("d", "2");
    // Adding users does not fill the search index; only the tasks queued below do.
    ASSERT_TRUE(column("select count(*) from tb_org_search") == QStringList { "0" });

    // With these rules a is out, as its department 1 is merely on the way to 2. User b is in
    // through department 2, c through its own include although 20 is not visible, and d is out
    // because the exclusion beats its visible department.
    roles->setDeptsInclude({ "2" });
    roles->setUsersInclude({ "c" });
    roles->setUsersExclude({ "d" });
    roles->setUsersHide({ "b" }); // hiding changes no display flag
    // The task takes the rules as they are at this moment; they can therefore change at once
    // afterwards, as the next step does.
    org->setUserDispFlag();
    // Rules changed after queuing do not reach the queued task.
    roles->setDeptsInclude({});
    ASSERT_TRUE(drainPools());
    EXPECT_EQ(column("select uid from tb_org_user where dispFlag = 1 order by uid"),
        (QStringList { "b", "c" }));
    // The index holds just the users whose flag is 1, so the same task that sets the flags also
    // refills it.
    EXPECT_EQ(column("select memberaccount from tb_org_search order by memberaccount"),
        (QStringList { "b", "c" }));

    // With the flags all cleared the refill leaves the index empty.
    QSqlQuery(db()->database()).exec("update tb_org_user set dispFlag = 0");
    // Refills the index from the flags as they stand and does not work them out again from the
    // rules, so old entries have to go even when nothing replaces them.
    org->copyDataToFTS();
    ASSERT_TRUE(drainPools());
    EXPECT_EQ(column("select count(*) from tb_org_search"), QStringList { "0" });
    // No rules at all: everybody.
    *roles = CIMRoleModel();
    org->setUserDispFlag();
    ASSERT_TRUE(drainPools());
    // All four are back, among them d and the hidden b, since the role model was replaced by an
    // empty one.
    EXPECT_EQ(column("select count(*) from tb_org_search"), QStringList { "4" });
}

TEST_F(DirectoryTest, SearchHistoryKeepsOneRowPerKeyNewestFirst)
{
    CIMSearchHistoryModel *history = CIMModels::GetInstance()->getSearchHistoryModel();
    // Returns the stored keys in the order in which the model gives them, so the checks below also
    // cover the sorting.
    const auto keys = [&](const QString &uid, const QString &filter = QString()) {
        QStringList out;
        for (const CIMSearchHistroyItem &item :
            history->getSearchHistory(uid, filter, SEARCHHISTORY_MODEL_TYPE_ORG))
            out << item.getSearchKey();
        return out;
    };
    // A key that was not there before gives false, so the result is not a sign of failure here.
    EXPECT_FALSE(history->setSearchKey("alice", "A", SEARCHHISTORY_MODEL_TYPE_ORG));
    history->setSearchKey("alice", "B", SEARCHHISTORY_MODEL_TYPE_ORG);
    // Using A again must not add a second row but has to move it in front of B.
    history->setSearchKey("alice", "A", SEARCHHISTORY_MODEL_TYPE_ORG);
    // An empty key is not stored, which the count of 2 below confirms.
    history->setSearchKey("alice", "", SEARCHHISTORY_MODEL_TYPE_ORG);
    history->setSearchKey("bob", "A%", SEARCHHISTORY_MODEL_TYPE_ORG);
    EXPECT_EQ(keys("alice"), (QStringList { "A", "B" }));
    EXPECT_EQ(column("select count(*) from tb_org_search_history where uid = 'alice'"),
        QStringList { "2" });
    // The filter is plain text: its wildcards match only themselves.
    EXPECT_EQ(keys("bob", "%"), QStringList { "A%" });
    EXPECT_TRUE(keys("alice", "%").isEmpty());
    const QList<CIMSearchHistroyItem> items
        = history->getSearchHistory("alice", QString(), SEARCHHISTORY_MODEL_TYPE_ORG);
    // A is older than B but was used last, so it must have been given a new and larger id.
    EXPECT_GT(items[0].getId().toInt(), items[1].getId().toInt());
    EXPECT_EQ(items[0].getType(), 1);

    // Clears the keys of one uid only: those of bob remain.
    EXPECT_TRUE(history->clearHistory("alice", SEARCHHISTORY_MODEL_TYPE_ORG));
    EXPECT_TRUE(keys("alice").isEmpty());
    EXPECT_EQ(keys("bob"), QStringList { "A%" });
}

TEST_F(DirectoryTest, LocalSearchBoundsTheDirectoryAndAsksTheGroupModel)
{
    // The users get display ids 0 to 4, which makes it predictable which two a limit of 2 lets
    // through.
    for (int i = 0; i < 5; ++i)
        addUser(QStringLiteral("lee%1").arg(i), "1", i, "1", QStringLiteral("Lee %1").arg(i));
    CIMSearchResultHandler *search = registry->GetSearchResultHandler();
    QStringList groupKeys;
    // Stands in for the group model. Each search calls it once for teams and once for discussions,
    // and the suffix records which call it was.
    search->setGroupSearch([&groupKeys](const QString &key, QList<CTeamParam> &out, bool discussion) {
        groupKeys << key + (discussion ? "/d" : "/t");
        CTeamParam team;
        team.setName(discussion ? "talk" : "team");
        out << team;
    });
    // Before the first refresh the directory answers nothing; the event comes all the same.
    int first = 0, second = 0;
    search->doSearch("lee", 2, &first);
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->searches.size() == 1; }));
    // The rows of lee0 to lee4 exist already, so the empty result comes from the missing refresh
    // and not from missing data.
    EXPECT_TRUE(events->searches[0].getInfo().GetOrgResultObj().isEmpty());

    kxtest::ClosedPort closed;
    settings->setUserServerIP("127.0.0.1");
    settings->setUserServerPort(closed.port());
    // The refresh is bound to fail on the closed port, but its end is what opens the directory to
    // searches.
    orgHandler()->RefreshOrgGroup(QString(), REFRESH_ORG_ALL, false, QString());
    ASSERT_TRUE(kxtest::waitUntil([&] { return orgHandler()->getOrgFetched(); }, 20000));
    // The first search is limited to 2 hits, the second has -1, which sets no limit; each has its
    // own address as parameter so that the answers can be matched.
    search->doSearch("lee", 2, &first);
    search->doSearch("lee", -1, &second);
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->searches.size() == 3; }));
    const CIMSearchResultParam bounded = events->searches[1].getInfo();
    EXPECT_EQ(events->searches[1].getUserParam(), &first);
    // Five users match, and the limit keeps the first two by display order.
    EXPECT_EQ(uidsOf(bounded.GetOrgResultObj()), (QStringList { "lee0", "lee1" }));
    EXPECT_EQ(bounded.GeGroupResultObj().size(), 1);
    EXPECT_EQ(bounded.GeDiscussionResultObj().size(), 1);
    EXPECT_EQ(events->searches[2].getUserParam(), &second);
    // Without a limit all five come back.
    EXPECT_EQ(events->searches[2].getInfo().GetOrgResultObj().size(), 5);
    // The calls of the very first search, teams before discussions. The group half ran although
    // the directory had nothing to give.
    EXPECT_EQ(groupKeys.mid(0, 2), (QStringList { "lee/t", "lee/d" }));
}

namespace {
// Runs on the database pool after everything queued before it.
class PoolMarker : public CTask
{
public:
    // The counter belongs to the caller and has to outlive the task, so whoever queues a marker
    // must wait until it has run.
    explicit PoolMarker(std::atomic<int> *ran)
        : m_ran(ran)
    {
    }
    void run() override { m_ran->fetch_add(1); }

private:
    std::atomic<int> *m_ran;
};
} // namespace

// The caller's thread reads the groups while the pool reads the directory: whichever ends last
// posts one answer holding both, and answers come in the order of their searches.
TEST_F(DirectoryTest, LocalSearchJoinsBothHalvesWhicheverEndsLast)
{
    for (int i = 0; i < 3; ++i)
        addUser(QStringLiteral("kim%1").arg(i), "1", i, "1", QStringLiteral("Kim %1").arg(i));
    kxtest::ClosedPort closed;
    settings->setUserServerIP("127.0.0.1");
    settings->setUserServerPort(closed.port());
    orgHandler()->RefreshOrgGroup(QString(), REFRESH_ORG_ALL, false, QString());
    ASSERT_TRUE(kxtest::waitUntil([&] { return orgHandler()->getOrgFetched(); }, 20000));
    CIMSearchResultHandler *search = registry->GetSearchResultHandler();
    // Switches the group half between waiting and not waiting, so that one test covers both orders
    // of finishing.
    bool slow = false;
    search->setGroupSearch([&slow](const QString &key, QList<CTeamParam> &out, bool discussion) {
        // Waits only in the team call, which is one of the two calls per search, so each slow
        // search is held once.
        if (slow && !discussion) {
            // Held until the pool has run this search's directory half.
            std::atomic<int> ran { 0 };
            // The marker is queued on the same pool as the directory half and behind it. Once it
            // has run, the directory half is done, so the group half is certain to end last.
            ASSERT_TRUE(CMyThreadPool::GetDbInstance()->addTask(new PoolMarker(&ran)));
            // The wait has no time limit. It also keeps the local counter alive until the marker
            // has written to it.
            while (ran.load() == 0)
                QThread::yieldCurrentThread();
        }
        CTeamParam team;
        team.setName((key + (discussion ? "/d" : "/t")).toStdString());
        out << team;
    });
    // Four different addresses, one per search, show below in which order the answers came.
    int params[4] = {};
    for (int i = 0; i < 4; ++i) {
        // Searches 0 and 2 are held until the directory half is done; 1 and 3 go straight through,
        // and there either half may end last.
        slow = i % 2 == 0;
        // The index also serves as the limit, so the searches ask for 0, 1, 2 and 3 hits.
        search->doSearch(QStringLiteral("kim"), i, &params[i]);
    }
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->searches.size() == 4; }));
    for (int i = 0; i < 4; ++i) {
        const CIMSearchResultParam info = events->searches[i].getInfo();
        EXPECT_EQ(events->searches[i].getUserParam(), &params[i]) << i;
        EXPECT_EQ(info.GetSearchText(), QStringLiteral("kim")) << i;
        // The directory half must belong to this search and not to a neighbour: limit 0 gives none
        // and limit 2 gives two, while 3 reaches all of the existing users.
        EXPECT_EQ(info.GetOrgResultObj().size(), qMin(i, 3)) << i;
        ASSERT_EQ(info.GeGroupResultObj().size(), 1) << i;
        // One team per answer shows that the group half was joined in once, and its name shows
        // that it was not swapped with the discussions.
        EXPECT_EQ(info.GeGroupResultObj()[0].getName(), "kim/t") << i;
        EXPECT_EQ(info.GeDiscussionResultObj().size(), 1) << i;
    }
    // One answer a search: a later search's answer comes after any second one would.
    slow = false;
    int last = 0;
    search->doSearch(QStringLiteral("kim"), 1, &last);
    // Waits for at least five and not for exactly five, so a surplus answer fails the checks below
    // instead of running into the timeout.
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->searches.size() >= 5; }));
    EXPECT_EQ(events->searches[4].getUserParam(), &last);
    EXPECT_EQ(events->searches.size(), 5);
}

TEST_F(DirectoryTest, LocalSearchFindsTheRostersContactsOnTheCallersThread)
{
    CIMRosterGroup *friends
        = CIMModels::GetInstance()->GetRosterModel()->addGroup(1, "friends", ROSTER_GROUP_DEFAULT);
    ASSERT_TRUE(friends);
    // Here the uid and the name both contain the key in some letter case, while "other" matches in
    // neither.
    friends->addItem("lee-friend")->setName("Lee Friend");
    friends->addItem("other")->setName("Somebody");
    CIMSearchResultHandler *search = registry->GetSearchResultHandler();
    // No refresh has run and no group search is set, so the contact is found without either of
    // them.
    search->doSearch("lee", 50, nullptr);
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->searches.size() == 1; }));
    const QList<CIMRosterItem> contacts = events->searches[0].getInfo().GetUserResultObj();
    ASSERT_EQ(contacts.size(), 1);
    EXPECT_EQ(contacts[0].getUID(), QStringLiteral("lee-friend"));
}
