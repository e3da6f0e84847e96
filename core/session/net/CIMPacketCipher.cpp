#include "session/net/CIMPacketCipher.h"

#include "runtime/CCryptAes.h"
#include "runtime/CGZip.h"

#include <boost/shared_array.hpp>

#include <cstring>

namespace {

bool fail(CIMPacketCipher::Failure *failure, CIMPacketCipher::Failure what)
{
    if (failure)
        *failure = what;
    return false;
}

} // namespace

bool CIMPacketCipher::encrypt(const std::string &key, const char *text, uint32_t n,
                              QByteArray &out, Failure *failure)
{
    if (n >= CGZip::kMaxOutput)
        return fail(failure, Compress);
    uint32_t length = n + 1;
    boost::shared_array<char> buffer(new char[length]);
    if (n > 0)
        std::memcpy(buffer.get(), text, n);
    buffer[n] = '\0';
    if (CGZip::gzcompress(buffer, length) != 0)
        return fail(failure, Compress);
    if (CCryptAes::aes_encrypt(key, buffer, &length) != 0)
        return fail(failure, Encrypt);
    out = QByteArray(buffer.get(), static_cast<int>(length));
    if (failure)
        *failure = None;
    return true;
}

bool CIMPacketCipher::decrypt(const std::string &key, const char *body, uint32_t n,
                              std::string &out, Failure *failure)
{
    // The cipher refuses long bodies itself; checking first spares the copy.
    if (n > CCryptAes::kMaxLength)
        return fail(failure, Decrypt);
    uint32_t length = n;
    boost::shared_array<char> buffer(new char[n > 0 ? n : 1]);
    if (n > 0)
        std::memcpy(buffer.get(), body, n);
    if (CCryptAes::aes_decrypt(key, buffer, &length) != 0)
        return fail(failure, Decrypt);
    if (CGZip::gzdecompress(buffer, length) != 0)
        return fail(failure, Decompress);
    out.assign(buffer.get(), length);
    if (failure)
        *failure = None;
    return true;
}
