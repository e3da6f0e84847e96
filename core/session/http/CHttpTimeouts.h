#pragma once

#include "runtime/KxCore2Global.h"

// Time limits of one HTTP request. Every request ends: a server that accepts the connection
// and never answers must not keep a command pending for ever.
class KXCORE2_EXPORT CHttpTimeouts
{
public:
    CHttpTimeouts() = default;
    CHttpTimeouts(const CHttpTimeouts &other) = default;
    CHttpTimeouts &operator=(const CHttpTimeouts &other) = default;
    ~CHttpTimeouts() = default;

    // Time to establish the connection (TLS handshake included), worker requests only.
    int getConnectMs() const { return m_nConnectMs; }
    void setConnectMs(int ms) { m_nConnectMs = ms; }
    // Whole request, GET, POST and uploads.
    int getRequestMs() const { return m_nRequestMs; }
    void setRequestMs(int ms) { m_nRequestMs = ms; }
    // Whole download into a file.
    int getDownloadMs() const { return m_nDownloadMs; }
    void setDownloadMs(int ms) { m_nDownloadMs = ms; }
    // A download that moves no byte for this long is given up (0 = no stall limit).
    int getDownloadStallMs() const { return m_nDownloadStallMs; }
    void setDownloadStallMs(int ms) { m_nDownloadStallMs = ms; }

private:
    int m_nConnectMs = 10000;
    int m_nRequestMs = 30000;
    int m_nDownloadMs = 1500000;
    int m_nDownloadStallMs = 60000;
};
