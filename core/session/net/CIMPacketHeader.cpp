/*
 * Turns a packet's type and body length into five wire bytes and back. The helpers work by shifts,
 * so the result does not depend on the host's byte order. encode() fills the header's own buffer
 * through writeUInt32BE, while decode() goes through the bounded reader and commits the fields
 * only after both reads have succeeded.
 */
#include "session/net/CIMPacketHeader.h"

#include <cstring>

// A value of 258 (0x00000102) is stored as 00 00 01 02; the buffer must have room for four bytes.
void writeUInt32BE(unsigned char *buffer, uint32_t value)
{
    buffer[0] = static_cast<unsigned char>(value >> 24);
    buffer[1] = static_cast<unsigned char>(value >> 16);
    buffer[2] = static_cast<unsigned char>(value >> 8);
    buffer[3] = static_cast<unsigned char>(value);
}

void writeUInt16BE(unsigned char *buffer, uint16_t value)
{
    buffer[0] = static_cast<unsigned char>(value >> 8);
    buffer[1] = static_cast<unsigned char>(value);
}

uint16_t readUInt16BE(const unsigned char *bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

uint32_t readUInt32BE(const unsigned char *bytes)
{
    // Each byte is widened to unsigned 32 bits first, since a byte of 0x80 or more shifted by 24
    // as an int would run into the sign bit.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8)
           | uint32_t(bytes[3]);
}

CIMPacketBufferReader::CIMPacketBufferReader() : m_data(nullptr), m_size(0), m_position(0) {}

CIMPacketBufferReader::CIMPacketBufferReader(const char *data, size_t size)
    : m_data(data), m_size(data ? size : 0), m_position(0)
{
}

bool CIMPacketBufferReader::packetBufferRead(void *destination, size_t n)
{
    // The position never passes the size, so this subtraction cannot wrap, whereas adding n to the
    // position could for a huge n. With size 5 and position 1, n = 4 passes and n = 5 fails.
    if (n > m_size - m_position)
        return false;
    // A default reader holds a null pointer, which memcpy must not be given even for zero bytes.
    if (n > 0)
        std::memcpy(destination, m_data + m_position, n);
    m_position += n;
    return true;
}

CIMPacketHeader::CIMPacketHeader() : m_cType(0), m_nLength(0)
{
    std::memset(m_buffer, 0, sizeof(m_buffer));
}

CIMPacketHeader::CIMPacketHeader(char type, uint32_t length) : m_cType(type), m_nLength(length)
{
    std::memset(m_buffer, 0, sizeof(m_buffer));
}

CIMPacketHeader::CIMPacketHeader(const CIMPacketHeader &other)
    : m_cType(other.m_cType), m_nLength(other.m_nLength)
{
    std::memcpy(m_buffer, other.m_buffer, sizeof(m_buffer));
}

CIMPacketHeader &CIMPacketHeader::operator=(const CIMPacketHeader &other)
{
    m_cType = other.m_cType;
    m_nLength = other.m_nLength;
    std::memcpy(m_buffer, other.m_buffer, sizeof(m_buffer));
    return *this;
}

CIMPacketHeader::~CIMPacketHeader() = default;

// The returned pointer is into this object: it lasts as long as the header does, and the next
// encode() overwrites the bytes.
const unsigned char *CIMPacketHeader::encode()
{
    m_buffer[0] = static_cast<unsigned char>(m_cType);
    writeUInt32BE(m_buffer + 1, m_nLength);
    return m_buffer;
}

void CIMPacketHeader::decode(const char *bytes, size_t count)
{
    if (!bytes || count != HEADER_SIZE)
        return;
    CIMPacketBufferReader reader(bytes, count);
    char type = 0;
    unsigned char length[4];
    if (!reader.packetBufferRead(&type, 1) || !reader.packetBufferRead(length, 4))
        return;
    m_cType = type;
    m_nLength = readUInt32BE(length);
}

void CIMPacketHeader::clear()
{
    m_cType = 0;
    m_nLength = 0;
}
