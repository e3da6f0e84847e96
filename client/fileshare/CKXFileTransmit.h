#pragma once

#include <QMap>
#include <QString>
#include <QTableWidget>

class CIMFileTaskParam;
class CKXFileTransmitItem;
class CMessageItem;
class QSignalMapper;
class QTimer;

// The transfer tab of one conversation: one row per file transfer (offline and online, up and
// down), started here and followed through the transfer manager's task signals, with the
// follow-up work at the end: the message of an uploaded file, the online-file notices, the path
// and the downloaded event of a message's file, the receipt to the sender. Every list hears
// every task and acts on its own sessions only. The parent window, when it implements
// IKXFileTransmitHost, hears of changed file cards and is handed the notices to show. GUI thread.
class CKXFileTransmit : public QTableWidget
{
    Q_OBJECT
public:
    // Kinds of transfer, the first piece of a task's user parameter.
    enum Kind { OfflineUpload = 1, OfflineDownload = 2, OnlineUpload = 3, OnlineDownload = 4 };
    static QString kindPrefix(Kind kind);

    CKXFileTransmit(const QString &peerJid, const QString &sessionType, QWidget *parent = nullptr);
    ~CKXFileTransmit() override;

    bool AddUploadTask(const QString &filePath, bool offline, bool noChoice);
    bool AddDownloadTask(const QString &messageId, const QString &filePath, const QString &taskId,
        bool offline, bool noChoice, CMessageItem *message, bool singleChat);
    void CancelAllTasks();
    bool DelOnlineTask(const QString &taskId);
    int GetTaskCount() const { return m_mapTasks.size(); }

    // The receive folder of the signed-in user, made when missing, ending in '/'; empty without
    // a signed-in user.
    static QString GetFileRecvPath();
    // "1.50 KB", "2.00 MB": bytes per second, KB below 1048576, two decimals.
    static QString formatTransferSpeed(quint64 bytesPerSecond);
    static QString ownUserId();
    // A modal notice of 344 x 178 with the title "IDS_SEND_NOFITY_DIALOG_TITLE", registered with
    // the main window's dialogs while it shows.
    static void showErrorNotice(const QString &text);

    // The rows, in key order (tests and the host).
    QList<CKXFileTransmitItem *> items() const { return m_mapTasks.values(); }
    CKXFileTransmitItem *item(const QString &sessionId) const
    {
        return m_mapTasks.value(sessionId);
    }
    bool isProgressTimerActive() const;

signals:
    void AllTaskIsFinished();

public slots:
    void UpdateProgress();
    void SLOT_OfflineSendBtnClicked(QWidget *widget);
    void SLOT_CancelBtnClicked(QWidget *widget);
    void SLOT_FileTaskFinished(const QString &sessionId, CIMFileTaskParam &taskInfo);
    void SLOT_FileTaskError(const QString &sessionId, CIMFileTaskParam &taskInfo);
    void SLOT_FilePause(const QString &sessionId, CIMFileTaskParam &taskInfo);
    void SLOT_FileTaskDisconnect(const QString &sessionId, CIMFileTaskParam &taskInfo);
    void SLOT_sendFileTaskRsp(const QString &sessionId, CIMFileTaskParam &taskInfo);
    void SLOT_FilePrepared(const QString &sessionId);

private:
    bool RemoveTask(const QString &sessionId, bool quiet);
    void initItem(CKXFileTransmitItem *item);
    QString sessionOf(QWidget *widget) const;
    // Sends an online-file notice for the task ids and hands it to the host to show.
    void sendOnlineNotice(const QStringList &taskIds, int kind, bool show);
    void finishOfflineDownload(
        const QString &messageId, CKXFileTransmitItem *row, const CIMFileTaskParam &taskInfo);

    QTimer *m_pProgressTimer;
    QMap<QString, CKXFileTransmitItem *> m_mapTasks;
    QSignalMapper *m_pOfflineSendMapper;
    QSignalMapper *m_pCancelMapper;
    QString m_strPeerJid;
    QString m_strSessionType;
    QWidget *m_pParentWindow;
};
