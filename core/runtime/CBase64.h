#pragma once

#include "runtime/KxCore2Global.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Standard base64 (RFC 4648 alphabet, "=" padding) with optional CR LF after every complete
// line of `lineLength` output characters (0: one line).
class KXCORE2_EXPORT CBase64
{
public:
    // Characters the encoding of `count` bytes takes, line breaks included, NUL excluded.
    static size_t encodedLength(size_t count, size_t lineLength);

    // Writes the text and a terminating NUL into `out`, which holds `outSize` bytes.
    // Returns the text's length, or -1 (nothing written) when `out` is too small.
    static int64_t encode(
        const unsigned char *in, size_t count, char *out, size_t outSize, size_t lineLength);
    static std::string encode(const std::string &bytes, size_t lineLength = 0);
};
