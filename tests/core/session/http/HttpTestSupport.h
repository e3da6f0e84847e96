#pragma once

#include "session/http/CHttpClient.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>

#include <functional>
#include <memory>

namespace httptest {

using HeaderList = QList<QNetworkReply::RawHeaderPair>;
using Start = std::function<void(CHttpClient &)>;

// What the client reported for one request.
struct Outcome
{
    int signalCount = 0;
    int code = -1;
    QByteArray body;
    HeaderList headers;
    bool onGuiThread = false;
    bool senderIsClient = false;
};

// A request under way: the client and what it has reported so far.
struct Pending
{
    std::shared_ptr<Outcome> outcome;
    CHttpClient *client = nullptr;
};

// Starts a request, then connects to the client's signal, the order the dispatcher uses.
Pending startRequest(const Start &start, const CHttpTimeouts *timeouts = nullptr);
// Waits for the result, gives a second signal the chance to show up, deletes the client.
Outcome finish(Pending &pending, int timeoutMs = 15000);
inline Outcome runRequest(const Start &start, const CHttpTimeouts *timeouts = nullptr)
{
    Pending pending = startRequest(start, timeouts);
    return finish(pending);
}

// Short limits for time-out tests; the connect limit stays generous.
CHttpTimeouts shortTimeouts(int requestMs, int downloadMs, int stallMs);

std::string localPath(const QString &path);
QString headerValue(const HeaderList &headers, const QByteArray &name);

} // namespace httptest
