#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"

#include <QHash>
#include <QString>

#include <functional>
#include <string>

class CIMHttpCommand;

// The size a list asks a team picture for: 1 its 30-pixel rows, 2 its 40-pixel rows, 0 else.
enum GROUP_HEAD_TYPE {
    GROUP_HEAD_TYPE_DEFAULT = 0,
    GROUP_HEAD_TYPE_SMALL = 1,
    GROUP_HEAD_TYPE_MEDIUM = 2,
};

// Team portraits: a team's "headinfo" is a built-in picture ("group_head_NN") or the URL of an
// uploaded one, cached in the card folder under the team id. The team handler hands its
// portrait calls to this object, which also receives the answers of the upload (HTTP command
// 21, event 122) and the download (command 22, event 123).
//
// getPortraitPath runs at every repaint of a list: it starts a download only while none is in
// flight for the team, and tries a URL that failed again only after the retry interval.
class KXCORE2_EXPORT CGroupPortraits : public ICmdResultHandler
{
public:
    static constexpr int UploadCommand = 21;
    static constexpr int DownloadCommand = 22;
    static constexpr qint64 DefaultRetryIntervalMs = 60 * 1000;

    // Sends the team's new "headinfo" (command 23 of the team handler); its command id.
    using HeadUpdater = std::function<int(const QString &teamId, const QString &url)>;

    CGroupPortraits();
    ~CGroupPortraits() override;

    void setHeadUpdater(HeadUpdater updater) { m_headUpdater = std::move(updater); }
    // How long a failed URL is left alone, on CKxClock's monotonic counter.
    void setRetryIntervalMs(qint64 ms) { m_nRetryIntervalMs = ms; }

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

    // A cached file's path, the decimal index of a built-in picture, or empty when the picture
    // is not there yet (event 123 follows its download).
    QString getPortraitPath(const QString &teamId, const QString &headInfo, int type);
    // Empty when the team id gives no file name inside the card folder.
    static QString getLocalPortraitPath(const QString &teamId, const QString &ext);
    // The download's command id, or 0 when nothing was sent.
    int fetchGroupPortrait(const QString &teamId, const QString &url, bool force);
    // The upload's command id, or 0 when nothing was sent.
    int uploadGroupPortrait(const QString &teamId, const QString &filePath);
    // One of group_head_01 to group_head_04, for a new team.
    static QString getRandomPortrait();
    // picture × 3 + size of a built-in head info; picture 0 for anything not "group_head_NN".
    static int builtInIndex(const QString &headInfo, int type);
    static bool isPortraitURL(const QString &headInfo);

    bool isFetching(const QString &teamId) const { return m_inFlight.value(teamId) > 0; }

private:
    // The download of url into the cache file local; its command id, or 0.
    int startDownload(const QString &teamId, const QString &url, const QString &local);
    void handleUploadPortraitResponse(const QString &body, CIMHttpCommand *command);
    void handleDownloadPortraitResponse(const QString &body, CIMHttpCommand *command);
    void downloadEnded(CIMHttpCommand *command, bool ok);

    HeadUpdater m_headUpdater;
    qint64 m_nRetryIntervalMs = DefaultRetryIntervalMs;
    QHash<QString, int> m_inFlight;       // team id -> downloads in flight
    QHash<QString, qint64> m_failedUrls;  // URL -> monotonic ms of its last failure
};
