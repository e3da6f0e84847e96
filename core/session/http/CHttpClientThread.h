#pragma once

#include "runtime/KxCore2Global.h"
#include "session/http/CHttpTimeouts.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QString>
#include <QThread>

#include <string>

// One HTTP request carried out with libcurl on its own thread: form POST, download into a
// file, multipart upload of a file, multipart POST of named fields. HTTPS requests of all
// workers run one at a time.
class KXCORE2_EXPORT CHttpClientThread : public QThread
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
    };

    CHttpClientThread(const std::string &url, int method, const std::string &postData,
        const std::string &filePath, QObject *parent = nullptr);
    ~CHttpClientThread() override;

    // Mode 4: the request becomes a multipart POST of these fields.
    void setFields(const QMap<QString, QString> &fields);
    void setTimeouts(const CHttpTimeouts &timeouts);
    // PEM file of the certificate authorities to trust; empty = the system's.
    void setCaBundlePath(const QString &path);

    const std::string &getUrl() const { return m_strUrl; }

signals:
    void resultReady(int nError, const QByteArray &arrBytes,
        const QList<QNetworkReply::RawHeaderPair> &headerList);

protected:
    void run() override;

private:
    int execute(QByteArray &result);

    std::string m_strUrl;
    int m_nMethod = METHOD_GET;
    std::string m_strPostData;
    std::string m_strFilePath;
    QMap<QString, QString> m_mapFields;
    bool m_bFieldsSet = false;
    CHttpTimeouts m_timeouts;
    QByteArray m_caBundlePath;
    int m_nCode = RESULT_INIT_FAILED;
};
