#pragma once

#include "runtime/KxCore2Global.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Cipher for saved login passwords: a key-dependent XOR chain with a random first byte, an
// optional zlib step and a CRC-16 check (the SimpleCrypt format, version 3), Base64 with
// adjacent characters swapped. The format must stay as it is so saved logins stay readable.
class KXCORE2_EXPORT CStringCipher
{
public:
    enum CompressionMode { CompressionAuto = 0, CompressionAlways = 1, CompressionNever = 2 };
    enum IntegrityProtectionMode { ProtectionNone = 0, ProtectionChecksum = 1, ProtectionHash = 2 };
    enum Error {
        ErrorNoError = 0,
        ErrorNoKeySet = 1,
        ErrorUnknownVersion = 2,
        ErrorIntegrityFailed = 3
    };

    // Installation default of the key; the installation settings may replace it, and must then
    // keep the key under which the saved logins were written.
    static constexpr quint64 defaultKey() { return Q_UINT64_C(0x3A7C19E4B25D8F06); }
    // Most bytes a compressed text may expand to; its size header is not trusted beyond this.
    static constexpr quint32 kMaxDecompressedSize = 16 * 1024 * 1024;

    // No key: every call fails with ErrorNoKeySet until setKey.
    CStringCipher();
    // Also reseeds the calling thread's generator of the random first byte.
    explicit CStringCipher(quint64 key);
    CStringCipher(const CStringCipher &other) = default;
    CStringCipher &operator=(const CStringCipher &other) = default;
    ~CStringCipher() = default;

    void setKey(quint64 key);
    quint64 getKey() const { return m_key; }
    bool hasKey() const { return !m_keyParts.isEmpty(); }

    CompressionMode getCompressionMode() const { return m_compressionMode; }
    void setCompressionMode(CompressionMode mode) { m_compressionMode = mode; }
    IntegrityProtectionMode getIntegrityProtectionMode() const { return m_protectionMode; }
    void setIntegrityProtectionMode(IntegrityProtectionMode mode) { m_protectionMode = mode; }
    Error getLastError() const { return m_lastError; }

    QString encryptToString(const QString &plainText);
    // Empty on failure; getLastError tells why (every failure sets it). A text must carry a
    // checksum or hash unless this cipher's own protection mode is ProtectionNone.
    QString decryptToString(const QString &cipherText);
    QByteArray encryptBytes(const QByteArray &plain);
    QByteArray decryptBytes(const QByteArray &cipher);

    // Swaps characters 0 and 1, 2 and 3, ...; its own inverse.
    static QString swapPairs(const QString &text);

private:
    quint64 m_key = 0;
    QVector<char> m_keyParts;
    CompressionMode m_compressionMode = CompressionAuto;
    IntegrityProtectionMode m_protectionMode = ProtectionChecksum;
    Error m_lastError = ErrorNoError;
};
