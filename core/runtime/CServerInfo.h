/*
 * Holds the address and port of one message server as a freely copied value. Neither field is
 * checked when set, so a reader gets back exactly what was stored.
 */
#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

// One message server: address and port.
class KXCORE2_EXPORT CServerInfo
{
public:
    CServerInfo() = default;
    CServerInfo(const QString &ip, int port)
        : m_strIP(ip)
        , m_nPort(port)
    {
    }
    CServerInfo(const CServerInfo &) = default;
    CServerInfo &operator=(const CServerInfo &) = default;
    ~CServerInfo() = default;

    QString getIP() const { return m_strIP; }
    void setIP(const QString &ip) { m_strIP = ip; }
    int getPort() const { return m_nPort; }
    void setPort(int port) { m_nPort = port; }

    // Addresses compare as case-sensitive text, so two spellings of one host are unequal.
    bool operator==(const CServerInfo &other) const
    {
        return m_strIP == other.m_strIP && m_nPort == other.m_nPort;
    }

private:
    QString m_strIP = QStringLiteral("");
    int m_nPort = 0;
};
