#pragma once

// One client core in this process against the in-process local server: the core's start, its
// post-login steps, the client's translations beside the program and the user settings in a
// private folder. The client's windows are built on it as the program builds them.

#include "KxClientTestSupport.h"
#include "KxLocalCoreTest.h"
#include "LocalTeamServer.h"

#include <memory>

class CIMPostLoginSteps;

namespace kxclienttest {

// alice (owner of Ops, team 1000000000000001) and bob (owner of Other, 1000000000000003), carol
// who belongs to nothing.
extern const char kClientFixture[];
constexpr char TEAM_OPS[] = "1000000000000001";
constexpr char TEAM_OTHER[] = "1000000000000003";

class ClientCoreTest : public kxtest::LocalCoreTest
{
protected:
    ClientCoreTest();
    ~ClientCoreTest() override;
    void SetUp() override;
    void TearDown() override;
    // The local server's fixture; kClientFixture unless a suite brings its own.
    virtual const char *fixtureJson() const { return kClientFixture; }

    // Signs in and waits for the directory's post-login steps to have started.
    void login(const char *user, const char *password);
    CLocalTeamServer &teamServer() const;
    // Whether the user is a member of the team on the server.
    bool isTeamMember(const QString &teamId, const QString &user) const;

private:
    kxtest::PrivateSettings m_settings;
    std::unique_ptr<CIMPostLoginSteps> m_postLogin;
};

} // namespace kxclienttest
