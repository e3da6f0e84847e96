/*
 * Encrypts bytes with a 64-bit key by chained XOR and turns the result into text. Encryption
 * optionally compresses the payload, puts a checksum or hash and then a random byte in front, runs
 * the XOR over that block and prefixes a clear version and flags byte. Decryption undoes these
 * steps in reverse, guided by the flags. Both byte methods need a key and record their outcome in
 * m_lastError; the string methods wrap them in Base64 with neighbouring characters swapped.
 */
#include "runtime/CStringCipher.h"

#include "runtime/CKxClock.h"
#include "runtime/RuntimeLog.h"

#include <QCryptographicHash>

#include <zlib.h>

#include <random>

namespace {

// Bits of the second output byte. Compression can be combined with either check, while encryption
// sets at most one of the two checks.
enum CryptoFlag : char { FlagCompression = 0x01, FlagChecksum = 0x02, FlagHash = 0x04 };
constexpr char kVersion = 3;

// One generator per thread, as the cipher's objects live on their caller's thread.
std::minstd_rand0 &randomSource()
{
    thread_local std::minstd_rand0 generator;
    return generator;
}

QByteArray checksumBytes(const QByteArray &payload)
{
    // The CRC is stored high byte first: 0x1234 becomes 0x12, 0x34. Changing the order would make
    // existing checksummed texts fail.
    const quint16 crc = qChecksum(payload.constData(), uint(payload.size()));
    QByteArray out(2, '\0');
    out[0] = char(crc >> 8);
    out[1] = char(crc & 0xFF);
    return out;
}

// Reverses qCompress (a 4-byte big-endian size, then a zlib stream) without trusting the size:
// it must lie within what the stream can expand to and the cap, and be exactly what comes out.
bool uncompressBounded(const QByteArray &packed, QByteArray &out)
{
    if (packed.size() < 4)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(packed.constData());
    const quint32 declared = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16)
        | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
    // Kept in 64 bits so that the product with 1032 below cannot wrap; a 10-byte stream may
    // declare at most 10320 bytes.
    const qint64 stream = packed.size() - 4;
    if (declared == 0) {
        out.clear();
        return stream == 0; // qCompress writes nothing after the size of an empty input
    }
    // Deflate expands a byte of stream to at most 1032 bytes.
    if (declared > CStringCipher::kMaxDecompressedSize || qint64(declared) > stream * 1032) {
        qWarning("Compressed size %u out of bounds.", declared);
        return false;
    }
    out.resize(int(declared));
    // Goes in as the room in the buffer and comes back as the bytes written. Longer output makes
    // zlib fail, and shorter output is caught by the comparison.
    uLongf length = declared;
    const int rc = ::uncompress(reinterpret_cast<Bytef *>(out.data()), &length, bytes + 4,
        uLong(stream));
    if (rc != Z_OK || length != declared) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace

CStringCipher::CStringCipher() = default;

CStringCipher::CStringCipher(quint64 key)
{
    randomSource().seed(quint32(CKxClock::currentMSecsSinceEpoch() & 0xFFFF));
    setKey(key);
}

// Splits the key into eight bytes, lowest first: 0x0102030405060708 gives 0x08 at index 0 and 0x01
// at index 7. An empty m_keyParts is how the other methods recognise that no key was set.
void CStringCipher::setKey(quint64 key)
{
    m_key = key;
    m_keyParts.resize(8);
    for (int i = 0; i < 8; ++i)
        m_keyParts[i] = char((key >> (8 * i)) & 0xFF);
}

QByteArray CStringCipher::encryptBytes(const QByteArray &plain)
{
    if (m_keyParts.isEmpty()) {
        qCWarning(lcKxRuntime) << "No key set.";
        m_lastError = ErrorNoKeySet;
        return QByteArray();
    }

    QByteArray payload = plain;
    char flags = 0;
    if (m_compressionMode == CompressionAlways) {
        payload = qCompress(payload, 9);
        flags |= FlagCompression;
    } else if (m_compressionMode == CompressionAuto) {
        // The compressed form is kept only when strictly smaller, counting qCompress's 4-byte size
        // prefix. The flag is set only in that case, so decryption knows which form it holds.
        const QByteArray compressed = qCompress(payload, 9);
        if (compressed.size() < payload.size()) {
            payload = compressed;
            flags |= FlagCompression;
        }
    }

    // Computed over the payload as it will be stored, after compression, so decryption can verify
    // it before decompressing.
    QByteArray integrity;
    if (m_protectionMode == ProtectionChecksum) {
        flags |= FlagChecksum;
        integrity = checksumBytes(payload);
    } else if (m_protectionMode == ProtectionHash) {
        flags |= FlagHash;
        integrity = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
    }

    QByteArray block;
    block.reserve(1 + integrity.size() + payload.size());
    // As the first byte of the chain it affects every byte after it, so equal plain texts can
    // encrypt differently.
    block.append(char(randomSource()() & 0xFF));
    block.append(integrity);
    block.append(payload);

    char last = 0;
    for (int i = 0; i < block.size(); ++i) {
        // Each byte is mixed with a key byte and the previous encrypted byte. With key bytes 0x08,
        // 0x07, the block 0x41, 0x42 becomes 0x49, then 0x42 ^ 0x07 ^ 0x49 = 0x0C.
        block[i] = char(block.at(i) ^ m_keyParts.at(i % 8) ^ last);
        last = block.at(i);
    }

    QByteArray result;
    result.reserve(2 + block.size());
    result.append(kVersion);
    result.append(flags);
    result.append(block);
    m_lastError = ErrorNoError;
    return result;
}

QByteArray CStringCipher::decryptBytes(const QByteArray &cipher)
{
    if (m_keyParts.isEmpty()) {
        qCWarning(lcKxRuntime) << "No key set.";
        m_lastError = ErrorNoKeySet;
        return QByteArray();
    }
    if (cipher.size() < 3) {
        m_lastError = ErrorUnknownVersion; // not even a version, flags and random byte
        return QByteArray();
    }
    if (cipher.at(0) != kVersion) {
        m_lastError = ErrorUnknownVersion;
        qCWarning(lcKxRuntime) << "Invalid version or not a cyphertext.";
        return QByteArray();
    }

    const char flags = cipher.at(1);
    QByteArray block = cipher.mid(2);
    char last = 0;
    for (int i = 0; i < block.size(); ++i) {
        // Saved before the overwrite, because the next byte needs this encrypted value: 0x0C ^
        // 0x49 ^ 0x07 gives back 0x42.
        const char current = block.at(i);
        block[i] = char(current ^ last ^ m_keyParts.at(i % 8));
        last = current;
    }
    QByteArray payload = block.mid(1); // drop the random byte

    // The text's flags choose the check, not m_protectionMode, so a text with a checksum is
    // readable by an object set to hash. If both bits are set, the checksum branch is taken.
    if (flags & FlagChecksum) {
        if (payload.size() < 2) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        const QByteArray stored = payload.left(2);
        payload = payload.mid(2);
        if (checksumBytes(payload) != stored) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    } else if (flags & FlagHash) {
        // A SHA-1 digest is 20 bytes long, so anything shorter cannot hold one.
        if (payload.size() < 20) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        const QByteArray stored = payload.left(20);
        payload = payload.mid(20);
        if (QCryptographicHash::hash(payload, QCryptographicHash::Sha1) != stored) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    } else if (m_protectionMode != ProtectionNone) {
        // The flags come with the text: a text may not switch its own check off.
        m_lastError = ErrorIntegrityFailed;
        return QByteArray();
    }

    if (flags & FlagCompression) {
        QByteArray plain;
        if (!uncompressBounded(payload, plain)) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        payload = plain;
    }
    m_lastError = ErrorNoError;
    return payload;
}

// Swaps characters two by two and leaves an odd last one in place: "abcde" becomes "badce".
// Applying it twice restores the text, so both directions use it.
QString CStringCipher::swapPairs(const QString &text)
{
    QString out = text;
    for (int i = 0; i + 1 < out.size(); i += 2) {
        const QChar first = out.at(i);
        out[i] = out.at(i + 1);
        out[i + 1] = first;
    }
    return out;
}

QString CStringCipher::encryptToString(const QString &plainText)
{
    const QByteArray cipher = encryptBytes(plainText.toUtf8());
    return swapPairs(QString::fromLatin1(cipher.toBase64()));
}

QString CStringCipher::decryptToString(const QString &cipherText)
{
    // Qt's decoder skips characters outside the Base64 alphabet.
    const QByteArray cipher = QByteArray::fromBase64(swapPairs(cipherText).toLatin1());
    // A failed decryption gives an empty string, as does an encrypted empty text; m_lastError
    // tells them apart.
    return QString::fromUtf8(decryptBytes(cipher));
}
