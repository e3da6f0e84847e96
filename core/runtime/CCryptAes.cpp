#include "runtime/CCryptAes.h"

#include <openssl/evp.h>

#include <cstdint>
#include <cstring>

namespace {

// Fetched once: the implicit lookup behind EVP_aes_128_cbc() costs a provider search per call.
const EVP_CIPHER *aes128Cbc()
{
    static EVP_CIPHER *const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return cipher;
}

const unsigned char kZeroIv[16] = {};

// Runs AES-128-CBC with a zero IV and no padding over `length` bytes of `buf`, in place.
bool runCbc(const std::string &key, unsigned char *buf, int length, bool encrypt)
{
    CCryptAesContext context(encrypt ? CCryptAesContext::Encrypt : CCryptAesContext::Decrypt);
    auto *p = reinterpret_cast<char *>(buf);
    return context.run(key, p, p, static_cast<uint32_t>(length));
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

CCryptAesContext::CCryptAesContext(Direction direction)
    : m_ctx(EVP_CIPHER_CTX_new()), m_direction(direction)
{
}

CCryptAesContext::~CCryptAesContext()
{
    EVP_CIPHER_CTX_free(m_ctx);
}

bool CCryptAesContext::setKey(const std::string &key)
{
    if (key.size() < CCryptAes::kKeyLength) // a shorter key would read past the key text
        return false;
    const int enc = m_direction == Encrypt ? 1 : 0;
    if (!m_key.empty() && key.compare(0, CCryptAes::kKeyLength, m_key) == 0) {
        // Same key: only the IV goes back to zero; the key schedule stays.
        return EVP_CipherInit_ex(m_ctx, nullptr, nullptr, nullptr, kZeroIv, enc) == 1;
    }
    m_key.clear();
    const EVP_CIPHER *cipher = aes128Cbc();
    const auto *k = reinterpret_cast<const unsigned char *>(key.data());
    if (!cipher || EVP_CipherInit_ex(m_ctx, cipher, nullptr, k, kZeroIv, enc) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(m_ctx, 0);
    m_key.assign(key, 0, CCryptAes::kKeyLength);
    return true;
}

bool CCryptAesContext::run(const std::string &key, const char *in, char *out, uint32_t length)
{
    if (!m_ctx || length > INT32_MAX - 16 || length % 16 != 0 || !setKey(key)) {
        m_key.clear();
        return false;
    }
    auto *o = reinterpret_cast<unsigned char *>(out);
    int produced = 0;
    if (length > 0
        && EVP_CipherUpdate(m_ctx, o, &produced, reinterpret_cast<const unsigned char *>(in),
                            static_cast<int>(length))
               != 1) {
        m_key.clear(); // set the context up from scratch next time
        return false;
    }
    int tail = 0;
    if (EVP_CipherFinal_ex(m_ctx, o + produced, &tail) != 1) {
        m_key.clear();
        return false;
    }
    return produced + tail == static_cast<int>(length);
}
