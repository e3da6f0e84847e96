// What a server tells the downloader: an HTTP answer's header (first byte even) or an FTP
// passive reply and listing line (first byte odd). Properties: an accepted redirect names a
// plain HTTP address without control characters; a size is -1 or at least 0; a passive reply
// that reads gives four address bytes and a port other than 0.
#include "FuzzSupport.h"

#include "updater/app/CDownloadFtp.h"
#include "updater/app/CDownloadHttp.h"
#include "updater/app/DownloadHelpers.h"

#include <QStringList>

namespace {

void httpAnswer(const QString &header)
{
    CDownloadHttp http;
    http.SetUrl(QStringLiteral("http://files.example:8080/a/b/old.zip"));
    bool redirect = false;
    const bool accepted = http.ParseResponse(redirect, header);
    KX_FUZZ_CHECK(http.ContentLength() >= -1, "a size below -1");
    if (accepted && redirect) {
        QString object;
        QString host;
        quint16 port = 0;
        QString scheme;
        KX_FUZZ_CHECK(DownloadHelpers::ParseUrl(http.Url(), object, host, port, scheme),
            "a redirect to an address that does not parse");
        KX_FUZZ_CHECK(scheme == QLatin1String("http") && http.Scheme() == scheme,
            "a redirect to another protocol");
        KX_FUZZ_CHECK(!DownloadHelpers::HasControlCharacter(http.Object())
                && !DownloadHelpers::HasControlCharacter(http.Host()),
            "a redirect with a control character");
        QByteArray request;
        if (http.BuildRequest(request))
            KX_FUZZ_CHECK(request.size() <= CDownloadHttp::kMaxRequestBytes
                    && request.indexOf("\r\n\r\n") == request.size() - 4,
                "a request over its bound or with an early end");
    }
    CDownloadHttp::ParseHttpDate(header);
}

void ftpReplies(const QString &text)
{
    QString host;
    quint16 port = 0;
    if (CDownloadFtp::ParsePassiveReply(text, host, port)) {
        KX_FUZZ_CHECK(port != 0, "a passive port 0");
        const QStringList bytes = host.split(QLatin1Char('.'));
        KX_FUZZ_CHECK(bytes.size() == 4, "a passive address of other than four bytes");
        for (const QString &byte : bytes) {
            bool ok = false;
            const int value = byte.toInt(&ok);
            KX_FUZZ_CHECK(ok && value >= 0 && value <= 255, "a passive address byte out of range");
        }
    }
    CDownloadFtp probe;
    probe.ParseListLine(text);
    KX_FUZZ_CHECK(probe.ContentLength() >= -1, "a listed size below -1");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 70000)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    if (data[0] % 2 == 0)
        httpAnswer(text);
    else
        ftpReplies(text);
    return 0;
}
