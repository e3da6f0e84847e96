#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class CGroupSharedFileItem;

// One shared file of a group as the file-share panel reads it.
class GroupShareFileInfo
{
public:
    GroupShareFileInfo() = default;
    explicit GroupShareFileInfo(const CGroupSharedFileItem &item);
    // Local times already worked out, by their UTC seconds (each costs a time-zone look-up).
    GroupShareFileInfo(
        const CGroupSharedFileItem &item, QHash<uint32_t, QDateTime> *knownLocalTimes);

    QString m_strFileName;
    qint64 m_nFileSize = 0;
    int m_nReserved1 = 0;
    QString m_strReserved1;
    QString m_strUploader;
    qint64 m_nReserved2 = 0;
    QString m_strReserved2;
    QDateTime m_timeCreated;
    QDateTime m_timeUpdated;
    QString m_strTaskId;
    int m_nShareFileId = 0;
    int m_nExpireTime = 0;
};

// Gives the group file-share panel a group's shared files: from the server (the core fills its
// shared-file model and posts its list event, on which the panel calls LoadFromModel), or from
// what the model already holds. OnFileItemFetched tells that the list is loaded, or that the
// fetch ended without one (a time-out: a server that never answers leaves nothing waiting).
// The records belong to the fetcher; those of earlier lists stay valid until the time-out or
// the fetcher's end. GUI thread.
class CKxGroupFileFetcher : public QObject
{
    Q_OBJECT
public:
    explicit CKxGroupFileFetcher(QObject *parent = nullptr);
    ~CKxGroupFileFetcher() override;

    // Starts a fetch; ignored while one runs.
    void Fetch(const QString &groupId, bool fromServer);
    // Completes a running fetch from the model; the second text is not used.
    void LoadFromModel(const QString &groupId, const QString &unused = QString());

    const QList<GroupShareFileInfo *> &files() const { return m_listFiles; }
    QString groupId() const { return m_strGroupId; }
    bool isFetching() const { return m_bFetching; }
    // How long a fetch may run before it ends without a list; 20 s unless changed.
    void setFetchTimeoutMs(int ms) { m_timerTimeout.setInterval(ms); }

signals:
    void OnFileItemFetched();

public slots:
    void OnFetchTimeOut();

private:
    QString m_strGroupId;
    QList<GroupShareFileInfo *> m_listFiles;
    QList<GroupShareFileInfo *> m_listRetiredFiles;
    QHash<uint32_t, QDateTime> m_localTimes;
    bool m_bFetching = false;
    QTimer m_timerTimeout;
};
