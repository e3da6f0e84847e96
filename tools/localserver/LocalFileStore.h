#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;

// One file in the file server's offline store.
struct CLocalStoredFile
{
    QString dataName; // file name of the bytes inside the store folder
    QStringList taskIds; // every task id that names this file, first the one it was created with
    QByteArray fromUser;
    QByteArray toUser;
    QByteArray fileName;
    QByteArray md5;
    quint64 size = 0;
    quint64 stored = 0; // bytes that have arrived, counted from the start without a gap

    bool complete() const { return stored >= size; }
};

// The file server's offline store: the bytes of every file in a folder of their own and an
// index ("index.json") of who sent what, so a partial upload survives a restart of the server.
// Nothing of a file's content is held in memory.
class CLocalFileStore
{
public:
    CLocalFileStore() = default;
    ~CLocalFileStore();
    CLocalFileStore(const CLocalFileStore &) = delete;
    CLocalFileStore &operator=(const CLocalFileStore &) = delete;

    // Opens (creating) the folder and reads its index.
    bool open(const QString &dir, QString *error = nullptr);
    bool isOpen() const { return !m_strDir.isEmpty(); }
    QString dir() const { return m_strDir; }

    CLocalStoredFile *byTask(const QString &taskId) const;
    // A file with the same sender, recipient, name, size and MD5 (partial or complete).
    CLocalStoredFile *byKey(const QByteArray &from, const QByteArray &to, const QByteArray &name,
        quint64 size, const QByteArray &md5) const;
    // A new empty file with a new task id.
    CLocalStoredFile *create(const QByteArray &from, const QByteArray &to, const QByteArray &name,
        quint64 size, const QByteArray &md5);
    // One more task id naming the same file; returns it.
    QString addTaskId(CLocalStoredFile *file);

    bool write(const CLocalStoredFile *file, quint64 offset, const QByteArray &data,
        QString *error = nullptr);
    // Up to size bytes from offset (fewer at the end of the file).
    QByteArray read(const CLocalStoredFile *file, quint64 offset, quint32 size) const;
    // Exactly size bytes from offset into `to`; false when they are not all there.
    bool readInto(const CLocalStoredFile *file, quint64 offset, char *to, quint32 size) const;
    // Records the stored length; the index is written when the file is complete or 64 MiB more
    // have arrived since it was last written (each write is synced, and an index written often
    // during a large upload cost more than the upload), and by flush().
    void setStored(CLocalStoredFile *file, quint64 stored);
    // Writes the index when a stored length changed since it was last written.
    void flush();
    QString dataPath(const CLocalStoredFile *file) const;
    QList<const CLocalStoredFile *> files() const;

    static QString newTaskId();

private:
    bool load(QString *error);
    bool save();
    // The file's bytes, opened once for reading and writing and kept open; null when they
    // cannot be opened.
    QFile *dataFile(const CLocalStoredFile *file) const;
    void closeDataFiles();

    QString m_strDir;
    mutable QHash<const CLocalStoredFile *, std::shared_ptr<QFile>> m_open;
    QList<CLocalStoredFile *> m_files;
    bool m_bDirty = false;
    quint64 m_nUnsaved = 0; // bytes recorded as stored since the index was last written
};
