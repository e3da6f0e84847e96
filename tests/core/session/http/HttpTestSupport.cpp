#include "HttpTestSupport.h"

#include "KxTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace httptest {

Pending startRequest(const Start &start, const CHttpTimeouts *timeouts)
{
    Pending pending;
    pending.outcome = std::make_shared<Outcome>();
    pending.client = new CHttpClient;
    if (timeouts)
        pending.client->setTimeouts(*timeouts);
    start(*pending.client);
    std::shared_ptr<Outcome> outcome = pending.outcome;
    CHttpClient *client = pending.client;
    QObject::connect(client, &CHttpClient::HttpReplyFinished, client,
        [outcome, client](
            CHttpClient *sender, int code, const QByteArray &body, const HeaderList &headers) {
            ++outcome->signalCount;
            outcome->code = code;
            outcome->body = body;
            outcome->headers = headers;
            outcome->senderIsClient = sender == client;
            outcome->onGuiThread
                = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    return pending;
}

Outcome finish(Pending &pending, int timeoutMs)
{
    std::shared_ptr<Outcome> outcome = pending.outcome;
    EXPECT_TRUE(kxtest::waitUntil([outcome] { return outcome->signalCount > 0; }, timeoutMs))
        << "no HttpReplyFinished";
    kxtest::spinFor(20);
    delete pending.client;
    pending.client = nullptr;
    return *outcome;
}

CHttpTimeouts shortTimeouts(int requestMs, int downloadMs, int stallMs)
{
    CHttpTimeouts timeouts;
    timeouts.setConnectMs(5000);
    timeouts.setRequestMs(requestMs);
    timeouts.setDownloadMs(downloadMs);
    timeouts.setDownloadStallMs(stallMs);
    return timeouts;
}

std::string localPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString headerValue(const HeaderList &headers, const QByteArray &name)
{
    for (const QNetworkReply::RawHeaderPair &header : headers) {
        if (header.first.toLower() == name.toLower())
            return QString::fromLatin1(header.second);
    }
    return QString();
}

} // namespace httptest
