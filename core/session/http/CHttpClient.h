#pragma once

#include "runtime/KxCore2Global.h"
#include "session/http/CHttpError.h"
#include "session/http/CHttpTimeouts.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>

#include <string>

class CHttpClientThread;
class QNetworkAccessManager;
class QTimer;

// Carries out one HTTP command and reports it with exactly one HttpReplyFinished, on the
// thread that owns the client (the GUI thread). A plain GET runs on the network access
// manager of that thread, shared by all its clients; every other mode runs with libcurl on
// the one transfer thread of all workers (CHttpClientThread::start).
//
// Result codes: 0 success. GET: the reply's QNetworkReply::NetworkError (an HTTP status of
// 400 or more gives Qt's content or server error, a time-out TimeoutError). Other modes:
// libcurl's code; an HTTP status of 400 or more gives 22 (CHttpClientThread::RESULT_HTTP_STATUS)
// instead of success with the error page, a time-out or stalled download 28, a download
// target that cannot be written 23, a library that cannot start 2. getError() gives the same
// outcome as one value for every mode.
class KXCORE2_EXPORT CHttpClient : public QObject
{
    Q_OBJECT

public:
    explicit CHttpClient(QObject *parent = nullptr);
    // A request under way is dropped; no result reaches the deleted client.
    ~CHttpClient() override;

    // One request per client; a second call is refused with a log line.
    void get(const std::string &url);
    void post(const std::string &url, const std::string &postData);
    // The file is replaced only by a complete download; a failure leaves the old one.
    void download(const std::string &url, const std::string &postData, const std::string &filePath);
    void upload(const std::string &url, const std::string &postData, const std::string &filePath);
    // The same with the text parts given as fields, sent as they are.
    void upload(const std::string &url, const QMap<QString, QString> &fields,
        const std::string &filePath);
    void postFields(const std::string &url, const QMap<QString, QString> &fields);
    // Ends the request under way; no HttpReplyFinished follows. Nothing once it has reported.
    void cancel();

    // The outcome of the reported request whatever its mode; None before and on success.
    CHttpError getError() const { return m_error; }

    CHttpTimeouts getTimeouts() const { return m_timeouts; }
    // Applies to the request started after the call.
    void setTimeouts(const CHttpTimeouts &timeouts) { m_timeouts = timeouts; }

    // Time-outs that new clients start with.
    static CHttpTimeouts getDefaultTimeouts();
    static void setDefaultTimeouts(const CHttpTimeouts &timeouts);
    // PEM bundle of the certificate authorities that HTTPS servers are checked against; it
    // replaces the system's list. Empty = the system's list. Verification is never off.
    static QString getCaBundlePath();
    static void setCaBundlePath(const QString &path);

    // The network access manager of the calling thread under the current CA bundle, shared by
    // every GET started there and deleted when the thread ends.
    static QNetworkAccessManager *threadNetworkManager();
    // Deletes the calling thread's managers now (their replies with them); the next GET makes
    // new ones. The core's shutdown calls it: the GUI thread's would otherwise go only with the
    // application object, and a manager's HTTP thread still running then is left behind.
    static void releaseThreadNetworkManagers();
    // The manager this client's GET went through; null for the other modes.
    QNetworkAccessManager *getNetworkManager() const { return m_pNetManager; }

signals:
    void HttpReplyFinished(CHttpClient *pClient, int nError, const QByteArray &arrBytes,
        const QList<QNetworkReply::RawHeaderPair> &headerList);

public slots:
    void handleResults(int nError, const QByteArray &arrBytes,
        const QList<QNetworkReply::RawHeaderPair> &headerList);
    void slot_NetReply(QNetworkReply *reply);
    void slot_sslErrors(QNetworkReply *reply, const QList<QSslError> &errors);

private:
    bool beginRequest(const char *mode, const std::string &url);
    void startWorker(CHttpClientThread *worker);
    void reportLater(CHttpError error, int nError);
    void report(CHttpError error, int nError, const QByteArray &arrBytes,
        const QList<QNetworkReply::RawHeaderPair> &headerList);
    // Stops whatever is under way; nothing is reported after it.
    void abandon();

    QPointer<QNetworkAccessManager> m_pNetManager;
    QPointer<QNetworkReply> m_pReply;
    QTimer *m_pTimeoutTimer = nullptr;
    quint64 m_nWorkerTicket = 0;
    CHttpTimeouts m_timeouts;
    CHttpError m_error = CHttpError::None;
    std::string m_strUrl;
    bool m_bStarted = false;
    bool m_bReported = false;
    bool m_bTimedOut = false;
    bool m_bTlsRefused = false;
};
