#pragma once

// The bulletin, shared-file, portrait and task-management handlers against the in-process
// local server (IM, and HTTPS with a throw-away CA), signed in as alice, on the fake clock.

#include "KxLocalCoreTest.h"
#include "LocalImServer.h"
#include "models/hub/CIMModels.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "teams/CTeamParam.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace teamtest {

extern const char kTeamId[];
extern const char kOtherTeamId[];

class TeamServicesTest : public kxtest::LocalCoreTest
{
protected:
    void SetUp() override;

    // Puts a team of alice with bob as member into the team model.
    void addTeam(const QString &id, const QString &name, const QString &announcement = QString());
    CTeamParam team(const QString &id) const;
    // The "data" of the last command with that cid that reached the IM server.
    QJsonObject lastSent(const QString &cid) const;
    // Answers the team command cid with "data" (or with the error object given as "err").
    void answer(const QString &cid, const QJsonValue &data);
    void answerError(const QString &cid);
    // Lets the command time out: no answer, then the clock passes the dispatcher's time-out.
    void expire(int commandId, const QString &cid);
    bool waitDone(int commandId) const;
};

} // namespace teamtest
