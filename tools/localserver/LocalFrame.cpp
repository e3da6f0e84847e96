#include "LocalFrame.h"

namespace {

// CRC-16/MODBUS: value[0] is the bit loop done once per byte value; value[k] a byte followed
// by k zero bytes, so that four bytes are folded in at once.
struct Crc16Table
{
    uint16_t value[4][256];
    Crc16Table()
    {
        for (int b = 0; b < 256; ++b) {
            uint16_t crc = uint16_t(b);
            for (int i = 0; i < 8; ++i)
                crc = (crc & 0x0001) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
            value[0][b] = crc;
        }
        for (int k = 1; k < 4; ++k)
            for (int b = 0; b < 256; ++b)
                value[k][b] = uint16_t((value[k - 1][b] >> 8) ^ value[0][value[k - 1][b] & 0xFF]);
    }
};

} // namespace

uint16_t CLocalFrame::crc16(const QByteArray &body)
{
    static const Crc16Table table;
    const auto *p = reinterpret_cast<const uint8_t *>(body.constData());
    const int n = body.size();
    uint16_t crc = 0xFFFF;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const unsigned x = crc ^ (p[i] | (unsigned(p[i + 1]) << 8));
        crc = uint16_t(table.value[3][x & 0xFF] ^ table.value[2][x >> 8] ^ table.value[1][p[i + 2]]
            ^ table.value[0][p[i + 3]]);
    }
    for (; i < n; ++i)
        crc = uint16_t((crc >> 8) ^ table.value[0][(crc ^ p[i]) & 0xFF]);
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

uint32_t CLocalFrameParser::pendingLength() const
{
    if (m_buffer.size() < 5)
        return 0;
    const auto *b = reinterpret_cast<const uint8_t *>(m_buffer.constData());
    return (uint32_t(b[1]) << 24) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 8) | b[4];
}

CLocalFrameParser::Result CLocalFrameParser::next(CLocalPacket &out)
{
    if (m_buffer.size() < 5)
        return NeedMore;
    const auto *b = reinterpret_cast<const uint8_t *>(m_buffer.constData());
    const uint32_t n = pendingLength();
    if (n > m_nMaxBody)
        return TooLong;
    if (uint64_t(m_buffer.size()) < uint64_t(n) + 7)
        return NeedMore;
    out.type = char(b[0]);
    out.body = m_buffer.mid(5, int(n));
    out.crc = uint16_t((uint16_t(b[5 + n]) << 8) | b[6 + n]);
    out.crcOk = out.crc == CLocalFrame::crc16(out.body);
    m_buffer.remove(0, int(n) + 7);
    return Packet;
}
