#pragma once

#include "runtime/KxCore2Global.h"
#include "session/net/CIMPacketHeader.h"

#include <QByteArray>

class QIODevice;

// Packet types of the message session.
enum IM_PACKET_TYPE : char {
    IM_PACKET_PLAIN = ' ',
    IM_PACKET_ENCRYPTED = '*',
    IM_PACKET_HEARTBEAT = 'd',
    IM_PACKET_HEARTBEAT_REPLY = 'e',
    IM_PACKET_HELLO = 'f',
    IM_PACKET_ENCRYPT_SWITCH = 'g',
};

// One packet as cut from the byte stream, before its CRC is judged.
struct KXCORE2_EXPORT CIMRawPacket
{
    char type = 0;
    QByteArray body;
    unsigned char crc[2] = {0, 0};

    // Wire CRC bytes as a little-endian number (how the peers print it).
    uint16_t receivedCrc() const { return static_cast<uint16_t>(crc[0] | (crc[1] << 8)); }
};

// Frame layout: type, 4-byte big-endian length n, n body bytes, 2 CRC bytes (high first).
class KXCORE2_EXPORT CIMPacketFrame
{
public:
    // A peer may announce any 32-bit length; anything above this can never be a real packet
    // and must not make us buffer gigabytes.
    static constexpr uint32_t MAX_BODY_LENGTH = 51200000;

    // Whole packet; an empty body carries FF FF.
    static QByteArray encode(char type, const char *data, uint32_t n);
    static QByteArray encode(char type, const QByteArray &body)
    {
        return encode(type, body.constData(), static_cast<uint32_t>(body.size()));
    }
    // The two CRC bytes in wire order.
    static void crcBytes(const char *data, uint32_t n, unsigned char out[2]);
    // A received CRC of 00 00 is accepted without comparison; otherwise the bytes must match.
    static bool crcAccepted(const CIMRawPacket &packet, uint16_t *calculated = nullptr);
};

// Cuts a byte stream into packets. State persists between calls, so a packet may arrive in
// any number of pieces and several packets in one piece.
class KXCORE2_EXPORT CIMPacketFrameReader
{
public:
    enum Result { NeedMore, Packet, Oversized };

    CIMPacketFrameReader();

    // Takes the next packet out of the device's buffered bytes.
    Result next(QIODevice &device, CIMRawPacket &out);
    // Forgets a pending header (new connection, or after an oversized one).
    void reset();

    bool isHeaderPending() const { return m_bHeaderPending; }
    const CIMPacketHeader &getHeader() const { return m_header; }
    void setMaxBodyLength(uint32_t n) { m_nMaxBodyLength = n; }
    uint32_t getMaxBodyLength() const { return m_nMaxBodyLength; }
    // The file server's rule: a header announcing no body is a whole packet of 5 bytes, no CRC
    // bytes follow it. Such a packet comes out with an empty body and the CRC 00 00.
    void setZeroLengthIsWhole(bool on) { m_bZeroLengthIsWhole = on; }
    bool getZeroLengthIsWhole() const { return m_bZeroLengthIsWhole; }

private:
    CIMPacketHeader m_header;
    bool m_bHeaderPending;
    uint32_t m_nMaxBodyLength;
    bool m_bZeroLengthIsWhole = false;
};
