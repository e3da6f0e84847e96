#pragma once

// A client test over one core in this process, signed in to the in-process local server: the
// client's translations and emoji pictures beside the installation's program, the client's
// localizer in English, the user settings in a private folder.

#include "KxClientTestSupport.h"
#include "KxLocalCoreTest.h"
#include "LocalTeamServer.h"

#include <QString>

#include <memory>

class CIMPostLoginSteps;

namespace kxtest {
class ServerThread;
}

namespace kxclienttest {

// Starts local servers on the fixture on a thread of their own, HTTPS on the test CA's
// certificate, for the single-sign-on service, whose call blocks the calling thread.
// *httpsUrl (and *httpUrl) is the service's endpoint. False with *error when they do not start.
bool startSsoService(kxtest::ServerThread &thread, const char *fixtureJson, QString *httpsUrl,
    QString *error, QString *httpUrl = nullptr);

// alice owns Ops, bob manages it; eight members in all, in this order. Chat is a discussion of
// alice and bob.
extern const char kTeamFixture[];
inline const QString OPS = QStringLiteral("1000000000000001");
inline const QString CHAT = QStringLiteral("10000000000000002");

// alice (owner of Ops, team 1000000000000001, which needs verification to join, with bob) and
// bob (owner of Other, 1000000000000003), carol who belongs to nothing; alice and bob have
// profiles, alice a signature.
extern const char kClientFixture[];
constexpr char TEAM_OPS[] = "1000000000000001";
constexpr char TEAM_OTHER[] = "1000000000000003";

class ClientCoreTest : public kxtest::LocalCoreTest
{
protected:
    ClientCoreTest();
    ~ClientCoreTest() override;

    // Starts the core on the fixture with the client's translations, localizer and resources,
    // nobody signed in; a failure fails the test (check HasFatalFailure).
    void startClientCore(const char *fixtureJson);
    // startClientCore, then signs the user in.
    void startClient(const char *fixtureJson, const char *user, const char *password);
    void TearDown() override;

    // Runs the directory's post-login steps after every sign-in from here on, as the client does.
    void runPostLoginSteps();
    // Signs in; with the post-login steps running, waits for their first refresh to end.
    void login(const char *user, const char *password);

    // Waits until the group model holds `count` members of the team.
    bool waitForMembers(const QString &teamId, int count);
    // startClient on the team fixture, then waits for the members of Ops.
    void signInToTeams(const char *user, const char *password);
    QString programDir() const;

    CLocalTeamServer &teamServer() const;
    // Whether the user is a member of the team on the server.
    bool isTeamMember(const QString &teamId, const QString &user) const;

private:
    kxtest::PrivateSettings m_settings;
    std::unique_ptr<CIMPostLoginSteps> m_postLogin;
};

} // namespace kxclienttest
