#pragma once

#include "runtime/KxCore2Global.h"

#include <boost/shared_array.hpp>

#include <cstdint>
#include <string>

// AES-128-CBC for message-session packet bodies. The peer expects a zero IV and zero padding
// (no PKCS#7), so both ends must agree on the padded length rule below.
class KXCORE2_EXPORT CCryptAes
{
public:
    // Largest body either direction accepts.
    static constexpr uint32_t kMaxLength = 204800;
    // Bytes of the key text that form the AES-128 key.
    static constexpr size_t kKeyLength = 16;

    // Length the encrypted form of `length` plain bytes takes: 16 up to 16 bytes, otherwise
    // (length / 16 + 1) * 16, so 32 becomes 48.
    static uint32_t paddedLength(uint32_t length);

    // On success replace `data` by a new array holding the result, update `*length` and
    // return 0. On failure return -1 and leave both untouched.
    static int aes_encrypt(
        const std::string &key, boost::shared_array<char> &data, uint32_t *length);
    // The zero padding added by the sender stays in the plain text.
    static int aes_decrypt(
        const std::string &key, boost::shared_array<char> &data, uint32_t *length);
};
