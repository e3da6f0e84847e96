#include "KxTestSupport.h"
#include "runtime/CStringCipher.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>

namespace {

const quint64 kKey = Q_UINT64_C(0x0123456789ABCDEF);

// 1700000001000 ms: the generator's seed is its low 16 bits, 27624, so the first random
// byte is (16807 * 27624 mod 2^31-1) & 0xFF = 0x58.
QDateTime fixedTime()
{
    return QDateTime::fromMSecsSinceEpoch(Q_INT64_C(1700000001000), Qt::UTC);
}

QByteArray binaryOf(const QString &cipherText)
{
    return QByteArray::fromBase64(CStringCipher::swapPairs(cipherText).toLatin1());
}

QString textOf(const QByteArray &binary)
{
    return CStringCipher::swapPairs(QString::fromLatin1(binary.toBase64()));
}

// A hand-made binary cipher: version 3, the flags, then random byte + body scrambled with the
// key, as a hostile or damaged saved text would be.
QByteArray crafted(char flags, const QByteArray &body)
{
    QByteArray block = char(0x5A) + body;
    char last = 0;
    for (int i = 0; i < block.size(); ++i) {
        block[i] = char(block.at(i) ^ char((kKey >> (8 * (i % 8))) & 0xFF) ^ last);
        last = block.at(i);
    }
    return QByteArray(1, 3) + flags + block;
}

QByteArray crc16Of(const QByteArray &payload)
{
    const quint16 crc = qChecksum(payload.constData(), uint(payload.size()));
    return QByteArray(1, char(crc >> 8)) + char(crc & 0xFF);
}

// The qCompress layout: 4-byte big-endian size, then the zlib stream.
QByteArray withSizeHeader(quint32 size, const QByteArray &stream)
{
    QByteArray out(4, '\0');
    out[0] = char(size >> 24);
    out[1] = char(size >> 16);
    out[2] = char(size >> 8);
    out[3] = char(size);
    return out + stream;
}

} // namespace

// Expected texts worked out independently from the format (Python: CRC-16/X-25 of the
// payload big-endian after the random byte, zlib level 9 with a 4-byte big-endian length
// when shorter, XOR chain with the key bytes lowest first, Base64, pairs swapped).
TEST(CStringCipher, FixedCipherTexts)
{
    const struct
    {
        const char *name;
        QString plain;
        const char *cipher;
    } cases[] = {
        { "short text, not compressed", "secret", "wA3KNZmwAJTJ6N=w" },
        { "empty text", "", "wA3Kte=E" },
        { "repetitive text is compressed", QString("Zugangswort ").repeated(8),
            "wA3Ok5Ofeqvyu1lOOJIDSQHksxAR94YUZmtlEogBTI=0" },
        { "non-Latin text goes as UTF-8", QString::fromUtf8("Kennwort-ä€😀"),
            "wA3KH74qpucHiqVquSK52qprpqjels=U" },
    };
    kxtest::FakeClock clock(fixedTime());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CStringCipher encoder(kKey);
        EXPECT_EQ(encoder.encryptToString(c.plain), QString::fromLatin1(c.cipher));
        CStringCipher decoder(kKey);
        EXPECT_EQ(decoder.decryptToString(QString::fromLatin1(c.cipher)), c.plain);
        EXPECT_EQ(decoder.getLastError(), CStringCipher::ErrorNoError);
    }
}

TEST(CStringCipher, FormatOfShortAndEmptyTexts)
{
    CStringCipher cipher(kKey);
    const QByteArray shortCipher = binaryOf(cipher.encryptToString("pw123"));
    ASSERT_EQ(shortCipher.size(), 2 + 1 + 2 + 5);
    EXPECT_EQ(shortCipher.at(0), 3);
    EXPECT_EQ(shortCipher.at(1), 0x02); // checksum only: compression would be longer

    const QString empty = cipher.encryptToString(QString());
    EXPECT_EQ(empty.size(), 8);
    EXPECT_EQ(binaryOf(empty).size(), 5);
    EXPECT_EQ(cipher.decryptToString(empty), QString());
    EXPECT_EQ(cipher.getLastError(), CStringCipher::ErrorNoError);
}

TEST(CStringCipher, RoundTripVariesWithTheRandomByte)
{
    CStringCipher cipher(kKey);
    const QString plain = QString::fromUtf8("P@ssw0rd-密码");
    QString first = cipher.encryptToString(plain);
    QString second = cipher.encryptToString(plain);
    for (int i = 0; i < 8 && first == second; ++i) // equal only when the random bytes match
        second = cipher.encryptToString(plain);
    EXPECT_NE(first, second);
    EXPECT_EQ(cipher.decryptToString(first), plain);
    EXPECT_EQ(cipher.decryptToString(second), plain);

    // Hash protection and forced compression read back too.
    cipher.setIntegrityProtectionMode(CStringCipher::ProtectionHash);
    cipher.setCompressionMode(CStringCipher::CompressionAlways);
    const QByteArray bin = cipher.encryptBytes(plain.toUtf8());
    EXPECT_EQ(bin.at(1), 0x05);
    EXPECT_EQ(QString::fromUtf8(cipher.decryptBytes(bin)), plain);
}

TEST(CStringCipher, FailuresGiveEmptyTextAndTheirError)
{
    CStringCipher cipher(kKey);
    const QByteArray good = cipher.encryptBytes("a saved password");

    QByteArray wrongVersion = good;
    wrongVersion[0] = 2;
    EXPECT_TRUE(cipher.decryptBytes(wrongVersion).isEmpty());
    EXPECT_EQ(cipher.getLastError(), CStringCipher::ErrorUnknownVersion);

    QByteArray flipped = good;
    flipped[good.size() - 3] = char(flipped.at(good.size() - 3) ^ 0x10);
    EXPECT_TRUE(cipher.decryptBytes(flipped).isEmpty());
    EXPECT_EQ(cipher.getLastError(), CStringCipher::ErrorIntegrityFailed);

    // Too short for the checksum.
    EXPECT_TRUE(cipher.decryptBytes(good.left(3)).isEmpty());
    EXPECT_EQ(cipher.getLastError(), CStringCipher::ErrorIntegrityFailed);

    // Fewer than 3 bytes: not a cipher text, and the error says so rather than keeping the last.
    EXPECT_EQ(cipher.decryptToString(
                  CStringCipher::swapPairs(QString::fromLatin1(QByteArray("ab").toBase64()))),
        QString());
    EXPECT_EQ(cipher.getLastError(), CStringCipher::ErrorUnknownVersion);
    cipher.decryptBytes(good);
    ASSERT_EQ(cipher.getLastError(), CStringCipher::ErrorNoError);
    EXPECT_EQ(cipher.decryptToString(QString()), QString());
    EXPECT_EQ(cipher.getLastError(), CStringCipher::ErrorUnknownVersion);

    // Another key cannot read it.
    CStringCipher other(kKey ^ 1);
    EXPECT_TRUE(other.decryptBytes(good).isEmpty());
    EXPECT_EQ(other.getLastError(), CStringCipher::ErrorIntegrityFailed);

    CStringCipher keyless;
    EXPECT_TRUE(keyless.encryptToString("x").isEmpty());
    EXPECT_EQ(keyless.getLastError(), CStringCipher::ErrorNoKeySet);
    keyless.setKey(kKey);
    EXPECT_EQ(QString::fromUtf8(keyless.decryptBytes(good)), QString("a saved password"));
}

// Saved texts are outside input: neither their flags nor their size header decide how much
// checking or memory they get.
TEST(CStringCipher, HostileTextsAreRefusedWithAnError)
{
    const QByteArray zlibOfThousandA = qCompress(QByteArray(1000, 'a'), 9).mid(4);
    const QByteArray hugeHeader = withSizeHeader(0x70000000u, QByteArray(1, 'x'));
    const QByteArray lyingHeader = withSizeHeader(1, zlibOfThousandA);
    const struct
    {
        const char *name;
        QByteArray binary;
    } cases[] = {
        // 12 characters of text: no integrity flag, compressed, asking for 1.8 GB.
        { "no checksum, huge size header", crafted(0x01, hugeHeader) },
        { "checksum, huge size header", crafted(0x03, crc16Of(hugeHeader) + hugeHeader) },
        { "checksum, size header smaller than the stream",
            crafted(0x03, crc16Of(lyingHeader) + lyingHeader) },
        { "checksum, stream cut short",
            crafted(0x03, crc16Of(withSizeHeader(1000, zlibOfThousandA.left(5)))
                    + withSizeHeader(1000, zlibOfThousandA.left(5))) },
        { "no integrity flag, plain text", crafted(0x00, "pw") },
    };
    ASSERT_EQ(textOf(cases[0].binary).size(), 12);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CStringCipher cipher(kKey);
        EXPECT_EQ(cipher.decryptToString(textOf(c.binary)), QString());
        EXPECT_EQ(cipher.getLastError(), CStringCipher::ErrorIntegrityFailed);
    }

    // The genuine forms still read: a cipher set to no protection reads what it writes, a
    // true size header is taken, and an empty text compressed is 4 zero bytes.
    CStringCipher plain(kKey);
    plain.setIntegrityProtectionMode(CStringCipher::ProtectionNone);
    EXPECT_EQ(plain.decryptBytes(crafted(0x00, "pw")), QByteArray("pw"));
    EXPECT_EQ(plain.decryptBytes(plain.encryptBytes("written without check")),
        QByteArray("written without check"));
    const QByteArray trueHeader = withSizeHeader(1000, zlibOfThousandA);
    CStringCipher checked(kKey);
    EXPECT_EQ(checked.decryptBytes(crafted(0x03, crc16Of(trueHeader) + trueHeader)),
        QByteArray(1000, 'a'));
    EXPECT_EQ(checked.getLastError(), CStringCipher::ErrorNoError);
    checked.setCompressionMode(CStringCipher::CompressionAlways);
    EXPECT_EQ(checked.decryptToString(checked.encryptToString(QString())), QString());
    EXPECT_EQ(checked.getLastError(), CStringCipher::ErrorNoError);
}

TEST(CStringCipher, NoiseCharactersAreSkipped)
{
    CStringCipher cipher(kKey);
    const QString text = cipher.encryptToString("secret");
    // Characters outside the Base64 alphabet (such as a stray line break) are ignored.
    QString noisy = CStringCipher::swapPairs(text);
    noisy.insert(4, "\r\n");
    EXPECT_EQ(cipher.decryptToString(CStringCipher::swapPairs(noisy)), QString("secret"));
}

TEST(CStringCipher, PairSwap)
{
    const struct
    {
        const char *in, *out;
    } cases[] = {
        { "", "" },
        { "a", "a" },
        { "ab", "ba" },
        { "abc", "bac" },
        { "abcdefgh", "badcfehg" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CStringCipher::swapPairs(c.in), QString(c.out));
        EXPECT_EQ(CStringCipher::swapPairs(CStringCipher::swapPairs(c.in)), QString(c.in));
    }
}

TEST(CStringCipher, DefaultKeyIsAUsableConstant)
{
    static_assert(CStringCipher::defaultKey() != 0, "the installation default must be set");
    CStringCipher cipher(CStringCipher::defaultKey());
    EXPECT_EQ(cipher.getKey(), CStringCipher::defaultKey());
    EXPECT_EQ(cipher.decryptToString(cipher.encryptToString("x")), QString("x"));
}
