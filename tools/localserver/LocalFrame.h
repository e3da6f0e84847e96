#pragma once

#include <QByteArray>
#include <QList>

class QIODevice;

#include <cstdint>

// The server's own reading of the IM packet frame, written apart from the client's classes so
// that a mistake on one side is not mirrored on the other.
//   byte 0      type
//   bytes 1-4   body length, big-endian
//   body        n bytes
//   2 bytes     CRC-16/MODBUS of the body, high byte first (FF FF, its start value, for an
//               empty body)
class CLocalFrame
{
public:
    static constexpr uint32_t kMaxBody = 51200000;

    // Plain CRC-16/MODBUS value ("123456789" -> 0x4B37; 0xFFFF for no bytes).
    static uint16_t crc16(const QByteArray &body);
    static uint16_t crc16(const char *data, int n);
    static QByteArray encode(char type, const QByteArray &body);
    // A frame with a chosen CRC (for corrupt or zero CRC tests).
    static QByteArray encodeWithCrc(char type, const QByteArray &body, uint16_t crc);
    // Only the 5 header bytes, announcing `length` body bytes.
    static QByteArray header(char type, uint32_t length);
};

struct CLocalPacket
{
    char type = 0;
    QByteArray body;
    uint16_t crc = 0; // as received, high byte first
    bool crcOk = false;

    static int countType(const QList<CLocalPacket> &packets, char type)
    {
        int n = 0;
        for (const CLocalPacket &p : packets)
            n += p.type == type ? 1 : 0;
        return n;
    }
};

// Accumulates received bytes and cuts them into packets; a header announcing more than maxBody
// bytes is TooLong.
class CLocalFrameParser
{
public:
    enum Result { NeedMore, Packet, TooLong };

    explicit CLocalFrameParser(uint32_t maxBody = CLocalFrame::kMaxBody) : m_nMaxBody(maxBody) {}
    void append(const QByteArray &bytes);
    // Appends what the device has buffered, read straight into the parser; the bytes read.
    qint64 readFrom(QIODevice &device);
    // Packets whose bodies point into the parser's buffer instead of being copies: valid only
    // until the parser is next given bytes or cleared.
    void setBodyViews(bool on) { m_bViews = on; }
    Result next(CLocalPacket &out);
    // The length the header at the front announces (0 before 5 bytes have come).
    uint32_t pendingLength() const;
    void clear()
    {
        m_buffer.clear();
        m_nPos = 0;
    }

private:
    void compact();

    QByteArray m_buffer;
    int m_nPos = 0; // where the next packet begins
    uint32_t m_nMaxBody;
    bool m_bViews = false;
};
