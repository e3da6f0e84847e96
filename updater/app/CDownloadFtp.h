#pragma once

#include "updater/app/CDownloadPub.h"

#include <QString>

// The FTP flavour of a download connection: logs in on the control connection, opens a
// passive data connection for each listing or transfer (always to the server it logged in to:
// only the port is taken from the server's answer), learns the size and time from a listing,
// whether the server restarts at an offset, and fetches its part with REST and RETR. Every
// attempt connects and logs in anew.
class CDownloadFtp : public CDownloadPub
{
public:
    // More of a listing is not read.
    static constexpr int kMaxListingBytes = 1024 * 1024;

    bool Connect() override;
    int32_t QueryInfo() override;
    int32_t Transfer() override;

    // PASV, then connects data to the control connection's peer at the port of the answer.
    bool OpenPassive(CSocketClient &data);
    // Reads "(h1,h2,h3,h4,p1,p2)": the host h1.h2.h3.h4 and the port p1 * 256 + p2.
    static bool ParsePassiveReply(const QString &line, QString &host, quint16 &port);
    // A Unix-style listing line: on the probe its size; the file's time.
    void ParseListLine(const QString &line);
    // The time of a listing (month, day, and a time of this year or a year).
    void SetListDate(const QString &month, const QString &day, const QString &timeOrYear);

private:
    bool stopped() const { return m_stopEvent.IsSet(); }
    // A data connection of this connection, woken by its stop event.
    void prepareData(CSocketClient &data);
};
