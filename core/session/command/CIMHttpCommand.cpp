/*
 * Carries one HTTP request and later its reply. The constructors fill in either post data or named
 * fields and mark the command for HTTP execution; afterwards setResult or setError reports the
 * outcome to the result handler, if liveResultHandler() still yields one.
 */
#include "session/command/CIMHttpCommand.h"

#include "session/command/ICmdResultHandler.h"

#include <QFile>

CIMHttpCommand::CIMHttpCommand() : CIMHttpCommand(nullptr, 0, HTTP_MODE_GET, std::string(), std::string()) {}

CIMHttpCommand::CIMHttpCommand(ICmdResultHandler *handler, int commandType, int mode,
                               const std::string &url, const std::string &postData)
    : CIMBaseCommand(handler, commandType), m_nMode(mode), m_strPostData(postData), m_strUrl(url)
{
    setExecType(CMD_EXEC_HTTP);
}

CIMHttpCommand::CIMHttpCommand(ICmdResultHandler *handler, int commandType, int mode,
                               const std::string &url, const QMap<QString, QString> &fields)
    : CIMBaseCommand(handler, commandType), m_nMode(mode), m_strUrl(url), m_fields(fields)
{
    setExecType(CMD_EXEC_HTTP);
}

CIMHttpCommand::CIMHttpCommand(const CIMHttpCommand &other) = default;
CIMHttpCommand &CIMHttpCommand::operator=(const CIMHttpCommand &other) = default;
CIMHttpCommand::~CIMHttpCommand() = default;

void CIMHttpCommand::setFilePath(QString path)
{
    // encodeName turns the path into the bytes the local file system expects, so it must be
    // decoded the same way when read back.
    m_strFilePath = QFile::encodeName(path).toStdString();
}

void CIMHttpCommand::setResult(const QByteArray &body,
                               const QList<QNetworkReply::RawHeaderPair> &headers)
{
    // Stored before the handler is called, since the handler gets only the command and reads body
    // and headers from it.
    m_response = body;
    m_replyHeaders = headers;
    if (ICmdResultHandler *handler = liveResultHandler())
        handler->OnCmdComplete(this);
}

void CIMHttpCommand::setError(int code, const QString &message)
{
    if (ICmdResultHandler *handler = liveResultHandler())
        handler->OnCmdError(code, message, this);
}
