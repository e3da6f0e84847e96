#pragma once

// A client test over one core in this process, signed in to the in-process local server: the
// client's translations and emoji pictures beside the installation's program, the client's
// localizer in English, the teams and their members fetched.

#include "KxClientTestSupport.h"
#include "KxLocalCoreTest.h"

#include <QString>

namespace kxclienttest {

// alice owns Ops, bob manages it; eight members in all, in this order. Chat is a discussion of
// alice and bob.
extern const char kTeamFixture[];
inline const QString OPS = QStringLiteral("1000000000000001");
inline const QString CHAT = QStringLiteral("10000000000000002");

class ClientCoreTest : public kxtest::LocalCoreTest
{
protected:
    // Starts the core on the fixture and signs the user in; a failure fails the test (check
    // HasFatalFailure).
    void startClient(const char *fixtureJson, const char *user, const char *password);
    void TearDown() override;

    // Waits until the group model holds `count` members of the team.
    bool waitForMembers(const QString &teamId, int count);
    // startClient on the team fixture, then waits for the members of Ops.
    void signInToTeams(const char *user, const char *password);
    QString programDir() const;
};

} // namespace kxclienttest
