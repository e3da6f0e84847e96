#pragma once

#include <QString>

// The 12-byte datagram that opens a path through the peer's NAT: word 103, then eight zero
// bytes. The host is parsed as inet_addr parses it and the port as atoi does; the datagram
// leaves an unbound UDP socket of the process and its result is not looked at.
void sendUdpPunch(const QString &host, const QString &port);
// The datagram's bytes.
QByteArray udpPunchDatagram();
