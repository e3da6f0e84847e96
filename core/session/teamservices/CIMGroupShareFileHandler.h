#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <list>

class CGroupSharedFileItem;
class CMessageParam;
class CShareFileParam;

// A team's list of shared files on the IM server (team commands 70 to 72): registers a file this
// client uploaded, removes files, fetches the list into the shared-file model, and remembers
// where the local copy of each file it registered lies. Outcomes are events 129 to 131.
class KXCORE2_EXPORT CIMGroupShareFileHandler : public ICmdResultHandler
{
public:
    CIMGroupShareFileHandler();
    ~CIMGroupShareFileHandler() override;

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

    // Each returns the command id, or 0 when nothing was sent. addShareFile is called once the
    // file's upload task has finished.
    int addShareFile(const QString &teamId, const QString &taskId, const QString &filePath,
                     uint64_t fileSize, uint32_t expireTime);
    int deleteShareFile(const QString &teamId, std::list<int32_t> &shareFileIds);
    // page is one-based; the client asks for page 1 of size 10000, the whole list.
    int getShareFileList(const QString &teamId, int32_t page, int32_t pageSize);

    // The local path addShareFile recorded for the task id; empty when none.
    QString FindMyUploadShareFile(const QString &taskId) const;

    // Shared-file notices are the team handler's.
    void HandleNotifyMessage(const CMessageParam &message);

private:
    static CGroupSharedFileItem CShareFileParam2CGroupSharedFileItem(CShareFileParam file);

    QMap<QString, QString> m_mapUploads; // task id -> local path; only grows
};
