#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

#include <cstdint>

// The firewall profile the functions below work on; made by WindowsFirewallInitialize and
// released by WindowsFirewallCleanup.
class CFirewallProfile;

// Makes sure at start-up that the firewall is on, the client is an allowed program and the
// remote-help port is open. Each function checks the current state first and changes it only
// when needed, prints its messages to standard output and returns a result code (negative on
// failure). The firewall underneath is the platform's (on Linux a recorder that never touches
// the host's firewall).
class KXCORE2_EXPORT CFirewallController
{
public:
    typedef int32_t HRESULT;
    static constexpr HRESULT kS_OK = 0;
    static constexpr HRESULT kE_FAIL = int32_t(0x80004005u);
    static constexpr HRESULT kE_POINTER = int32_t(0x80004003u);
    static constexpr HRESULT kE_OUTOFMEMORY = int32_t(0x8007000Eu);

    enum NET_FW_IP_PROTOCOL { NET_FW_IP_PROTOCOL_TCP = 6, NET_FW_IP_PROTOCOL_UDP = 17 };

    static bool succeeded(HRESULT hr) { return hr >= 0; }

    static HRESULT WindowsFirewallInitialize(CFirewallProfile **profile);
    static void WindowsFirewallCleanup(CFirewallProfile *profile);
    static HRESULT WindowsFirewallIsOn(CFirewallProfile *profile, int *on);
    static HRESULT WindowsFirewallTurnOn(CFirewallProfile *profile);
    static HRESULT WindowsFirewallTurnOff(CFirewallProfile *profile);
    static HRESULT WindowsFirewallAppIsEnabled(
        CFirewallProfile *profile, const QString &programPath, int *enabled);
    static HRESULT WindowsFirewallAddApp(
        CFirewallProfile *profile, const QString &programPath, const QString &name);
    static HRESULT WindowsFirewallPortIsEnabled(
        CFirewallProfile *profile, int32_t port, int protocol, int *enabled);
    static HRESULT WindowsFirewallPortAdd(
        CFirewallProfile *profile, int32_t port, int protocol, const QString &name);
};
