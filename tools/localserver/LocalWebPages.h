#pragma once

#include "LocalHttpServer.h"

#include <QString>

class LocalHttpRequest;

// Web pages for the client's browsers, under /web/ on both listeners:
//   /web/title.html         "Local page", its body "Hello from the local server"
//   /web/second.html        "Second page"
//   /web/popup.html         opens /web/title.html in a window of its own when loaded
//   /web/download           an attachment suggested as downloadName() ("report.pdf" by default)
//   /web/servicedesk.html   "Service desk", a page taller than any dialog
// Other paths under /web/ are left to the fixture's files and routes. A 404 and a slow page are the
// server's /test/status/404 and /test/slow; a page over HTTPS is a bad certificate for a browser
// that does not trust the test authority.
class CLocalWebPages
{
public:
    bool handle(const LocalHttpRequest &request, bool tls, LocalHttpServer::Reply &reply);

    // The file name the download suggests, as sent (it may hold folders).
    void setDownloadName(const QString &name) { m_downloadName = name; }
    QString downloadName() const { return m_downloadName; }
    // The download's contents.
    static QByteArray downloadBytes();

private:
    QString m_downloadName = QStringLiteral("report.pdf");
};
