/*
 * Computes the packet checksum from tables built during static initialisation. kTable must stay
 * defined before kSlices, which is derived from it, and other files' static initialisers must not
 * rely on either. calcCRC16 folds eight bytes a round and finishes the rest singly: 20 bytes take
 * two rounds and four single steps.
 */
#include "session/net/CIMCrc16.h"

#include <array>

namespace {

std::array<uint16_t, 256> makeTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        table[i] = crc;
    }
    return table;
}

const std::array<uint16_t, 256> kTable = makeTable();

// Eight tables: kSlices[k][b] is the CRC of byte b followed by k zero bytes, so eight bytes are
// folded in at once (the file sessions carry 64 KiB blocks).
std::array<std::array<uint16_t, 256>, 8> makeSlices()
{
    std::array<std::array<uint16_t, 256>, 8> slices{};
    slices[0] = kTable;
    for (int k = 1; k < 8; ++k)
        for (unsigned b = 0; b < 256; ++b) {
            const uint16_t prev = slices[k - 1][b];
            // Feeds one more zero byte through the byte-wise step.
            slices[k][b] = static_cast<uint16_t>((prev >> 8) ^ kTable[prev & 0xFF]);
        }
    return slices;
}

const std::array<std::array<uint16_t, 256>, 8> kSlices = makeSlices();

} // namespace

uint16_t calcCRC16(const char *data, size_t n)
{
    uint16_t crc = 0xFFFF;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // The running CRC mixes into the first two bytes only. The first has seven bytes after it
        // in the block, hence slice 7, and the last has none, hence slice 0.
        const unsigned x = crc ^ (p[i] | (unsigned(p[i + 1]) << 8));
        crc = static_cast<uint16_t>(kSlices[7][x & 0xFF] ^ kSlices[6][x >> 8] ^ kSlices[5][p[i + 2]]
            ^ kSlices[4][p[i + 3]] ^ kSlices[3][p[i + 4]] ^ kSlices[2][p[i + 5]]
            ^ kSlices[1][p[i + 6]] ^ kSlices[0][p[i + 7]]);
    }
    for (; i < n; ++i)
        crc = static_cast<uint16_t>((crc >> 8) ^ kTable[(crc ^ p[i]) & 0xFF]);
    // A CRC of 0x4B37 is returned as 0x374B; empty input gives 0xFFFF.
    return static_cast<uint16_t>((crc << 8) | (crc >> 8));
}
