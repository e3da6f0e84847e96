/*
 * Signs a client in against a small fixture of three users and two teams, and returns once the
 * eight members of Ops have arrived. Tests derive from DialogsTest, call signInAs and then name
 * the teams by OPS and CHAT, whose values have to stay equal to the team_id strings in the
 * fixture.
 */
#pragma once

#include "KxClientCoreTest.h"
#include "resources/KxClientResources.h"

namespace dialogstest {

// alice owns Ops, bob manages it; eight members in all, in this order. Chat is a discussion of
// alice and bob.
inline const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token"}
  ],
  "teams": [
    {"team_id": "1000000000000001", "name": "Ops", "type": "group",
     "members": [{"account": "alice", "role": 1}, {"account": "bob", "role": 2},
                 {"account": "carol"}, {"account": "dave"}, {"account": "erin"},
                 {"account": "frank"}, {"account": "gina"}, {"account": "hank"}]},
    {"team_id": "10000000000000002", "name": "Chat", "type": "discussion",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]}
  ]
})";
inline const QString OPS = QStringLiteral("1000000000000001");
inline const QString CHAT = QStringLiteral("10000000000000002");

class DialogsTest : public kxclienttest::ClientCoreTest
{
protected:
    void signInAs(const char *user, const char *password)
    {
        KxInitClientResources();
        startClient(kFixture, user, password);
        // A fatal assertion leaves just the function it stands in, so the failure has to be looked
        // for here, and again by whoever calls signInAs.
        if (HasFatalFailure())
            return;
        // 8 is the length of the Ops member list above; the two change together.
        ASSERT_TRUE(waitForMembers(OPS, 8));
    }
};

} // namespace dialogstest
