#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"
#include "teams/CTeamParam.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

class CThreadPortectBase;

// The local search: one key over the directory, the contacts, the teams and the discussions
// on the database pool, answered with event 600. One per process, kept by the registry.
class KXCORE2_EXPORT CIMSearchResultHandler : public ICmdResultHandler
{
public:
    // Appends the teams (discussion false) or discussions (true) whose name matches the key; the
    // hub's group model unless one is set.
    using GroupSearch
        = std::function<void(const QString &key, QList<CTeamParam> &out, bool discussion)>;

    CIMSearchResultHandler();
    ~CIMSearchResultHandler() override;

    // Queues the search and returns 0; orgLimit bounds the directory users (negative: all).
    // userParam is an id, not an object: the asker's CIMAskerId::toParam(), handed back in 600
    // and never dereferenced, so a window closed before the answer leaves nothing dangling.
    int doSearch(const QString &key, int orgLimit, void *userParam);
    void handleSearchKey(void *request);
    void setGroupSearch(GroupSearch search);

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

    int handlerId() const;

private:
    // Queued searches find the handler by this id, and drop their work once it is gone.
    std::unique_ptr<CThreadPortectBase> m_threadProtect;
    QMutex m_mutex;
    QMutex m_sourcesMutex;
    GroupSearch m_groupSearch;
};
