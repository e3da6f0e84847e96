/*
 * Turns a text into an encrypted packet body and back. seal runs gzip, zeroPad and AES in that
 * order, and open undoes them with aesDecrypt and gunzip; no step strips the padding, because
 * inflating stops at the end of the gzip stream. The functions share no state. Steps that can fail
 * return false, after which the output argument may hold partial data.
 */
#include "LocalCipher.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <memory>

bool CLocalCipher::gzip(const QByteArray &in, QByteArray &out)
{
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateBound gives room for the whole stream, since deflate is called just once with
    // Z_FINISH; any result but Z_STREAM_END counts as failure.
    out.resize(int(deflateBound(&zs, uLong(in.size())) + 32));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const uLong produced = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return false;
    out.resize(int(produced));
    return true;
}

// Inflates in 16384-byte pieces. Empty, cut-off or corrupt input never reaches Z_STREAM_END and
// gives false, as does passing 51200000 bytes of output with the stream still open.
bool CLocalCipher::gunzip(const QByteArray &in, QByteArray &out)
{
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    out.clear();
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof(chunk);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out.append(chunk, int(sizeof(chunk) - zs.avail_out));
        if (out.size() > 51200000)
            break;
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            break; // input used up before the end of the stream
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

QByteArray CLocalCipher::zeroPad(const QByteArray &in)
{
    const int n = in.size();
    // 0, 5 and 16 bytes become 16, 17 becomes 32, and 32 becomes 48.
    const int padded = n <= 16 ? 16 : (n / 16 + 1) * 16;
    QByteArray out = in;
    out.append(QByteArray(padded - n, '\0'));
    return out;
}

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

bool runAes(bool encrypt, const QByteArray &key, const QByteArray &in, QByteArray &out)
{
    // AES-128 uses the first 16 bytes of the key and ignores the rest.
    if (key.size() < 16 || in.size() % 16 != 0)
        return false;
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const unsigned char iv[16] = {0};
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, iv, encrypt ? 1 : 0) != 1)
        return false;
    // The input is already whole blocks. With OpenSSL's padding off, a wrong key still decrypts
    // without an error here; it is the gunzip in open that notices.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    out.resize(in.size() + 16);
    int len1 = 0;
    int len2 = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &len1, reinterpret_cast<const unsigned char *>(in.constData()),
                         in.size()) != 1
        || EVP_CipherFinal_ex(ctx.get(), o + len1, &len2) != 1)
        return false;
    out.resize(len1 + len2);
    return true;
}

} // namespace

bool CLocalCipher::aesEncrypt(const QByteArray &key, const QByteArray &padded, QByteArray &out)
{
    return runAes(true, key, padded, out);
}

bool CLocalCipher::aesDecrypt(const QByteArray &key, const QByteArray &in, QByteArray &out)
{
    return runAes(false, key, in, out);
}

bool CLocalCipher::seal(const QByteArray &key, const QByteArray &text, QByteArray &body)
{
    QByteArray withNul = text;
    withNul.append('\0');
    QByteArray zipped;
    return gzip(withNul, zipped) && aesEncrypt(key, zeroPad(zipped), body);
}

bool CLocalCipher::open(const QByteArray &key, const QByteArray &body, QByteArray &text)
{
    QByteArray plain;
    if (!aesDecrypt(key, body, plain) || !gunzip(plain, text))
        return false;
    // seal added exactly one NUL, so just one is taken off and a text that itself ends in NUL
    // survives the round trip.
    if (text.endsWith('\0'))
        text.chop(1);
    return true;
}
