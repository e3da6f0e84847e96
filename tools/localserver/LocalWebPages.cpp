/*
 * Answers a handful of fixed paths under /web/ with content built in memory. handle() compares the
 * request's path, fills in the reply's body and content type and returns true; false hands the
 * request back with the reply as it came. page() wraps the HTML bodies, and the download's name is
 * the one piece of state, read again for each download.
 */
#include "LocalWebPages.h"

#include "LocalHttpRequest.h"

namespace {

QByteArray page(const char *title, const QByteArray &body, const QByteArray &head = QByteArray())
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title
        + "</title>" + head + "</head><body>" + body + "</body></html>";
}

} // namespace

QByteArray CLocalWebPages::downloadBytes()
{
    return QByteArrayLiteral("%PDF-1.4\n% a small test document\n%%EOF\n");
}

bool CLocalWebPages::handle(const LocalHttpRequest &request, bool, LocalHttpServer::Reply &reply)
{
    const QString path = request.path();
    if (!path.startsWith(QLatin1String("/web/")))
        return false;
    // Kept because the HTML type is set before the path is matched; the last branch puts it back,
    // so whoever answers next finds the reply unchanged.
    const QByteArray type = reply.contentType;
    reply.contentType = "text/html; charset=utf-8";
    if (path == QLatin1String("/web/title.html")) {
        reply.body = page("Local page", "<p id=\"text\">Hello from the local server</p>");
    } else if (path == QLatin1String("/web/second.html")) {
        reply.body = page("Second page", "<p id=\"text\">The second page</p>");
    } else if (path == QLatin1String("/web/popup.html")) {
        reply.body = page("Opener",
            "<p>Opens a window</p><script>window.open('/web/title.html', 'popup',"
            " 'width=400,height=300');</script>");
    } else if (path == QLatin1String("/web/download")) {
        reply.contentType = "application/pdf";
        QString quoted = m_downloadName;
        // A quote in the name would end the quoted filename early, so a"b is sent as a\"b.
        quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
        reply.headers = "Content-Disposition: attachment; filename=\"" + quoted.toUtf8() + "\"\r\n";
        reply.body = downloadBytes();
    } else if (path == QLatin1String("/web/servicedesk.html")) {
        QByteArray rows;
        for (int i = 0; i < 80; ++i)
            rows += "<p>Ticket " + QByteArray::number(i + 1) + "</p>";
        reply.body = page("Service desk",
            "<h1 id=\"text\">Service desk</h1><div style=\"width:2000px\">" + rows + "</div>");
    } else {
        // Other pages under /web/ are the fixture's files and routes.
        reply.contentType = type;
        return false;
    }
    return true;
}
