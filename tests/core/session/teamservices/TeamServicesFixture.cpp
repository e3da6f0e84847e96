/*
 * Brings up the local core signed in as alice, then lets a test script the IM server's replies and
 * read back what was sent. SetUp starts the core, attaches the event recorder and signs in, so a
 * test begins with an idle dispatcher. A test sets a reply with answer or answerError before it
 * issues the command, waits with waitDone, and checks the request through lastSent. For a command
 * that gets no answer, expire takes the place of waitDone.
 */
#include "TeamServicesFixture.h"

#include "KxPeerServer.h"

#include "models/people/CIMGroupModel.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "session/teamservices/CAppTaskmngTaskCreatedEvent.h"
#include "teams/CTeamMemberParam.h"
#include "teams/TeamEvents.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace teamtest {

// The portrait tests spell this id out in the cache file names they expect, so the two must change
// together.
const char kTeamId[] = "1000000000000001";
const char kOtherTeamId[] = "1000000000000002";

namespace {

// The shared users, alice and bob with their names.
const char kProfiles[] = R"({
  "users": [
    {"username": "alice", "profile": {"uid": "alice", "name": "Alice Liddell"}},
    {"username": "bob", "profile": {"uid": "bob", "name": "Bob Builder"}}
  ]
})";

} // namespace

void TeamServicesTest::SetUp()
{
    startCore(kxtest::peerFixtureWith(kProfiles).constData());
    // A failed ASSERT inside startCore only leaves that function, so SetUp has to stop here
    // itself.
    if (HasFatalFailure())
        return;
    events->record<CIMCmdErrorEvent>(IMEVENT_CMD_ERROR);
    events->record<CIMGroupPortraitUploadedEvent>(IMEVENT_GROUP_PORTRAIT_UPLOADED);
    events->record<CIMGroupPortraitFetchedEvent>(IMEVENT_GROUP_PORTRAIT_FETCHED);
    events->record<CIMGroupBulletinAddedEvent>(IMEVENT_GROUP_BULLETIN_ADDED);
    events->record<CIMGroupBulletinUpdatedEvent>(IMEVENT_GROUP_BULLETIN_UPDATED);
    events->record<CIMGroupBulletinRemovedEvent>(IMEVENT_GROUP_BULLETIN_REMOVED);
    events->record<CIMGroupBulletinGetListEvent>(IMEVENT_GROUP_BULLETIN_GET_LIST);
    events->record<CIMGroupShareFileAddedEvent>(IMEVENT_GROUP_SHARE_FILE_ADDED);
    events->record<CIMGroupShareFileRemovedEvent>(IMEVENT_GROUP_SHARE_FILE_REMOVED);
    events->record<CIMGroupShareFileGetListEvent>(IMEVENT_GROUP_SHARE_FILE_GET_LIST);
    events->record<CAppTaskmngTaskCreatedEvent>(IMEVENT_APP_TASKMNG_TASK_CREATED);
    signIn("alice", "alice-pass");
    if (HasFatalFailure())
        return;
    // The sign-in's own follow-ups are answered before a test puts its teams in the model or
    // looks at what was sent: the team list would replace the model's teams.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        // Both conditions count: tests compare the pending command count with exact numbers and so
        // need it to start at 0.
        return hub()->GetGroupModel()->isGroupGot() && dispatcher->getPendingCommandCount() == 0;
    }));
}

void TeamServicesTest::addTeam(const QString &id, const QString &name,
                               const QString &announcement)
{
    CTeamParam team;
    team.setTeamId(id.toStdString());
    team.setName(name.toStdString());
    team.setOwner("alice");
    team.setAnnouncement(announcement.toStdString());
    hub()->GetGroupModel()->addGroup(team);
    QList<CTeamMemberParam> members;
    for (const char *account : { "alice", "bob" }) {
        CTeamMemberParam member;
        member.setTeamId(id.toStdString());
        member.setAccount(account);
        members.append(member);
    }
    hub()->GetGroupModel()->refreshGroupMembers(id, members);
}

CTeamParam TeamServicesTest::team(const QString &id) const
{
    CTeamParam out;
    hub()->GetGroupModel()->findGroupByID(id, out);
    return out;
}

// Goes through the texts of each connection in turn and lets a later match overwrite an earlier
// one. A text that is not JSON parses to an empty object and matches no real cid. The result is
// empty when nothing matched.
QJsonObject TeamServicesTest::lastSent(const QString &cid) const
{
    QJsonObject found;
    for (CLocalImConnection *connection : servers->imServer()->connections()) {
        for (const QByteArray &text : connection->texts()) {
            const QJsonObject envelope = QJsonDocument::fromJson(text).object();
            if (envelope.value(QStringLiteral("cid")).toString() == cid)
                found = envelope.value(QStringLiteral("data")).toObject();
        }
    }
    return found;
}

void TeamServicesTest::answer(const QString &cid, const QJsonValue &data)
{
    servers->imServer()->setCommandReply(QStringLiteral("team"), cid,
                                         QJsonObject{ { QStringLiteral("data"), data } });
}

void TeamServicesTest::answerError(const QString &cid)
{
    // The code 500 stays on the wire: the handlers' events report a refusal as 200.
    servers->imServer()->setCommandReply(
        QStringLiteral("team"), cid,
        QJsonObject{ { QStringLiteral("err"),
                       QJsonObject{ { QStringLiteral("code"), 500 },
                                    { QStringLiteral("msg"), QStringLiteral("refused") } } } });
}

void TeamServicesTest::expire(int commandId, const QString &cid)
{
    // Sent first, so that the time-out is the dispatcher's and not the session's.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !lastSent(cid).isEmpty(); }));
    // One second past the time-out on the fake clock; runTick then makes the dispatcher act on it
    // without real waiting.
    clock.advanceMs(dispatcher->getCommandTimeout() + 1000);
    dispatcher->runTick();
    ASSERT_FALSE(dispatcher->isCommandPending(commandId));
}

// True says only that the command is no longer pending. A refused command ends the wait just as an
// answered one does.
bool TeamServicesTest::waitDone(int commandId) const
{
    return kxtest::waitUntil([&] { return !dispatcher->isCommandPending(commandId); });
}

} // namespace teamtest
