/*
 * Runs one download into a file: a probe connection learns the size, time and range support, part
 * connections fetch the data into a temporary file, and that file is renamed to its target at the
 * end. SetTarget makes the probe and has to come before Run, which hands the result of Prepare to
 * Finish. With ranges and a known size, the temporary file holds the data, then a record for each
 * part, then their count, from which a later run resumes. The connection pointers are swapped and
 * aborted under m_connectionsLock.
 */
#include "updater/app/CDownloadMTR.h"

#include "updater/app/CDownloadFtp.h"
#include "updater/app/CDownloadHttp.h"
#include "updater/app/DownloadHelpers.h"
#include "updater/app/UpdaterLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

using namespace DownloadHelpers;

namespace {

bool readAt(QIODevice &file, qint64 position, char *data, qint64 size)
{
    // A short read counts as a failure, so a caller does not see a half-filled buffer as data.
    return file.seek(position) && file.pos() == position && file.read(data, size) == size;
}

bool writeAt(QFile &file, qint64 position, const char *data, qint64 size)
{
    return file.seek(position) && file.pos() == position && file.write(data, size) == size;
}

// A record read back is only trusted within the data it describes.
bool plausible(const PartRecord &record, int32_t size)
{
    // Comparing with size - Start avoids a sum that could overflow, and Start is checked first so
    // that the difference is not negative. With size 1000 and Start 600, a Length of 400 passes
    // and 401 fails.
    return record.Start >= 0 && record.Start <= size && record.Length >= 0
        && record.Length <= size - record.Start && record.Done >= 0 && record.Done <= record.Length;
}

} // namespace

CDownloadMTR::CDownloadMTR() = default;

CDownloadMTR::~CDownloadMTR()
{
    // Connections are told to end before they are destroyed.
    Abort();
    DestroyParts();
    DestroyProbe();
}

QString CDownloadMTR::TempPath() const
{
    if (m_localPath.isEmpty())
        return QString();
    return m_localPath + QLatin1String(kTempSuffix);
}

QString CDownloadMTR::FileNameOfUrl(const QString &url)
{
    if (url.isEmpty())
        return QString();
    QString name;
    QString folder;
    return SplitPath(url, name, folder, false) ? name : QString();
}

// An empty result means that the scheme is not served; SetTarget and CreateParts both test for it.
std::vector<std::unique_ptr<CDownloadPub>> CDownloadMTR::CreateConnections(int count) const
{
    std::vector<std::unique_ptr<CDownloadPub>> connections;
    const bool http = m_scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
    const bool ftp = m_scheme.compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0;
    if (!http && !ftp)
        return connections;
    for (int i = 0; i < count; ++i) {
        if (http)
            connections.push_back(std::make_unique<CDownloadHttp>());
        else
            connections.push_back(std::make_unique<CDownloadFtp>());
    }
    return connections;
}

bool CDownloadMTR::SetTarget(const QString &folder, const QString &url, const QString &wantedName)
{
    if (folder.isEmpty())
        return false;
    m_folder = folder;
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
    m_wantedName = wantedName;
    QString object;
    QString host;
    quint16 port = 0;
    QString scheme;
    if (!ParseUrl(url, object, host, port, scheme)) {
        qCWarning(lcLiftgate, "a download address is not usable");
        return false;
    }
    m_scheme = scheme;
    m_url = url;
    std::vector<std::unique_ptr<CDownloadPub>> probe = CreateConnections(1);
    if (probe.empty()) {
        qCWarning(lcLiftgate, "downloads of \"%s\" addresses are not served", qPrintable(scheme));
        // The owner hears of the end from here, and as this sets m_finished, a later Run returns
        // at once.
        Finish(CDownloadPub::NetworkFailureCode());
        return false;
    }
    CDownloadPub *connection = probe.front().get();
    connection->SetAuth(m_settings.User, m_settings.Password);
    connection->SetRetryCookie(m_settings.RetryCookie);
    connection->SetOwner(this);
    connection->SetUrl(url);
    std::lock_guard<std::mutex> lock(m_connectionsLock);
    m_probe = std::move(probe.front());
    // Abort sets m_aborted before it takes the lock. So either it finds the probe already stored,
    // or this test sees the flag; an abort that comes at this moment is not lost.
    if (m_aborted)
        m_probe->Abort();
    return true;
}

void CDownloadMTR::Run()
{
    if (m_finished)
        return;
    // No probe was made, for instance because SetTarget could not use the address; the owner still
    // gets its finished event.
    if (!m_probe) {
        Finish(DownloadRefused);
        return;
    }
    Finish(Prepare());
}

void CDownloadMTR::Post(int32_t kind, int32_t index, int32_t value, const QString &text)
{
    if (!m_owner)
        return;
    DownloadEvent event;
    event.Index = index;
    event.Kind = kind;
    event.Value = value;
    event.Text = text;
    event.Source = this;
    m_owner->OnDownloadEvent(event, nullptr);
}

int32_t CDownloadMTR::Prepare()
{
    Post(DownloadEventStarted, -1, 0);
    const int32_t probed = m_probe->Probe();
    if (probed != DownloadOk)
        return probed;
    if (!ComposeLocalPath())
        return DownloadLocalFailure;
    const int32_t size = m_probe->ContentLength();
    const QFileInfo target(m_localPath);
    // An unknown size of -1 matches no file. On a match nothing is fetched, and Finish only clears
    // the temporary file away.
    if (target.exists() && target.size() == size)
        return DownloadOk;
    // The size of a temporary file with room for its records: for 4 parts, the data plus 4 *
    // kRecordBytes + kCountBytes. A file left by a run with another number of parts does not match
    // and is made anew.
    const qint64 sized = qint64(size) + qint64(kRecordBytes) * m_partCount + kCountBytes;
    const QFileInfo temporary(TempPath());
    if (m_probe->RangeSupported() && size >= 0 && temporary.isFile() && temporary.size() == sized
        && LoadProgress())
        return StartParts();
    // Without ranges or a size nothing can be resumed, so the file starts empty and has no room
    // for records.
    if (!CreateSizedFile(size >= 0 && m_probe->RangeSupported() ? sized : 0, TempPath()))
        return DownloadLocalFailure;
    return StartParts();
}

bool CDownloadMTR::ComposeLocalPath()
{
    QString name;
    QString extension;
    // The wanted name counts only when it differs from the one in the URL; otherwise name stays
    // empty and the server's name is used below.
    if (!m_wantedName.isEmpty()
        && m_wantedName.compare(FileNameOfUrl(m_url), Qt::CaseInsensitive) != 0)
        SplitNameExt(PlainBaseName(m_wantedName), name, extension);
    QString remoteExtension;
    QString remote = m_probe->RemoteFileName(&remoteExtension);
    // A server's extension is kept only when it is a plain one.
    if (!remoteExtension.isEmpty() && !IsPlainExtension(remoteExtension)) {
        // The dot goes along with the extension, hence the 1.
        remote.chop(remoteExtension.size() + 1);
        remoteExtension.clear();
    }
    QString file;
    if (!name.isEmpty()) {
        // The wanted name "setup" with the server's extension "zip" becomes "setup.zip".
        if (extension.isEmpty())
            extension = remoteExtension;
        file = SanitizePathPart(name, true);
        if (!extension.isEmpty())
            file += QLatin1Char('.') + SanitizePathPart(extension, true);
    } else {
        file = SanitizePathPart(remote, true);
    }
    file = PlainBaseName(file);
    if (file.isEmpty()) {
        qCWarning(lcLiftgate, "a download names no usable file name");
        return false;
    }
    const QString folder = SanitizePathPart(m_folder, false);
    const QString path = folder + file;
    // The target lies in the task's folder, whatever the names said.
    if (QFileInfo(path).absolutePath() != QDir(folder).absolutePath()) {
        qCWarning(lcLiftgate, "a download's file name leaves its folder");
        return false;
    }
    m_localPath = path;
    return true;
}

// Replaces what is at path, including any progress kept there. The full length is set at once so
// that parts can write at their own offsets and the records have their place at the end.
bool CDownloadMTR::CreateSizedFile(qint64 length, const QString &path)
{
    if (path.isEmpty())
        return false;
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool sized = length <= 0 || file.resize(length);
    file.close();
    return sized;
}

int32_t CDownloadMTR::StartParts()
{
    const bool ranges = m_probe->RangeSupported();
    const int32_t size = m_probe->ContentLength();
    if (!ranges)
        DestroyParts();
    // Several parts need both a known size and a server that honours offsets.
    if ((size <= 0 || !ranges) && m_partCount != 1) {
        DestroyParts();
        m_partCount = 1;
    }
    // Parts and records that LoadProgress restored are kept; otherwise new ones are made, with
    // records still to be filled.
    if (!(HasUnfinishedParts() && !m_parts.empty() && !m_records.empty())) {
        if (!CreateParts())
            return DownloadLocalFailure;
    }
    if (!HasUnfinishedParts()) {
        int32_t start = 0;
        // The first part also takes the remainder. 1003 bytes in 4 parts give the lengths 253,
        // 250, 250 and 250 at the starts 0, 253, 503 and 753. The length -1 occurs only with a
        // single part, so its effect on start does not matter.
        for (int i = 0; i < m_partCount; ++i) {
            PartRecord &record = m_records[size_t(i)];
            record.Start = start;
            if (size > 0)
                record.Length = size / m_partCount + (i == 0 ? size % m_partCount : 0);
            else
                record.Length = -1;
            record.Done = 0;
            start += record.Length;
        }
    }
    // Set before the first part runs, because SaveProgress stores this count and a stored 0 is
    // refused on loading.
    m_activePartCount = m_partCount;
    for (int i = 0; i < m_partCount; ++i) {
        // A copy, as PartProgress may change the record while the part is at work.
        const PartRecord record = m_records[size_t(i)];
        const int32_t result = m_parts[size_t(i)]->Start(record.Start, record.Length, record.Done);
        if (result != DownloadOk)
            return result;
    }
    return DownloadOk;
}

// Not a plain query: when it answers false it also blanks the records and sets the active count to
// 0. It goes by Length and not by Done, so a layout whose parts are all fetched still gives true.
bool CDownloadMTR::HasUnfinishedParts()
{
    if (m_records.empty())
        return false;
    if (m_activePartCount >= 1 && m_activePartCount <= kMaxParts) {
        for (const PartRecord &record : m_records) {
            if (record.Length > 0)
                return true;
        }
    }
    for (PartRecord &record : m_records)
        record = PartRecord();
    m_activePartCount = 0;
    return false;
}

// Builds the connections outside the lock and stores them in one step. The index given to a part
// is also its place in m_records, which PartProgress uses. Fails for a part count below 1, without
// a local path, or for a scheme that is not served.
bool CDownloadMTR::CreateParts()
{
    DestroyParts();
    const QString temporary = TempPath();
    if (m_partCount < 1 || temporary.isEmpty())
        return false;
    std::vector<std::unique_ptr<CDownloadPub>> parts = CreateConnections(m_partCount);
    for (size_t i = 0; i < parts.size(); ++i) {
        CDownloadPub *part = parts[i].get();
        part->SetIndex(int32_t(i));
        part->SetOwner(this);
        part->SetProgressCallback(PartProgress, this);
        if (m_probe) {
            part->SetAuth(m_probe->GetUser(), m_probe->GetPassword());
            part->SetRetryCookie(m_probe->RetryCookie());
        }
        // Every part starts from the task's address and follows its redirects again.
        if (!m_url.isEmpty())
            part->SetUrl(m_url);
        part->SetLocalFile(temporary);
    }
    {
        std::lock_guard<std::mutex> lock(m_connectionsLock);
        m_parts = std::move(parts);
        // The same agreement with Abort as in SetTarget: an abort during the building reaches the
        // new parts here.
        if (m_aborted) {
            for (const auto &part : m_parts)
                part->Abort();
        }
    }
    m_records.assign(size_t(m_partCount), PartRecord());
    return !m_parts.empty() && !m_records.empty();
}

void CDownloadMTR::DestroyParts()
{
    // The parts are moved out under the lock and destroyed after it is released, so Abort neither
    // meets a dying connection nor waits for its end.
    std::vector<std::unique_ptr<CDownloadPub>> parts;
    {
        std::lock_guard<std::mutex> lock(m_connectionsLock);
        parts.swap(m_parts);
    }
    m_records.clear();
}

void CDownloadMTR::DestroyProbe()
{
    // Declared before the lock on purpose: locals go in reverse order, so the lock is released
    // before the probe is destroyed.
    std::unique_ptr<CDownloadPub> probe;
    std::lock_guard<std::mutex> lock(m_connectionsLock);
    probe.swap(m_probe);
}

void CDownloadMTR::PartProgress(int32_t index, int32_t done, int32_t chunk, void *download)
{
    auto *self = static_cast<CDownloadMTR *>(download);
    if (!self || index < 0 || index >= self->m_partCount || index >= int(self->m_records.size()))
        return;
    // done is the part's whole progress and replaces the old value, while chunk is what was added
    // and goes into the shared total.
    self->m_records[size_t(index)].Done = done;
    if (done > 0) {
        std::lock_guard<std::mutex> lock(self->m_lock);
        self->m_receivedTotal += chunk;
    }
}

int32_t CDownloadMTR::ReceivedTotal() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_receivedTotal;
}

bool CDownloadMTR::SetPartCount(int count)
{
    // There is no lower bound here; CreateParts refuses a count below 1.
    if (count > kMaxParts)
        return false;
    m_partCount = count;
    return true;
}

bool CDownloadMTR::recordArea(qint64 fileSize, int count) const
{
    const int32_t size = m_probe ? m_probe->ContentLength() : -1;
    return size >= 0 && fileSize == qint64(size) + qint64(kRecordBytes) * count + kCountBytes;
}

// Reads from the end backwards: the count in the last bytes tells how many records lie before it,
// and together with size they have to fill the file exactly. On failure count is 0 and records is
// empty, as the caller's values are set only after all records have passed.
bool CDownloadMTR::ReadProgressRecord(
    QIODevice &file, int32_t size, int32_t &count, std::vector<PartRecord> &records)
{
    count = 0;
    records.clear();
    const qint64 fileSize = file.size();
    char countBytes[kCountBytes];
    if (size < 0 || fileSize < kCountBytes
        || !readAt(file, fileSize - kCountBytes, countBytes, kCountBytes))
        return false;
    const int32_t stored = qFromLittleEndian<qint32>(countBytes);
    // The count is bounded by the file before anything is made for its records.
    if (stored < 1 || stored > kMaxParts
        || fileSize != qint64(size) + qint64(kRecordBytes) * stored + kCountBytes)
        return false;
    QByteArray bytes(kRecordBytes * stored, Qt::Uninitialized);
    if (!readAt(file, fileSize - kCountBytes - bytes.size(), bytes.data(), bytes.size()))
        return false;
    std::vector<PartRecord> read(static_cast<size_t>(stored));
    for (int i = 0; i < stored; ++i) {
        const char *at = bytes.constData() + i * kRecordBytes;
        PartRecord &record = read[size_t(i)];
        record.Start = qFromLittleEndian<qint32>(at);
        record.Length = qFromLittleEndian<qint32>(at + 4);
        record.Done = qFromLittleEndian<qint32>(at + 8);
        if (!plausible(record, size))
            return false;
    }
    count = stored;
    records.swap(read);
    return true;
}

bool CDownloadMTR::LoadProgress()
{
    QFile file(TempPath());
    if (TempPath().isEmpty() || !m_probe || !file.open(QIODevice::ReadWrite))
        return false;
    int32_t count = 0;
    std::vector<PartRecord> records;
    if (!ReadProgressRecord(file, m_probe->ContentLength(), count, records)) {
        if (file.size() > kCountBytes)
            qCWarning(lcLiftgate,
                "the progress record of %s is not usable; the download starts over",
                qPrintable(TempPath()));
        m_activePartCount = 0;
        return false;
    }
    if (!SetPartCount(count) || !CreateParts()) {
        m_activePartCount = 0;
        return false;
    }
    // Has to follow CreateParts, which leaves blank records behind.
    m_records = records;
    m_activePartCount = count;
    return true;
}

bool CDownloadMTR::SaveProgress()
{
    if (!m_probe)
        return false;
    // Without ranges there is no progress to keep, which is not a failure.
    if (!m_probe->RangeSupported())
        return true;
    if (m_records.empty())
        return false;
    QFile file(TempPath());
    if (TempPath().isEmpty() || !file.open(QIODevice::ReadWrite))
        return false;
    const qint64 fileSize = file.size();
    // Never into the data: a file of another size has no room for a record.
    if (!recordArea(fileSize, m_partCount))
        return false;
    QByteArray bytes(kRecordBytes * m_partCount + kCountBytes, Qt::Uninitialized);
    for (int i = 0; i < m_partCount; ++i) {
        // The layout that ReadProgressRecord expects: start, length and done as 32-bit
        // little-endian values, the same on every machine.
        char *at = bytes.data() + i * kRecordBytes;
        const PartRecord &record = m_records[size_t(i)];
        qToLittleEndian<qint32>(record.Start, at);
        qToLittleEndian<qint32>(record.Length, at + 4);
        qToLittleEndian<qint32>(record.Done, at + 8);
    }
    qToLittleEndian<qint32>(m_activePartCount, bytes.data() + kRecordBytes * m_partCount);
    const bool written
        = writeAt(file, fileSize - bytes.size(), bytes.constData(), bytes.size()) && file.flush();
    if (!written)
        qCWarning(lcLiftgate, "the progress record of %s could not be written: %s",
            qPrintable(TempPath()), qPrintable(file.errorString()));
    return written;
}

int32_t CDownloadMTR::Finish(int32_t result)
{
    // An abort overrides even a success, so the file is not renamed and the progress is saved
    // instead.
    if (m_aborted)
        result = DownloadAborted;
    if (result != DownloadOk)
        SaveProgress();
    else
        result = complete();
    // Both fields are set before the event goes out, so the owner's handler already finds the
    // download ended.
    m_finished = true;
    m_result = result;
    Post(DownloadEventFinished, -1, result);
    return result;
}

int32_t CDownloadMTR::complete()
{
    if (QFileInfo::exists(m_localPath)) {
        // The file there stays; the new data goes.
        QFile::remove(TempPath());
        return DownloadOk;
    }
    if (m_probe && m_probe->RangeSupported() && m_probe->ContentLength() > 0) {
        // The records behind the data are cut off before the file gets its final name. The object
        // lives in this block only, so the file is closed again before the rename.
        QFile temporary(TempPath());
        // Never made anew here: a file that went missing would become a target of zeros.
        if (!temporary.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)
            || !temporary.resize(m_probe->ContentLength())) {
            qCWarning(lcLiftgate, "%s cannot be cut to its size: %s", qPrintable(TempPath()),
                qPrintable(temporary.errorString()));
            return DownloadLocalFailure;
        }
    }
    const QFileInfo temporary(TempPath());
    if (!temporary.isFile() || !temporary.isReadable()) {
        qCWarning(lcLiftgate, "the downloaded file %s cannot be read", qPrintable(TempPath()));
        return DownloadLocalFailure;
    }
    if (!QFile::rename(TempPath(), m_localPath)) {
        qCWarning(lcLiftgate, "%s cannot be renamed to %s", qPrintable(TempPath()),
            qPrintable(m_localPath));
        return DownloadLocalFailure;
    }
    if (!QFileInfo::exists(m_localPath))
        return DownloadLocalFailure;
    // An unknown time is 0 or less and is passed over. The data is complete by now, so a time that
    // cannot be set only brings a warning.
    if (m_probe && m_probe->LastModified() > 0) {
        QFile target(m_localPath);
        if (!target.open(QIODevice::ReadOnly)
            || !target.setFileTime(QDateTime::fromSecsSinceEpoch(m_probe->LastModified()),
                QFileDevice::FileModificationTime))
            qCWarning(lcLiftgate, "%s keeps the time of its download: %s", qPrintable(m_localPath),
                qPrintable(target.errorString()));
    }
    return DownloadOk;
}

void CDownloadMTR::Abort()
{
    // The flag comes before the lock: a connection stored after this call has released the lock is
    // then aborted by the code that stores it.
    m_aborted = true;
    std::lock_guard<std::mutex> lock(m_connectionsLock);
    for (const auto &part : m_parts)
        part->Abort();
    if (m_probe)
        m_probe->Abort();
}
