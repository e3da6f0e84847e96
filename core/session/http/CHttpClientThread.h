#pragma once

#include "runtime/KxCore2Global.h"
#include "session/http/CHttpTimeouts.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <string>

// One HTTP request carried out with libcurl: form POST, download into a file, multipart upload
// of a file, multipart POST of named fields. start() hands it to the one transfer thread that
// runs every started request side by side; run() carries it out on the calling thread.
class KXCORE2_EXPORT CHttpClientThread : public QObject
{
    Q_OBJECT

public:
    enum Method { METHOD_GET = 0, METHOD_POST = 1 };

    // Result codes beyond libcurl's own success (0). They are libcurl's codes for the same
    // situations, so callers can treat every non-zero value alike.
    enum ResultCode {
        RESULT_OK = 0,
        RESULT_INIT_FAILED = 2, // the library could not be started
        RESULT_HTTP_STATUS = 22, // the server answered with a status of 400 or more
        RESULT_WRITE_FAILED = 23, // the download target cannot be written
        RESULT_TIMED_OUT = 28, // a time-out, a stalled download included
        RESULT_REDIRECT_REFUSED = 1, // a redirect the rules below do not allow
    };

    // Why a download may not follow a redirect from one URL to another: https may only lead to
    // https, and a URL that carries a token or key (a query item the log mask hides) stays on
    // its host, whether it is the one left or the one to go to. Empty when it may.
    static QString redirectRefusal(const QUrl &from, const QUrl &to);

    CHttpClientThread(const std::string &url, int method, const std::string &postData,
        const std::string &filePath, QObject *parent = nullptr);
    ~CHttpClientThread() override;

    // Mode 4: the request becomes a multipart POST of these fields.
    void setFields(const QMap<QString, QString> &fields);
    void setTimeouts(const CHttpTimeouts &timeouts);
    // PEM file of the certificate authorities to trust; empty = the system's.
    void setCaBundlePath(const QString &path);

    const std::string &getUrl() const { return m_strUrl; }

    // Carries out the request on the calling thread; resultReady is emitted before it returns.
    void run();
    // Hands the worker (without parent) to the transfer thread, which emits resultReady from
    // there and then deletes it: connect queued and do not touch the object after the call.
    // Returns the ticket that cancel() takes.
    quint64 start();
    // Ends a started request without a result; nothing happens once it has finished.
    static void cancel(quint64 ticket);
    // Started requests not yet finished or cancelled.
    static int pendingRequests();

signals:
    void resultReady(int nError, const QByteArray &arrBytes,
        const QList<QNetworkReply::RawHeaderPair> &headerList);

private:
    friend class CHttpCurlEngine;
    struct Transfer;

    // The libcurl easy handle, ready to perform; null when the request ended before it began.
    void *beginTransfer();
    // Takes libcurl's result, settles the code and the body, emits resultReady.
    void endTransfer(int curlCode);
    // How often the transfer must be looked at for a stalled download (0 = no need).
    int stallCheckMs() const;
    int setUp(Transfer &transfer);
    int settle(Transfer &transfer, int curlCode);

    std::string m_strUrl;
    int m_nMethod = METHOD_GET;
    std::string m_strPostData;
    std::string m_strFilePath;
    QMap<QString, QString> m_mapFields;
    bool m_bFieldsSet = false;
    CHttpTimeouts m_timeouts;
    QByteArray m_caBundlePath;
    int m_nCode = RESULT_INIT_FAILED;
    QByteArray m_result;
    std::unique_ptr<Transfer> m_pTransfer;
};
