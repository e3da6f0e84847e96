#include "runtime/CCryptAes.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace {

struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// Fetched once: the implicit lookup behind EVP_aes_128_cbc() costs a provider search per call.
const EVP_CIPHER *aes128Cbc()
{
    static EVP_CIPHER *const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return cipher;
}

// Runs AES-128-CBC with a zero IV and no padding over `length` bytes of `buf`, in place.
bool runCbc(const std::string &key, unsigned char *buf, int length, bool encrypt)
{
    if (key.size() < CCryptAes::kKeyLength) // a shorter key would read past the key text
        return false;
    const EVP_CIPHER *cipher = aes128Cbc();
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!cipher || !ctx)
        return false;
    static const unsigned char zeroIv[16] = {};
    const auto *k = reinterpret_cast<const unsigned char *>(key.data());
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, zeroIv, encrypt ? 1 : 0) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    int produced = 0;
    if (length > 0 && EVP_CipherUpdate(ctx.get(), buf, &produced, buf, length) != 1)
        return false;
    int tail = 0;
    // With padding off this fails when the length is not a whole number of blocks.
    if (EVP_CipherFinal_ex(ctx.get(), buf + produced, &tail) != 1)
        return false;
    return produced + tail == length;
}

} // namespace

uint32_t CCryptAes::paddedLength(uint32_t length)
{
    return length <= 16 ? 16 : (length / 16 + 1) * 16;
}

int CCryptAes::aes_encrypt(
    const std::string &key, boost::shared_array<char> &data, uint32_t *length)
{
    if (!data || !length || *length > kMaxLength)
        return -1;
    const uint32_t padded = paddedLength(*length);
    boost::shared_array<char> out(new char[padded]);
    std::memcpy(out.get(), data.get(), *length);
    std::memset(out.get() + *length, 0, padded - *length);
    if (!runCbc(key, reinterpret_cast<unsigned char *>(out.get()), int(padded), true))
        return -1;
    data = out;
    *length = padded;
    return 0;
}

int CCryptAes::aes_decrypt(
    const std::string &key, boost::shared_array<char> &data, uint32_t *length)
{
    if (!data || !length || *length > kMaxLength)
        return -1;
    // max(1) keeps the array non-null for an empty body.
    boost::shared_array<char> out(new char[*length ? *length : 1]);
    std::memcpy(out.get(), data.get(), *length);
    if (!runCbc(key, reinterpret_cast<unsigned char *>(out.get()), int(*length), false))
        return -1;
    data = out;
    return 0;
}
