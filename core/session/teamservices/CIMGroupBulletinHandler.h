#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"

#include <QString>

#include <cstdint>
#include <string>

class CMessageParam;

// Publishes, changes, removes and lists a team's bulletins (team commands 50 to 53), reports
// each outcome as event 125 to 128 (error code 0, or 200 for a refusal or time-out) and keeps
// the team's announcement in the team model in step with the newest bulletin.
class KXCORE2_EXPORT CIMGroupBulletinHandler : public ICmdResultHandler
{
public:
    CIMGroupBulletinHandler();
    ~CIMGroupBulletinHandler() override;

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

    // Each returns the command id, or 0 when nothing was sent.
    int addBulletin(const QString &teamId, const QString &subject, const QString &content,
                    const QString &tag);
    int updateBulletin(const QString &teamId, int32_t bulletinId, const QString &subject,
                       const QString &content, const QString &tag);
    int deleteBulletin(const QString &teamId, int32_t bulletinId);
    // page is one-based; the client asks for page 1 of size 1, the newest bulletin.
    int getBulletinList(const QString &teamId, int32_t page, int32_t pageSize);

    // Bulletin notices are the team handler's.
    void HandleNotifyMessage(const CMessageParam &message);

    // The announcement a team shows for a bulletin text: the text, or "$$EMPTY$$" for none.
    static std::string announcementOf(const std::string &content);

private:
    int sendBulletin(int type, const QString &teamId, int32_t bulletinId, const QString &subject,
                     const QString &content, const QString &tag);
    void updateGroupBulletin(const QString &teamId, const std::string &content);
};
