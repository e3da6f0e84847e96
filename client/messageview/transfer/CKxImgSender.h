#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class CIMFileTaskParam;
struct CKxUploadFileItem;

// Puts the pictures and voice clips of outgoing messages on the file server before the messages
// go: one offline upload per file (a file two messages carry goes up once), and, when every
// file of a message has the file server's id, the files-sent event (702) with them; when a file
// fails, every message that waits for it gets a 702 with error 1. No time-out and no retry.
// GUI thread.
class CKxImgSender : public QObject
{
    Q_OBJECT
public:
    static CKxImgSender *GetInstance();
    // Deletes the uploader with the messages that still wait (the end of the program, tests).
    static void Release();

    // Registers the message's files (only their paths and types are read; the caller keeps
    // the records) and starts their uploads. 0.
    int UploadMessageFiles(
        const QString &localMsgId, const QString &jid, const QList<CKxUploadFileItem *> &files);

    // For tests: the files being uploaded and the messages that wait.
    QStringList uploadingPaths() const { return m_listUploadingPaths; }
    int waitingCount() const { return m_mapMessageFiles.size(); }

public slots:
    void SLOT_FileTaskFinished(const QString &sessionId, const CIMFileTaskParam &task);
    void SLOT_FileTaskError(const QString &sessionId, const CIMFileTaskParam &task);

private:
    CKxImgSender();
    ~CKxImgSender() override;

    void UploadFile(CKxUploadFileItem *item);
    // Every message waiting for the file fails.
    void failPath(const QString &path);

    static CKxImgSender *m_pInstance;
    QStringList m_listUploadingPaths;
    QMap<QString, QList<CKxUploadFileItem *> *> m_mapMessageFiles;
};
