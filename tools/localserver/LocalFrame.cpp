#include "LocalFrame.h"

#include <QIODevice>

#include <cstring>

namespace {

// CRC-16/MODBUS: value[0] is the bit loop done once per byte value; value[k] a byte followed
// by k zero bytes, so that eight bytes are folded in at once (file blocks are 64 KiB).
struct Crc16Table
{
    uint16_t value[8][256];
    Crc16Table()
    {
        for (int b = 0; b < 256; ++b) {
            uint16_t crc = uint16_t(b);
            for (int i = 0; i < 8; ++i)
                crc = (crc & 0x0001) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
            value[0][b] = crc;
        }
        for (int k = 1; k < 8; ++k)
            for (int b = 0; b < 256; ++b)
                value[k][b] = uint16_t((value[k - 1][b] >> 8) ^ value[0][value[k - 1][b] & 0xFF]);
    }
};

} // namespace

uint16_t CLocalFrame::crc16(const QByteArray &body)
{
    return crc16(body.constData(), body.size());
}

uint16_t CLocalFrame::crc16(const char *data, int n)
{
    static const Crc16Table table;
    const auto *p = reinterpret_cast<const uint8_t *>(data);
    const auto &t = table.value;
    uint16_t crc = 0xFFFF;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const unsigned x = crc ^ (p[i] | (unsigned(p[i + 1]) << 8));
        crc = uint16_t(t[7][x & 0xFF] ^ t[6][x >> 8] ^ t[5][p[i + 2]] ^ t[4][p[i + 3]]
            ^ t[3][p[i + 4]] ^ t[2][p[i + 5]] ^ t[1][p[i + 6]] ^ t[0][p[i + 7]]);
    }
    for (; i < n; ++i)
        crc = uint16_t((crc >> 8) ^ t[0][(crc ^ p[i]) & 0xFF]);
    return crc;
}

QByteArray CLocalFrame::header(char type, uint32_t length)
{
    QByteArray h;
    h.append(type);
    h.append(char((length >> 24) & 0xFF));
    h.append(char((length >> 16) & 0xFF));
    h.append(char((length >> 8) & 0xFF));
    h.append(char(length & 0xFF));
    return h;
}

QByteArray CLocalFrame::encodeWithCrc(char type, const QByteArray &body, uint16_t crc)
{
    QByteArray out = header(type, uint32_t(body.size()));
    out.append(body);
    out.append(char(crc >> 8));
    out.append(char(crc & 0xFF));
    return out;
}

QByteArray CLocalFrame::encode(char type, const QByteArray &body)
{
    return encodeWithCrc(type, body, crc16(body));
}

void CLocalFrameParser::append(const QByteArray &bytes)
{
    compact();
    m_buffer.append(bytes);
}

qint64 CLocalFrameParser::readFrom(QIODevice &device)
{
    compact();
    const qint64 available = device.bytesAvailable();
    if (available <= 0)
        return 0;
    if (m_buffer.isEmpty()) {
        // The device may hand its buffer over whole.
        m_buffer = device.readAll();
        return m_buffer.size();
    }
    const int had = m_buffer.size();
    m_buffer.resize(had + int(available));
    const qint64 got = device.read(m_buffer.data() + had, available);
    m_buffer.resize(had + int(qMax<qint64>(got, 0)));
    return qMax<qint64>(got, 0);
}

void CLocalFrameParser::compact()
{
    // Packets are taken from the front by position; what is left of a read moves once.
    if (m_nPos > 0) {
        m_buffer.remove(0, m_nPos);
        m_nPos = 0;
    }
}

uint32_t CLocalFrameParser::pendingLength() const
{
    if (m_buffer.size() - m_nPos < 5)
        return 0;
    const auto *b = reinterpret_cast<const uint8_t *>(m_buffer.constData() + m_nPos);
    return (uint32_t(b[1]) << 24) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 8) | b[4];
}

CLocalFrameParser::Result CLocalFrameParser::next(CLocalPacket &out)
{
    const int left = m_buffer.size() - m_nPos;
    if (left < 5)
        return NeedMore;
    const auto *b = reinterpret_cast<const uint8_t *>(m_buffer.constData() + m_nPos);
    const uint32_t n = pendingLength();
    if (n > m_nMaxBody)
        return TooLong;
    if (uint64_t(left) < uint64_t(n) + 7)
        return NeedMore;
    out.type = char(b[0]);
    out.body = m_bViews ? QByteArray::fromRawData(reinterpret_cast<const char *>(b) + 5, int(n))
                        : QByteArray(reinterpret_cast<const char *>(b) + 5, int(n));
    out.crc = uint16_t((uint16_t(b[5 + n]) << 8) | b[6 + n]);
    out.crcOk = out.crc == CLocalFrame::crc16(out.body);
    // The bytes taken stay until the parser is next given bytes: a body may point into them.
    m_nPos += int(n) + 7;
    return Packet;
}
