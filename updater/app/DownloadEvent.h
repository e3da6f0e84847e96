#pragma once

#include <QString>

#include <cstdint>

class CDownloadMTR;

// The result codes of every transfer of the updater's downloader, as its listeners receive them.
enum DownloadResult : int32_t {
    DownloadOk = 0,
    // Failed, and the computer reports no network connection.
    DownloadOffline = 1,
    // Failed while a network connection is present.
    DownloadNetworkFailed = 2,
    // The HTTP server's answer was not accepted.
    DownloadRefused = 3,
    DownloadAborted = 4,
    // A local file could not be opened, positioned, written, created, renamed or examined.
    DownloadLocalFailure = 5,
};

// What a download connection or a multi-part download tells its task.
enum DownloadEventKind : int32_t {
    // A redirect gave a new path on the same server; Text is the new remote file name.
    DownloadEventRedirected = 0,
    // The remote file's size became known: Value.
    DownloadEventSize = 1,
    DownloadEventStarted = 2,
    // Value is the download's result.
    DownloadEventFinished = 3,
    // A connection's part length was set: Value.
    DownloadEventPartLength = 4,
    // A connection wrote: Value is the count of its part's bytes now in the file.
    DownloadEventWritten = 5,
};

struct DownloadEvent
{
    // The part of the reporting connection; -1 for the probe or the download as a whole.
    int32_t Index = -1;
    int32_t Kind = 0;
    int32_t Value = 0;
    QString Text;
    CDownloadMTR *Source = nullptr;
};

// The task of a download hears of it through this, on the thread that runs the download.
class IDownloadTaskListener
{
public:
    virtual ~IDownloadTaskListener() = default;
    // context is always null.
    virtual void OnDownloadEvent(const DownloadEvent &event, void *context) = 0;
};
