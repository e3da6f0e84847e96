#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class CIMFileTaskParam;
class CMessageItem;
class CMessageObj;
struct ChatFileDownloadJob;

// Fetches the attachments of received and stored messages for the message views: pictures into
// the save folder's "images", voice clips into its "voice" (offline downloads through the
// transfer manager), map pictures of locations into "position" (through the map downloader).
// A picture or clip that is on disk, or whose download ended, is announced by event 703; the
// map downloader's own signal announces a map picture. One download runs at a time, the newest
// queued first; messages that carry the same file share its download. An id that names no file
// of the save folder, or a download the manager refuses, gets its 703 with error 1 at once and
// never enters the queue. No time-out and no retry. GUI thread.
class CChatFileDownloader : public QObject
{
    Q_OBJECT
public:
    // What GetFileState tells the views.
    enum FILE_STATE { FILE_MISSING = 0, FILE_PRESENT = 1, FILE_DOWNLOADING = 2 };

    static CChatFileDownloader *GetInstance();
    // Deletes the downloader with its queue (the end of the program, tests).
    static void Release();

    // The attachments of the message, all of them or, with a filter, only the picture or voice
    // clip of that task id (a location is fetched either way). -1.
    int DownloadMessageFiles(CMessageItem *item, const QString &taskIdFilter);
    // The same for objects already parsed (the caller keeps them); -1 without a list, else 0.
    int DownloadObjects(
        CMessageItem *item, const QList<CMessageObj *> *objects, const QString &taskIdFilter);
    // 2 while the path is queued or downloading, 1 when it is a file of more than 0 bytes,
    // else 0.
    int GetFileState(const QString &path) const;

    // For tests: the paths whose download runs, and the queue's destinations, oldest first.
    QStringList downloadingPaths() const { return m_listDownloadingPaths; }
    QStringList queuedPaths() const;

public slots:
    void SLOT_FileTaskFinished(const QString &sessionId, const CIMFileTaskParam &task);
    void SLOT_FileTaskError(const QString &sessionId, const CIMFileTaskParam &task);

private:
    CChatFileDownloader();
    ~CChatFileDownloader() override;

    void StartNextDownload();
    // Takes the queued jobs of the path, oldest first.
    QList<ChatFileDownloadJob *> takeJobs(const QString &path);
    void downloadLocation(CMessageItem *item, CMessageObj *object);

    static CChatFileDownloader *m_pInstance;
    QList<ChatFileDownloadJob *> m_listJobs;
    QStringList m_listDownloadingPaths;
};
