#include "runtime/SsoToken.h"

#include "runtime/CBase64.h"
#include "runtime/RuntimeLog.h"

// Single DES lives only in OpenSSL 3's legacy provider for EVP; the low-level block
// functions need no provider, and the portal fixes the algorithm.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/des.h>

#include <cstring>

std::string encryptSsoToken(const std::string &data, const std::string &key)
{
    if (key.size() < 8) {
        qCWarning(lcKxRuntime, "encryptSsoToken: the token key must hold 8 bytes");
        return std::string();
    }
    DES_cblock keyBlock;
    std::memcpy(keyBlock, key.data(), 8);
    DES_key_schedule schedule;
    DES_set_key_unchecked(&keyBlock, &schedule);

    // PKCS#5: 1 to 8 bytes of the pad count; a whole block when the text fills its blocks.
    const size_t pad = 8 - data.size() % 8;
    std::string plain = data;
    plain.append(pad, char(pad));

    std::string cipher(plain.size(), '\0');
    for (size_t off = 0; off < plain.size(); off += 8) {
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock *>(plain.data() + off),
            reinterpret_cast<DES_cblock *>(&cipher[off]), &schedule, DES_ENCRYPT);
    }
    OPENSSL_cleanse(&plain[0], plain.size()); // the text carries the user's password
    OPENSSL_cleanse(&schedule, sizeof schedule);
    OPENSSL_cleanse(keyBlock, sizeof keyBlock);
    return CBase64::encode(cipher, kSsoTokenLineLength);
}
