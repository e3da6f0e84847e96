#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

// Fetches a picture by its web address into a local file and reports the outcome once, by
// signal. Only http and https are fetched; the body is streamed into the file through a
// temporary one, bounded by the installation's [download] MaxUrlBytes, and kept only when the
// server answered 2xx in full: otherwise a file already at the path stays as it was. Redirects
// are not followed. One instance per process, GUI thread.
class CUrlDownloader : public QObject
{
    Q_OBJECT
public:
    static CUrlDownloader *GetInstance();
    // Deletes the downloader; downloads still running are dropped and never reported.
    static void Release();

    // Starts a GET of the URL (read tolerantly) into the file; identifyID comes back unchanged
    // in the signal. -1 when no request was made (not http or https, no host), and then no
    // signal follows; else 0. The same URL may be fetched twice at once.
    int Download(const QString &strUrl, const QString &strLocalFilePath, const QString &identifyID);

    // The bound in bytes used when no installation settings are loaded.
    static qint64 defaultMaxBytes();

signals:
    // nErrorCode: 0 written, -1 failed.
    void UrlDownloaded(const QString &strUrl, const QString &strLocalFilePath, int nErrorCode,
        const QString &identifyID);

private slots:
    void SLOT_UrlDownloaded(QNetworkReply *reply);

private:
    struct Pending
    {
        QString url;
        QString path;
        QString id;
        QSaveFile *file = nullptr;
        qint64 bytes = 0;
        qint64 maxBytes = 0;
        // Why the download failed; empty while it is sound.
        QString failure;
    };

    CUrlDownloader();
    ~CUrlDownloader() override;

    // Each returns why the download cannot succeed, empty while it is sound.
    // The status and the announced length, as soon as the headers are in.
    static QString checkHeaders(const Pending &download, QNetworkReply *reply);
    // Writes what the reply has so far.
    static QString takeBody(Pending &download, QNetworkReply *reply);
    // The temporary file the body goes to, opened on first use.
    static QString openFile(Pending &download);
    // Runs a check on a running download; a fault is recorded and stops the reply.
    template <class Check> void watch(QNetworkReply *reply, Check check);

    static CUrlDownloader *m_pInstance;

    QMap<QNetworkReply *, Pending> m_mapReplies;
    QNetworkAccessManager *m_pNetworkManager = nullptr;
};
