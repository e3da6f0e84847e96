#pragma once

#include "runtime/KxCore2Global.h"

#include <cstddef>
#include <cstdint>

// CRC-16/MODBUS of the packet body, returned byte-swapped: stored in memory order (low byte
// first) it puts the high byte of the CRC first on the wire, as the peers expect.
KXCORE2_EXPORT uint16_t calcCRC16(const char *data, size_t n);
