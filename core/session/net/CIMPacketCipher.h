#pragma once

#include "runtime/KxCore2Global.h"

#include <QByteArray>

#include <cstdint>
#include <string>

// Body encryption of the message session: gzip of the text plus a NUL byte, then AES-128-CBC
// with a zero IV and zero padding.
class KXCORE2_EXPORT CIMPacketCipher
{
public:
    enum Failure { None, Compress, Encrypt, Decrypt, Decompress };

    static bool encrypt(const std::string &key, const char *text, uint32_t n, QByteArray &out,
                        Failure *failure = nullptr);
    // The decompressed bytes, a final NUL included when the peer appended one.
    static bool decrypt(const std::string &key, const char *body, uint32_t n, std::string &out,
                        Failure *failure = nullptr);
};
