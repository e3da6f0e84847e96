#pragma once

#include "runtime/KxCore2Global.h"

#include <cstddef>
#include <cstdint>

// Byte-order helpers shared by the message session and the file sessions.
KXCORE2_EXPORT void writeUInt32BE(unsigned char *buffer, uint32_t value);
KXCORE2_EXPORT void writeUInt16BE(unsigned char *buffer, uint16_t value);
KXCORE2_EXPORT uint16_t readUInt16BE(const unsigned char *bytes);
KXCORE2_EXPORT uint32_t readUInt32BE(const unsigned char *bytes);

// Sequential reader over a byte buffer of known size. A read that would pass the end copies
// nothing and leaves the position, so a short buffer can never be over-read.
class KXCORE2_EXPORT CIMPacketBufferReader
{
public:
    CIMPacketBufferReader();
    CIMPacketBufferReader(const char *data, size_t size);
    CIMPacketBufferReader(const CIMPacketBufferReader &other) = default;
    CIMPacketBufferReader &operator=(const CIMPacketBufferReader &other) = default;
    ~CIMPacketBufferReader() = default;

    bool packetBufferRead(void *destination, size_t n);
    size_t getPosition() const { return m_position; }
    size_t getSize() const { return m_size; }

private:
    const char *m_data;
    size_t m_size;
    size_t m_position;
};

// The 5-byte packet header: type byte and big-endian body length.
class KXCORE2_EXPORT CIMPacketHeader
{
public:
    enum { HEADER_SIZE = 5, CRC_SIZE = 2 };

    CIMPacketHeader();
    CIMPacketHeader(char type, uint32_t length);
    CIMPacketHeader(const CIMPacketHeader &other);
    CIMPacketHeader &operator=(const CIMPacketHeader &other);
    ~CIMPacketHeader();

    // Writes type and length into the owned buffer and returns it (HEADER_SIZE bytes).
    const unsigned char *encode();
    // Reads type and length when count is exactly HEADER_SIZE; otherwise changes nothing.
    void decode(const char *bytes, size_t count);
    void clear();

    char getType() const { return m_cType; }
    void setType(char type) { m_cType = type; }
    uint32_t getLength() const { return m_nLength; }
    void setLength(uint32_t length) { m_nLength = length; }

private:
    char m_cType;
    uint32_t m_nLength;
    unsigned char m_buffer[HEADER_SIZE];
};
