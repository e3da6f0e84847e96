/*
 * Builds whole packets, computes and checks their CRC, and cuts incoming packets out of a device's
 * buffer. The reader takes a header as soon as it is buffered and remembers it, then leaves the
 * body in the device until the CRC bytes behind it are there too. It does not judge the CRC; that
 * is left to crcAccepted().
 */
#include "session/net/CIMPacketFrame.h"

#include "session/net/CIMCrc16.h"

#include <QIODevice>

#include <cstring>

QByteArray CIMPacketFrame::encode(char type, const char *data, uint32_t n)
{
    QByteArray packet;
    packet.resize(static_cast<int>(n + CIMPacketHeader::HEADER_SIZE + CIMPacketHeader::CRC_SIZE));
    CIMPacketHeader header(type, n);
    char *p = packet.data();
    std::memcpy(p, header.encode(), CIMPacketHeader::HEADER_SIZE);
    if (n > 0)
        std::memcpy(p + CIMPacketHeader::HEADER_SIZE, data, n);
    crcBytes(data, n, reinterpret_cast<unsigned char *>(p + CIMPacketHeader::HEADER_SIZE + n));
    return packet;
}

void CIMPacketFrame::crcBytes(const char *data, uint32_t n, unsigned char out[2])
{
    const uint16_t crc = n > 0 ? calcCRC16(data, n) : 0xFFFF;
    // Memory order of the swapped value is the wire order.
    std::memcpy(out, &crc, 2);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    // A value of 0x1234 goes out as 34 12, which is its memory order on a little-endian machine
    // only.
    std::swap(out[0], out[1]);
#endif
}

bool CIMPacketFrame::crcAccepted(const CIMRawPacket &packet, uint16_t *calculated)
{
    unsigned char mine[2];
    crcBytes(packet.body.constData(), static_cast<uint32_t>(packet.body.size()), mine);
    // Same byte order as receivedCrc(), so the two numbers can be compared. Set before the 00 00
    // shortcut, so the caller gets it even when nothing is compared.
    if (calculated)
        *calculated = static_cast<uint16_t>(mine[0] | (mine[1] << 8));
    if (packet.crc[0] == 0 && packet.crc[1] == 0)
        return true;
    return packet.crc[0] == mine[0] && packet.crc[1] == mine[1];
}

CIMPacketFrameReader::CIMPacketFrameReader()
    : m_bHeaderPending(false), m_nMaxBodyLength(CIMPacketFrame::MAX_BODY_LENGTH)
{
}

CIMPacketFrameReader::Result CIMPacketFrameReader::next(QIODevice &device, CIMRawPacket &out)
{
    if (!m_bHeaderPending) {
        if (device.bytesAvailable() < CIMPacketHeader::HEADER_SIZE)
            return NeedMore;
        char bytes[CIMPacketHeader::HEADER_SIZE];
        if (device.read(bytes, sizeof(bytes)) != CIMPacketHeader::HEADER_SIZE)
            return NeedMore;
        m_header.decode(bytes, sizeof(bytes));
        // Decided before the header becomes pending; otherwise the reader would wait for two CRC
        // bytes and take them from the next packet.
        if (m_bZeroLengthIsWhole && m_header.getLength() == 0) {
            out.type = m_header.getType();
            out.body.clear();
            out.crc[0] = out.crc[1] = 0;
            reset();
            return Packet;
        }
        // Set before the size check, so after Oversized getHeader() still tells the announced
        // length until reset().
        m_bHeaderPending = true;
        if (m_header.getLength() > m_nMaxBodyLength)
            return Oversized;
    }
    // 64-bit, so a length near the 32-bit limit cannot wrap. A 10-byte body waits for 12 bytes.
    const qint64 need = qint64(m_header.getLength()) + CIMPacketHeader::CRC_SIZE;
    if (device.bytesAvailable() < need)
        return NeedMore;
    out.type = m_header.getType();
    out.body.resize(static_cast<int>(m_header.getLength()));
    if (m_header.getLength() > 0
        && device.read(out.body.data(), m_header.getLength()) != qint64(m_header.getLength()))
        return NeedMore;
    if (device.read(reinterpret_cast<char *>(out.crc), 2) != 2)
        return NeedMore;
    reset();
    return Packet;
}

// The length limit and the zero-length rule are settings and survive this.
void CIMPacketFrameReader::reset()
{
    m_header.clear();
    m_bHeaderPending = false;
}
