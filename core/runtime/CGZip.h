#pragma once

#include "runtime/KxCore2Global.h"

#include <boost/shared_array.hpp>

#include <cstdint>

// Whole-packet gzip (RFC 1952) in memory. Both calls work in place: on success the caller's
// handle is replaced by a new buffer sized to the result; on failure both arguments stay.
class KXCORE2_EXPORT CGZip
{
public:
    // Most bytes either call produces.
    static constexpr uint32_t kMaxOutput = 51200000;

    // 0 on success, -1 on a zlib error, or the count of input bytes left over when the
    // output would exceed kMaxOutput. Callers treat any non-zero result as failure.
    static int gzcompress(boost::shared_array<char> &data, uint32_t &length);
    // 0 on success, -1 when the input is not a complete gzip stream. Bytes after the end of
    // the stream (the cipher's zero padding) are ignored. Output beyond kMaxOutput is cut
    // off: the result is then exactly kMaxOutput bytes.
    static int gzdecompress(boost::shared_array<char> &data, uint32_t &length);
};
