/*
 * Supplies what the team tests share: a JSON world of users and teams, a log that copies team
 * events off the bus, and fixture steps that sign in, hand notices to the team handler and read
 * what the server received. A test signs in first, which leaves the model filled and the bus
 * drained. Then deliver builds a notice, passes it straight to the handler and drains the bus, so
 * the log can be read as soon as it returns. The log and the mark of requests already taken carry
 * over between steps until a test clears or takes them.
 */
#include "GroupFixture.h"

#include <QJsonDocument>

namespace grouptest {

// The team ids must stay equal to OPS, CHAT and OTHER in the header. Members without a role count
// as ordinary ones, role 3 in the tests, and dora's accountApp makes her known as dora@partner.
const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token"},
    {"username": "dave", "password": "dave-pass", "accessToken": "dave-token"}
  ],
  "teams": [
    {"team_id": "1000000000000001", "name": "Ops", "type": "group", "join_mode": "needVerify",
     "headinfo": "group_head_01",
     "members": [{"account": "alice", "role": 1}, {"account": "bob", "role": 2},
                 {"account": "carol"}, {"account": "dora", "accountApp": "partner"}]},
    {"team_id": "10000000000000002", "name": "Chat", "type": "discussion",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]},
    {"team_id": "1000000000000003", "name": "Other",
     "members": [{"account": "bob", "role": 1}, {"account": "carol"}]}
  ]
})";

namespace {

// The log keeps its own copy, so it does not rely on how long the bus keeps the event. If the
// event is not a T, a bare CIMEvent with the same type number stands in: types() and count() still
// see it, while all<T>() skips it.
template <class T> std::shared_ptr<CIMEvent> copyOf(CIMEvent *e)
{
    auto *typed = dynamic_cast<T *>(e);
    return typed ? std::make_shared<T>(*typed)
                 : std::make_shared<CIMEvent>(static_cast<IMEVENT_TYPE>(e->GetEventType()));
}

} // namespace

TeamEventLog::TeamEventLog()
{
    m_copiers[IMEVENT_CMD_ERROR] = copyOf<CIMCmdErrorEvent>;
    m_copiers[IMEVENT_GROUP_CREATE] = copyOf<CIMGroupCreateEvent>;
    m_copiers[IMEVENT_GROUP_UPDATE] = copyOf<CIMGroupUpdateEvent>;
    m_copiers[IMEVENT_GROUP_DB_GROUP_ADDED] = copyOf<CIMGroupDBGroupAddedEvent>;
    m_copiers[IMEVENT_GROUP_DB_GROUP_REMOVED] = copyOf<CIMGroupDBGroupRemovedEvent>;
    m_copiers[IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED] = copyOf<CIMGroupDBGroupMemberAddedEvent>;
    m_copiers[IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED] = copyOf<CIMGroupDBGroupMemberRemovedEvent>;
    m_copiers[IMEVENT_GROUP_DB_GROUP_FETCHED] = copyOf<CIMGroupDBGroupFetchedEvent>;
    m_copiers[IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED] = copyOf<CIMGroupDBGroupMemberFetchedEvent>;
    m_copiers[IMEVENT_GROUP_SEARCH_RESULT] = copyOf<CIMGroupSearchResultEvent>;
    m_copiers[IMEVENT_GROUP_MEMBER_ADDED] = copyOf<CIMGroupMemberAddedEvent>;
    m_copiers[IMEVENT_GROUP_MEMBER_REMOVED] = copyOf<CIMGroupMemberRemovedEvent>;
    m_copiers[IMEVENT_GROUP_TRANSFERED] = copyOf<CIMGroupTransferedEvent>;
    m_copiers[IMEVENT_GROUP_MANAGER_ADDED] = copyOf<CIMGroupManagerAddedEvent>;
    m_copiers[IMEVENT_GROUP_MANAGER_REMOVED] = copyOf<CIMGroupManagerRemovedEvent>;
    m_copiers[IMEVENT_GROUP_INFO_CHANGED] = copyOf<CIMGroupInfoChangedEvent>;
    m_copiers[IMEVENT_GROUP_MEMBER_INFO_CHANGED] = copyOf<CIMGroupMemberInfoChangedEvent>;
    m_copiers[IMEVENT_GROUP_DISMISSED] = copyOf<CIMGroupDismissedEvent>;
    m_copiers[IMEVENT_GROUP_BULLETIN_UPDATED] = copyOf<CIMGroupBulletinUpdatedEvent>;
    m_copiers[IMEVENT_GROUP_BULLETIN_REMOVED] = copyOf<CIMGroupBulletinRemovedEvent>;
    m_copiers[IMEVENT_GROUP_SHARE_FILE_ADDED] = copyOf<CIMGroupShareFileAddedEvent>;
    m_copiers[IMEVENT_GROUP_SHARE_FILE_REMOVED] = copyOf<CIMGroupShareFileRemovedEvent>;
    // Only the id of a new message is kept, in a separate list, taken from the item when there is
    // one and from the event otherwise. The logged event itself is bare.
    m_copiers[IMEVENT_NEW_MESSAGE_GOT] = [this](CIMEvent *e) {
        auto *got = static_cast<CIMNewMessageGotEvent *>(e);
        m_newMessages << (got->getMessageItem() ? got->getMessageItem()->m_strMsgID
                                                : QString::fromStdString(got->getMessageID()));
        return std::make_shared<CIMEvent>(IMEVENT_NEW_MESSAGE_GOT);
    };
    // The table is also the subscription list: a type added above is both heard and copied.
    for (const auto &entry : m_copiers)
        subscribeEvent(entry.first);
}

TeamEventLog::~TeamEventLog() = default;

void TeamEventLog::HandleEvent(CIMEvent *event)
{
    const auto found = m_copiers.find(event->GetEventType());
    if (found != m_copiers.end())
        m_events.push_back(found->second(event));
}

QList<int> TeamEventLog::types() const
{
    QList<int> out;
    for (const auto &e : m_events)
        out << e->GetEventType();
    return out;
}

int TeamEventLog::count(int type) const
{
    return types().count(type);
}

// Frees the copies, so pointers got from all() must not be used after this.
void TeamEventLog::clear()
{
    m_events.clear();
    m_newMessages.clear();
}

void GroupTest::SetUp()
{
    startCore(kFixture);
    // A failed ASSERT inside startCore only ends startCore, so the failure has to be checked here
    // before going on.
    if (HasFatalFailure())
        return;
    teamLog = std::make_unique<TeamEventLog>();
    // The directory is not under test here: message events wait only for the team list.
    CIMEventBus::GetInstance()->setOrgFetchedCheck([] { return true; });
}

void GroupTest::TearDown()
{
    // The log goes while the core is still up, the reverse of the order in SetUp.
    teamLog.reset();
    LocalCoreTest::TearDown();
}

// Needs a user with at least one team. Alice's two teams mean two member requests, matched by two
// answers. No requests would match no answers as well, which is why the second wait also wants the
// request list not to be empty.
void GroupTest::login(const char *user, const char *password)
{
    signIn(user, password);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return teamLog->count(IMEVENT_GROUP_DB_GROUP_FETCHED) > 0; }));
    // Every team of the list asked for its members; their answers are in when the server got
    // no more than it answered.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return teamLog->count(IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED)
            >= teamServer().receivedOf("get_team_members").size()
            && !teamServer().receivedOf("get_team_members").isEmpty();
    }));
    drain();
}

void GroupTest::drain()
{
    CIMEventBus *bus = CIMEventBus::GetInstance();
    // A marker posted last arrives after everything posted before it.
    struct Marker : CIMEventHandler
    {
        Marker() { subscribeEvent(IMEVENT_GROUP_DB_GROUP_UPDATED); }
        void HandleEvent(CIMEvent *) override { seen = true; }
        bool seen = false;
    } marker;
    // This type is not in the log's table, so draining leaves no trace in teamLog.
    bus->postEvent(new CIMGroupDBGroupUpdatedEvent());
    ASSERT_TRUE(kxtest::waitUntil([&] { return marker.seen; }));
}

// Returns the tail of the server's growing list and moves the mark to its end: with 5 received and
// 3 taken, the last 2 come back and the next call starts at 5.
QList<CLocalTeamServer::Request> GroupTest::takeRequests()
{
    const QList<CLocalTeamServer::Request> &all = teamServer().received();
    QList<CLocalTeamServer::Request> out = all.mid(m_nRequestsTaken);
    m_nRequestsTaken = all.size();
    return out;
}

// Also counts commands that takeRequests has already handed out, as taking them only moves the
// fixture's own mark.
bool GroupTest::waitForCommand(const QString &cid, int count)
{
    return kxtest::waitUntil([&] { return teamServer().receivedOf(cid).size() >= count; });
}

// The sender goes into fId, apart from any name in the body, so a test can make the two disagree.
// The body may be an object or a plain string.
CMessageParam GroupTest::notice(
    int subType, const QJsonValue &body, const QString &mid, const QString &sender)
{
    const QJsonObject message { { "mid", mid }, { "type", 2 }, { "subType", subType },
        { "scene", "p2p" }, { "fId", sender }, { "toId", "alice" }, { "body", body } };
    CMessageParam param;
    param.getFromJson(
        kxtest::parseJson(QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString()));
    return param;
}

// A second call with the same mid acts as a repeat of the same notice.
void GroupTest::deliver(
    int subType, const QJsonValue &body, const QString &mid, bool offline, const QString &sender)
{
    CMessageParam param = notice(subType, body, mid, sender);
    teams()->HandleNotifyMessage(param, offline);
    drain();
}

} // namespace grouptest
