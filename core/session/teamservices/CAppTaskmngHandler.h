#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"

#include <QString>

#include <functional>

// The core's gateway to the task-management web application: creates the task team of a
// group (HTTP command 1000) and records its task id on the group, builds the addresses that
// open the application signed in, and tells whether a link belongs to it.
class KXCORE2_EXPORT CAppTaskmngHandler : public ICmdResultHandler
{
public:
    static constexpr int CreateTeamCommand = 1000;
    // Hours the single-sign-on token of a login route stays valid.
    static constexpr int TokenHours = 2;

    // Stores a group's task id (the team handler's updateGroupTaskmng, command 24).
    using TaskIdRecorder = std::function<void(const QString &groupId, const QString &taskId)>;

    CAppTaskmngHandler();
    ~CAppTaskmngHandler() override;

    void setTaskIdRecorder(TaskIdRecorder recorder) { m_recorder = std::move(recorder); }

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

    // The command id, or 0 when nothing was sent (unknown group, no service address).
    int createTaskmng(const QString &groupId);
    // The signed-in address of a page: getDirectURL of "<app>/<page>/0/<id>".
    QString getHomeURL(const QString &page, const QString &id) const;
    // The address with the application's login route and token in front of its page; only an
    // https address on the application's own host and port gets it, any other comes back as
    // it is.
    QString getDirectURL(const QString &url) const;
    static bool isTaskmngURL(const QString &url);

    // The rule of getDirectURL with the application's address and the token handed in.
    static QString directURL(const QString &url, const QString &appUrl, const QString &token);
    // The create-team form: each value percent-encoded.
    static QString createTeamBody(const QString &teamJson, const QString &membersJson,
                                  const QString &groupId, const QString &accessToken);

private:
    void handleCreateTaskResponse(const QString &body, const QString &groupId);

    TaskIdRecorder m_recorder;
};
