#include "session/net/CIMPacketFrame.h"

#include "session/net/CIMCrc16.h"

#include <QIODevice>

#include <cstring>

QByteArray CIMPacketFrame::encode(char type, const char *data, uint32_t n)
{
    QByteArray packet;
    packet.resize(static_cast<int>(n + CIMPacketHeader::HEADER_SIZE + CIMPacketHeader::CRC_SIZE));
    char *p = packet.data();
    if (n > 0)
        std::memcpy(p + CIMPacketHeader::HEADER_SIZE, data, n);
    seal(type, p, n);
    return packet;
}

void CIMPacketFrame::seal(char type, char *frame, uint32_t n)
{
    CIMPacketHeader header(type, n);
    std::memcpy(frame, header.encode(), CIMPacketHeader::HEADER_SIZE);
    char *body = frame + CIMPacketHeader::HEADER_SIZE;
    crcBytes(body, n, reinterpret_cast<unsigned char *>(body + n));
}

void CIMPacketFrame::crcBytes(const char *data, uint32_t n, unsigned char out[2])
{
    const uint16_t crc = n > 0 ? calcCRC16(data, n) : 0xFFFF;
    // Memory order of the swapped value is the wire order.
    std::memcpy(out, &crc, 2);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    std::swap(out[0], out[1]);
#endif
}

bool CIMPacketFrame::crcAccepted(const CIMRawPacket &packet, uint16_t *calculated)
{
    unsigned char mine[2];
    crcBytes(packet.body.constData(), static_cast<uint32_t>(packet.body.size()), mine);
    if (calculated)
        *calculated = static_cast<uint16_t>(mine[0] | (mine[1] << 8));
    if (packet.crc[0] == 0 && packet.crc[1] == 0)
        return true;
    return packet.crc[0] == mine[0] && packet.crc[1] == mine[1];
}

CIMPacketFrameReader::CIMPacketFrameReader()
    : m_bHeaderPending(false), m_nMaxBodyLength(CIMPacketFrame::MAX_BODY_LENGTH),
      m_headerBytes(), m_nHeaderBytes(0)
{
}

CIMPacketFrameReader::Result CIMPacketFrameReader::next(QIODevice &device, CIMRawPacket &out)
{
    if (!m_bHeaderPending) {
        const qint64 wanted = CIMPacketHeader::HEADER_SIZE - m_nHeaderBytes;
        const qint64 got = device.read(m_headerBytes + m_nHeaderBytes,
                                       qMin(wanted, device.bytesAvailable()));
        m_nHeaderBytes += int(qMax<qint64>(got, 0));
        if (m_nHeaderBytes < CIMPacketHeader::HEADER_SIZE)
            return NeedMore;
        m_header.decode(m_headerBytes, sizeof(m_headerBytes));
        m_nHeaderBytes = 0;
        if (m_bZeroLengthIsWhole && m_header.getLength() == 0) {
            out.type = m_header.getType();
            out.body.clear();
            out.crc[0] = out.crc[1] = 0;
            reset();
            return Packet;
        }
        m_bHeaderPending = true;
        if (m_header.getLength() > m_nMaxBodyLength)
            return Oversized;
    }
    const uint32_t length = m_header.getLength();
    const qint64 whole = qint64(length) + CIMPacketHeader::CRC_SIZE;
    const qint64 missing = whole - m_partial.size();
    const qint64 available = device.bytesAvailable();
    if (available < missing) {
        // Keep what has come; the rest follows with later reads.
        if (available > 0) {
            const int had = m_partial.size();
            m_partial.resize(had + int(available));
            const qint64 got = device.read(m_partial.data() + had, available);
            m_partial.resize(had + int(qMax<qint64>(got, 0)));
        }
        return NeedMore;
    }
    out.type = m_header.getType();
    if (m_partial.isEmpty()) {
        // The usual case: the whole packet is buffered, read straight into the packet.
        out.body.resize(static_cast<int>(length));
        if (length > 0 && device.read(out.body.data(), length) != qint64(length))
            return NeedMore;
        if (device.read(reinterpret_cast<char *>(out.crc), 2) != 2)
            return NeedMore;
    } else {
        const int had = m_partial.size();
        m_partial.resize(int(whole));
        if (device.read(m_partial.data() + had, missing) != missing) {
            m_partial.resize(had);
            return NeedMore;
        }
        std::memcpy(out.crc, m_partial.constData() + length, 2);
        m_partial.resize(static_cast<int>(length));
        out.body.swap(m_partial);
    }
    reset();
    return Packet;
}

void CIMPacketFrameReader::reset()
{
    m_header.clear();
    m_bHeaderPending = false;
    m_nHeaderBytes = 0;
    m_partial.clear();
}
