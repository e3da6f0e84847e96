#pragma once

// The packet body codec written straight on zlib and OpenSSL, with the streams and contexts kept
// and reset per packet (deflateReset, inflateReset, one EVP_CIPHER_CTX per direction, the cipher
// fetched once) and the buffers reused: the floor the project's codec is measured against.
// gzip(text + NUL), zero-padded to 16 (a whole extra block for a multiple of 16 above 16),
// AES-128-CBC with a zero IV.
#include <openssl/evp.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace kxbench {

class RawCodec
{
public:
    explicit RawCodec(const std::string &key)
        : m_key(key)
        , m_cipher(EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr))
        , m_enc(EVP_CIPHER_CTX_new())
        , m_dec(EVP_CIPHER_CTX_new())
    {
        static const unsigned char iv[16] = {};
        const auto *k = reinterpret_cast<const unsigned char *>(m_key.data());
        EVP_CipherInit_ex(m_enc, m_cipher, nullptr, k, iv, 1);
        EVP_CIPHER_CTX_set_padding(m_enc, 0);
        EVP_CipherInit_ex(m_dec, m_cipher, nullptr, k, iv, 0);
        EVP_CIPHER_CTX_set_padding(m_dec, 0);
        deflateInit2(&m_deflate, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
        inflateInit2(&m_inflate, 31);
    }
    ~RawCodec()
    {
        deflateEnd(&m_deflate);
        inflateEnd(&m_inflate);
        EVP_CIPHER_CTX_free(m_enc);
        EVP_CIPHER_CTX_free(m_dec);
        EVP_CIPHER_free(m_cipher);
    }
    RawCodec(const RawCodec &) = delete;
    RawCodec &operator=(const RawCodec &) = delete;

    // The encrypted body of the text into out; its length, 0 on failure.
    size_t encode(const char *text, size_t n, std::vector<unsigned char> &out)
    {
        deflateReset(&m_deflate);
        const size_t bound = deflateBound(&m_deflate, uLong(n + 1)) + 16;
        if (out.size() < bound)
            out.resize(bound);
        m_deflate.next_out = out.data();
        m_deflate.avail_out = uInt(bound);
        m_deflate.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text));
        m_deflate.avail_in = uInt(n);
        if (deflate(&m_deflate, Z_NO_FLUSH) != Z_OK)
            return 0;
        static const char nul = '\0';
        m_deflate.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(&nul));
        m_deflate.avail_in = 1;
        if (deflate(&m_deflate, Z_FINISH) != Z_STREAM_END)
            return 0;
        const size_t length = m_deflate.total_out;
        const size_t padded = length <= 16 ? 16 : (length / 16 + 1) * 16;
        std::memset(out.data() + length, 0, padded - length);
        return crypt(m_enc, out.data(), out.data(), padded) ? padded : 0;
    }

    // The text of an encrypted body into out; its length (NUL included), 0 on failure.
    size_t decode(const unsigned char *body, size_t n, std::vector<unsigned char> &plain,
        std::vector<char> &out)
    {
        if (plain.size() < n)
            plain.resize(n);
        if (!crypt(m_dec, body, plain.data(), n))
            return 0;
        inflateReset(&m_inflate);
        if (out.size() < 4096)
            out.resize(4096);
        m_inflate.next_in = plain.data();
        m_inflate.avail_in = uInt(n);
        m_inflate.next_out = reinterpret_cast<Bytef *>(out.data());
        m_inflate.avail_out = uInt(out.size());
        for (;;) {
            const int rc = inflate(&m_inflate, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                return m_inflate.total_out;
            if (rc != Z_OK && rc != Z_BUF_ERROR)
                return 0;
            if (m_inflate.avail_out > 0)
                return 0;
            const size_t used = m_inflate.total_out;
            out.resize(out.size() * 2);
            m_inflate.next_out = reinterpret_cast<Bytef *>(out.data() + used);
            m_inflate.avail_out = uInt(out.size() - used);
        }
    }

private:
    bool crypt(EVP_CIPHER_CTX *ctx, const unsigned char *in, unsigned char *out, size_t n)
    {
        static const unsigned char iv[16] = {};
        int produced = 0;
        int tail = 0;
        return EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, iv, -1) == 1
            && EVP_CipherUpdate(ctx, out, &produced, in, int(n)) == 1
            && EVP_CipherFinal_ex(ctx, out + produced, &tail) == 1;
    }

    std::string m_key;
    EVP_CIPHER *m_cipher;
    EVP_CIPHER_CTX *m_enc;
    EVP_CIPHER_CTX *m_dec;
    z_stream m_deflate {};
    z_stream m_inflate {};
};

} // namespace kxbench
