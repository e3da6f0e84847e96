#pragma once

#include "updater/app/CDownloadPub.h"
#include "updater/app/DownloadEvent.h"
#include "updater/app/DownloadSettings.h"

#include <QIODevice>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class IDownloadTaskListener;

// The progress of one part, as the temporary file keeps it: three little-endian 32-bit values.
struct PartRecord
{
    int32_t Start = 0;
    // -1 while the size is unknown.
    int32_t Length = 0;
    int32_t Done = 0;

    bool operator==(const PartRecord &other) const
    {
        return Start == other.Start && Length == other.Length && Done == other.Done;
    }
};

// A download in resumable parts: probes the server with one connection, splits the file into
// parts (1 to 16; one in this system), fetches them one after the other into the target's
// ".DownloadTemp" file, keeps the parts' progress at that file's end after a failed run so that
// the next one resumes, and finally cuts the record off, renames the file to the target and
// dates it. The target is a plain base name inside the folder, whatever the server names.
// Runs on one thread; Abort may come from any other.
class CDownloadMTR
{
public:
    static constexpr int kMaxParts = 16;
    static constexpr int kRecordBytes = 12;
    static constexpr int kCountBytes = 4;
    static constexpr const char *kTempSuffix = ".DownloadTemp";

    CDownloadMTR();
    virtual ~CDownloadMTR();
    CDownloadMTR(const CDownloadMTR &) = delete;
    CDownloadMTR &operator=(const CDownloadMTR &) = delete;

    // Finish(Prepare()); a download that has finished already (no connection for its scheme)
    // or has no probe (an unusable URL) does not touch the network.
    virtual void Run();

    // Where the file goes (folder ends with '/'), from where, and under which name (empty: the
    // server's). False for an empty folder or an unusable URL; a scheme without a connection
    // finishes the download at once with the network failure code.
    bool SetTarget(const QString &folder, const QString &url, const QString &wantedName);
    // From any thread: every connection stops, and the download finishes with 4.
    void Abort();

    QString TempPath() const;
    // The target from the wanted name or the server's path, reduced to a plain base name in
    // the folder; false when nothing is left of the name.
    bool ComposeLocalPath();
    std::vector<std::unique_ptr<CDownloadPub>> CreateConnections(int count) const;
    bool CreateParts();
    void DestroyParts();
    void DestroyProbe();
    int32_t Prepare();
    int32_t StartParts();
    bool LoadProgress();
    bool SaveProgress();
    bool HasUnfinishedParts();
    int32_t Finish(int32_t result);
    bool SetPartCount(int count);

    // The progress record at the end of a temporary file of a download of size bytes: the part
    // count and its records, each within the data it describes. False, with nothing kept, for
    // a file of another size or a record that cannot be trusted.
    static bool ReadProgressRecord(
        QIODevice &file, int32_t size, int32_t &count, std::vector<PartRecord> &records);

    // Tells the task of this download (nothing without one), on the calling thread.
    void Post(int32_t kind, int32_t index, int32_t value, const QString &text = QString());

    static void PartProgress(int32_t index, int32_t done, int32_t chunk, void *download);
    // Deletes path and creates it anew with length bytes.
    static bool CreateSizedFile(qint64 length, const QString &path);
    static QString FileNameOfUrl(const QString &url);

    IDownloadTaskListener *Owner() const { return m_owner; }
    void SetOwner(IDownloadTaskListener *owner) { m_owner = owner; }
    // Before SetTarget: the credentials and the retry cookie of every connection.
    void SetSettings(const DownloadSettings &settings) { m_settings = settings; }
    QString Folder() const { return m_folder; }
    QString Url() const { return m_url; }
    QString Scheme() const { return m_scheme; }
    QString LocalPath() const { return m_localPath; }
    int PartCount() const { return m_partCount; }
    int ActivePartCount() const { return m_activePartCount; }
    const std::vector<PartRecord> &Records() const { return m_records; }
    CDownloadPub *ProbeConnection() const { return m_probe.get(); }
    CDownloadPub *Part(int index) const
    {
        return index >= 0 && index < int(m_parts.size()) ? m_parts[size_t(index)].get() : nullptr;
    }
    bool Finished() const { return m_finished; }
    int32_t Result() const { return m_result; }
    bool Aborted() const { return m_aborted; }
    int32_t ReceivedTotal() const;

private:
    // A run that succeeded: the temporary file cut to its size, renamed and dated.
    int32_t complete();
    // The record and count at the temporary file's end, when its size is the sized file's.
    bool recordArea(qint64 fileSize, int count) const;

    mutable std::mutex m_lock;
    int32_t m_receivedTotal = 0;
    QString m_folder;
    QString m_wantedName;
    QString m_localPath;
    QString m_url;
    QString m_scheme;
    int m_partCount = 1;
    // The connections; their lock keeps them for an Abort from another thread.
    std::mutex m_connectionsLock;
    std::unique_ptr<CDownloadPub> m_probe;
    std::vector<std::unique_ptr<CDownloadPub>> m_parts;
    int m_activePartCount = 0;
    std::vector<PartRecord> m_records;
    IDownloadTaskListener *m_owner = nullptr;
    DownloadSettings m_settings;
    bool m_finished = false;
    int32_t m_result = 0;
    std::atomic<bool> m_aborted { false };
};
