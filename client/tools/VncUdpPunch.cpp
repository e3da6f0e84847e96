#include "tools/VncUdpPunch.h"

#include <QByteArray>
#include <QHostAddress>
#include <QUdpSocket>

#include <arpa/inet.h>

#include <cstdlib>

QByteArray udpPunchDatagram()
{
    QByteArray datagram(12, '\0');
    datagram[0] = char(103);
    return datagram;
}

void sendUdpPunch(const QString &host, const QString &port)
{
    // One socket for the process, as the punch has always gone out of one.
    static QUdpSocket *socket = new QUdpSocket;
    const in_addr_t address = inet_addr(host.toUtf8().constData());
    const int number = std::atoi(port.toUtf8().constData());
    socket->writeDatagram(
        udpPunchDatagram(), QHostAddress(quint32(ntohl(address))), quint16(number));
}
