/*
 * Keeps uploaded files on disk, one data file per record plus a JSON index, and answers look-ups
 * from records held in memory. open() fixes the folder and load() fills the record list. create()
 * and addTaskId() save the index at once, while write() touches just the data file, and progress
 * is recorded separately through setStored(). The store owns the records, so pointers it hands out
 * die with the next load() or the destructor. Open data files are cached under the record's
 * address, which ties the cache's life to that of the records.
 */
#include "LocalFileStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

#include <cstdio>

namespace {

const char kIndexName[] = "index.json";

} // namespace

CLocalFileStore::~CLocalFileStore()
{
    // Saving walks m_files, so it has to come before the records are deleted.
    flush();
    closeDataFiles();
    qDeleteAll(m_files);
}

// Opens on first use and caches the handle in m_open, which keeps owning it; the returned pointer
// is good until closeDataFiles(). Reads and writes share this one handle and its position, so
// every user has to seek before it transfers anything.
QFile *CLocalFileStore::dataFile(const CLocalStoredFile *file) const
{
    std::shared_ptr<QFile> &open = m_open[file];
    if (!open) {
        // Unbuffered: every write is in the file at once, for whoever reads it beside us.
        auto data = std::make_shared<QFile>(dataPath(file));
        if (!data->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            // The look-up above already inserted an empty entry. Removing it keeps failed opens
            // out of the cache, and the next call tries again.
            m_open.remove(file);
            return nullptr;
        }
        open = data;
    }
    return open.get();
}

void CLocalFileStore::closeDataFiles()
{
    m_open.clear();
}

QString CLocalFileStore::newTaskId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

bool CLocalFileStore::open(const QString &dir, QString *error)
{
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("cannot create the file store %1").arg(dir);
        return false;
    }
    // Made absolute so that a later change of the working directory does not move the store. It
    // must be set before load(), which builds the index path from it.
    m_strDir = QDir(dir).absolutePath();
    return load(error);
}

bool CLocalFileStore::load(QString *error)
{
    // Handles go before records: a new record could be allocated at a deleted one's address and
    // would then find the old record's handle in m_open.
    closeDataFiles();
    qDeleteAll(m_files);
    m_files.clear();
    QFile index(QDir(m_strDir).filePath(kIndexName));
    // A folder without an index is a new, empty store and not an error.
    if (!index.exists())
        return true;
    if (!index.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(index.fileName());
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(index.readAll());
    if (!doc.isArray()) {
        if (error)
            *error = QStringLiteral("%1 is not a JSON array").arg(index.fileName());
        return false;
    }
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        auto *f = new CLocalStoredFile;
        f->dataName = o.value("data").toString();
        for (const QJsonValue &id : o.value("taskIds").toArray())
            f->taskIds << id.toString();
        f->fromUser = o.value("from").toString().toUtf8();
        f->toUser = o.value("to").toString().toUtf8();
        f->fileName = o.value("name").toString().toUtf8();
        f->md5 = o.value("md5").toString().toUtf8();
        // JSON numbers are doubles, which hold whole byte counts exactly up to 2^53, far above
        // files of several GiB.
        f->size = quint64(o.value("size").toDouble());
        f->stored = quint64(o.value("stored").toDouble());
        // Only names the store made itself, so an edited index cannot point outside the folder.
        if (f->dataName.isEmpty() || f->dataName.contains('/') || f->dataName.startsWith('.')
            || f->taskIds.isEmpty()) {
            delete f;
            continue;
        }
        m_files.append(f);
    }
    return true;
}

bool CLocalFileStore::save()
{
    QJsonArray all;
    for (const CLocalStoredFile *f : m_files) {
        QJsonObject o;
        o.insert("data", f->dataName);
        o.insert("taskIds", QJsonArray::fromStringList(f->taskIds));
        o.insert("from", QString::fromUtf8(f->fromUser));
        o.insert("to", QString::fromUtf8(f->toUser));
        o.insert("name", QString::fromUtf8(f->fileName));
        o.insert("md5", QString::fromUtf8(f->md5));
        o.insert("size", double(f->size));
        o.insert("stored", double(f->stored));
        all.append(o);
    }
    // QSaveFile writes to a temporary file and replaces the index in commit(), so an interrupted
    // save leaves the previous index readable.
    QSaveFile index(QDir(m_strDir).filePath(kIndexName));
    if (!index.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "kx-localserver: cannot write the file store's index\n");
        return false;
    }
    index.write(QJsonDocument(all).toJson());
    m_bDirty = false;
    m_nUnsaved = 0;
    return index.commit();
}

CLocalStoredFile *CLocalFileStore::byTask(const QString &taskId) const
{
    for (CLocalStoredFile *f : m_files)
        if (f->taskIds.contains(taskId))
            return f;
    return nullptr;
}

// Linear search that returns the first match. The byte strings are compared exactly, so an MD5 in
// other letter case counts as a different file.
CLocalStoredFile *CLocalFileStore::byKey(const QByteArray &from, const QByteArray &to,
    const QByteArray &name, quint64 size, const QByteArray &md5) const
{
    for (CLocalStoredFile *f : m_files)
        if (f->fromUser == from && f->toUser == to && f->fileName == name && f->size == size
            && f->md5 == md5)
            return f;
    return nullptr;
}

CLocalStoredFile *CLocalFileStore::create(const QByteArray &from, const QByteArray &to,
    const QByteArray &name, quint64 size, const QByteArray &md5)
{
    auto *f = new CLocalStoredFile;
    const QString id = newTaskId();
    // 32 hex digits and ".bin": no slash and no leading dot, so the name passes the check load()
    // makes on the next start.
    f->dataName = id + QStringLiteral(".bin");
    f->taskIds << id;
    f->fromUser = from;
    f->toUser = to;
    f->fileName = name;
    f->md5 = md5;
    f->size = size;
    QFile data(dataPath(f));
    // The whole size at once, as a hole: blocks of zeros need no writing (see write).
    if (data.open(QIODevice::WriteOnly | QIODevice::Truncate))
        data.resize(qint64(size));
    m_files.append(f);
    save();
    return f;
}

QString CLocalFileStore::addTaskId(CLocalStoredFile *file)
{
    const QString id = newTaskId();
    file->taskIds << id;
    save();
    return id;
}

QString CLocalFileStore::dataPath(const CLocalStoredFile *file) const
{
    return QDir(m_strDir).filePath(file->dataName);
}

namespace {

bool isZero(const QByteArray &data)
{
    for (char c : data)
        if (c)
            return false;
    return true;
}

bool writeFailed(const QFile &out, quint64 offset, int size, QString *error)
{
    if (error)
        *error = QStringLiteral("cannot write %1 bytes at %2 of %3")
                     .arg(size)
                     .arg(offset)
                     .arg(out.fileName());
    return false;
}

} // namespace

// Zeros are skipped only where the file already reads as zeros, so zeros sent over older non-zero
// bytes are still written. Does not touch file->stored; that is left to setStored().
bool CLocalFileStore::write(
    const CLocalStoredFile *file, quint64 offset, const QByteArray &data, QString *error)
{
    QFile *out = dataFile(file);
    if (!out)
        return writeFailed(QFile(dataPath(file)), offset, data.size(), error);
    if (!out->seek(qint64(offset)))
        return writeFailed(*out, offset, data.size(), error);
    // A file of several GiB that is mostly zeros stays a sparse file in the store.
    if (isZero(data) && isZero(out->read(data.size())))
        return true;
    // The comparison may have read up to data.size() bytes and moved the position, so seek back
    // before writing.
    if (!out->seek(qint64(offset)) || out->write(data) != data.size())
        return writeFailed(*out, offset, data.size(), error);
    return true;
}

// create() gives the data file its full length, so a range that has not arrived yet reads as zeros
// and not as a short result; compare with file->stored to tell them apart. An empty array means a
// failure as well as an offset at or past the end.
QByteArray CLocalFileStore::read(const CLocalStoredFile *file, quint64 offset, quint32 size) const
{
    QFile *in = dataFile(file);
    if (!in || !in->seek(qint64(offset)))
        return QByteArray();
    return in->read(qint64(size));
}

// Fills the caller's buffer directly, which must have room for size bytes. After false its content
// may be partly overwritten.
bool CLocalFileStore::readInto(
    const CLocalStoredFile *file, quint64 offset, char *to, quint32 size) const
{
    QFile *in = dataFile(file);
    return in && in->seek(qint64(offset)) && in->read(to, qint64(size)) == qint64(size);
}

void CLocalFileStore::setStored(CLocalStoredFile *file, quint64 stored)
{
    // Only growth counts: going from 10 MiB to 12 MiB adds 2 MiB, going back adds nothing but
    // still marks the index dirty. The counter is shared by all files, so 40 MiB of one and 24 MiB
    // of another reach the 64 MiB limit together.
    m_nUnsaved += stored > file->stored ? stored - file->stored : 0;
    file->stored = stored;
    m_bDirty = true;
    if (file->complete() || m_nUnsaved >= (quint64(64) << 20))
        save();
}

void CLocalFileStore::flush()
{
    if (m_bDirty)
        save();
}

QList<const CLocalStoredFile *> CLocalFileStore::files() const
{
    QList<const CLocalStoredFile *> out;
    for (const CLocalStoredFile *f : m_files)
        out << f;
    return out;
}
