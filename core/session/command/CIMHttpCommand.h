#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/CIMBaseCommand.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QString>

#include <string>

// Request modes of the HTTP client.
enum HTTP_COMMAND_MODE {
    HTTP_MODE_GET = 0,
    HTTP_MODE_POST = 1,       // form text in the post data
    HTTP_MODE_DOWNLOAD = 2,   // GET into the file path
    HTTP_MODE_UPLOAD = 3,     // multipart upload of the file path with the fields, else the
                              // post data's pairs
    HTTP_MODE_MULTIPART = 4,  // multipart POST of the named fields
};

// A command carried out by the HTTP client; its type never reaches the wire.
class KXCORE2_EXPORT CIMHttpCommand : public CIMBaseCommand
{
public:
    CIMHttpCommand();
    CIMHttpCommand(ICmdResultHandler *handler, int commandType, int mode, const std::string &url,
                   const std::string &postData);
    CIMHttpCommand(ICmdResultHandler *handler, int commandType, int mode, const std::string &url,
                   const QMap<QString, QString> &fields);
    CIMHttpCommand(const CIMHttpCommand &other);
    CIMHttpCommand &operator=(const CIMHttpCommand &other);
    ~CIMHttpCommand() override;

    virtual void setResult(const QByteArray &body,
                           const QList<QNetworkReply::RawHeaderPair> &headers);
    virtual void setError(int code, const QString &message);

    int getMode() const { return m_nMode; }
    std::string getUrl() const { return m_strUrl; }
    std::string getPostData() const { return m_strPostData; }
    void setPostData(const std::string &postData) { m_strPostData = postData; }
    std::string getFilePath() const { return m_strFilePath; }
    // Stored in the local 8-bit encoding of paths.
    void setFilePath(QString path);
    QMap<QString, QString> &getFields() { return m_fields; }
    QByteArray &getResponse() { return m_response; }
    QList<QNetworkReply::RawHeaderPair> &getReplyHeaders() { return m_replyHeaders; }

private:
    int m_nMode;
    std::string m_strPostData;
    std::string m_strUrl;
    std::string m_strFilePath;
    QMap<QString, QString> m_fields;
    QByteArray m_response;
    QList<QNetworkReply::RawHeaderPair> m_replyHeaders;
};
