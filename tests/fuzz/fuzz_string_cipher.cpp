// The stored-password decoder, on saved texts as a damaged or hostile file holds them.
// Properties: every failure says why; what decrypts encrypts and decrypts again to itself; any
// bytes encrypt and decrypt to themselves.
#include "FuzzSupport.h"

#include "runtime/CStringCipher.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<int>(size));
    CStringCipher cipher(CStringCipher::defaultKey());

    const QByteArray plain = cipher.decryptBytes(input);
    if (cipher.getLastError() == CStringCipher::ErrorNoError) {
        KX_FUZZ_CHECK(plain.size() <= int(CStringCipher::kMaxDecompressedSize),
                      "decrypted above the bound");
        const QByteArray again = cipher.decryptBytes(cipher.encryptBytes(plain));
        KX_FUZZ_CHECK(cipher.getLastError() == CStringCipher::ErrorNoError && again == plain,
                      "a decrypted text does not survive its own encryption");
    } else {
        KX_FUZZ_CHECK(plain.isEmpty(), "a failure returned bytes");
    }

    // The text form: characters outside Base64 are skipped, never a crash.
    const QString text = QString::fromLatin1(input);
    const QString decoded = cipher.decryptToString(text);
    KX_FUZZ_CHECK(cipher.getLastError() == CStringCipher::ErrorNoError || decoded.isEmpty(),
                  "a failed text decrypted to something");

    for (const auto mode : {CStringCipher::CompressionAuto, CStringCipher::CompressionAlways,
                            CStringCipher::CompressionNever}) {
        cipher.setCompressionMode(mode);
        const QByteArray back = cipher.decryptBytes(cipher.encryptBytes(input));
        KX_FUZZ_CHECK(cipher.getLastError() == CStringCipher::ErrorNoError && back == input,
                      "bytes do not survive encryption");
    }
    return 0;
}
