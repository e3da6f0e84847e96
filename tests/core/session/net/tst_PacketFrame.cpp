// Frame codec, CRC and body cipher, cross-checked against the local server's own codec.
#include "LocalCipher.h"
#include "LocalFrame.h"
#include "session/net/CIMCrc16.h"
#include "session/net/CIMPacketCipher.h"
#include "session/net/CIMPacketCodec.h"
#include "session/net/CIMPacketFrame.h"
#include "session/net/CIMPacketHeader.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The list holds int rather than char, because a constant such as 0xFF does not fit a signed char
// and the braces would reject it; the cast then keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

// Sixteen characters long. Key length matters to the cipher: the kept-streams test below expects a
// five-character key to be refused.
const std::string kKey = "VelkaTestKey0001";

} // namespace

TEST(PacketFrame, crcTable)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        QByteArray wire; // the two CRC bytes as sent
    };
    const Case cases[] = {
        {"check value 123456789 gives 4B 37", QByteArray("123456789"), bytes({0x4B, 0x37})},
        {"single '*' (the hello body)", QByteArray("*"), bytes({0x9F, 0x3E})},
        {"empty object", QByteArray("{}"), bytes({0x61, 0xE3})},
        {"one NUL byte", QByteArray(1, '\0'), bytes({0x40, 0xBF})},
    };
    for (const Case &c : cases) {
        unsigned char out[2];
        // out receives the two bytes in sending order, so it can be compared with the wire column
        // with no swap.
        CIMPacketFrame::crcBytes(c.body.constData(), uint32_t(c.body.size()), out);
        EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 2), c.wire) << c.name;
        // calcCRC16 is byte-swapped: memory order is wire order.
        const uint16_t swapped = calcCRC16(c.body.constData(), size_t(c.body.size()));
        // For 123456789 the wire is 4B 37 and calcCRC16 gives 0x374B, whose low byte 0x4B goes out
        // first.
        EXPECT_EQ(swapped & 0xFF, uint8_t(c.wire[0])) << c.name;
        // The local server works with the unswapped number, so the two wire bytes are read
        // big-endian to match it: 4B 37 becomes 0x4B37.
        EXPECT_EQ(CLocalFrame::crc16(c.body), readUInt16BE(reinterpret_cast<unsigned char *>(out)))
            << c.name;
    }
}

// The CRC folds several bytes at once: every length and alignment against the bit loop.
TEST(PacketFrame, crcOfLongBodiesMatchesTheBitLoop)
{
    // The plain definition of the checksum, kept simple enough to serve as the reference: start at
    // 0xFFFF, shift right, and fold in 0xA001 whenever a one bit falls out. With no bytes it stays
    // 0xFFFF, which is why an empty body carries FF FF in the frame tests.
    const auto bitLoop = [](const QByteArray &body) {
        uint16_t crc = 0xFFFF;
        for (const char c : body) {
            // The cast matters for bytes from 0x80 up: a negative char would be sign-extended and
            // would also flip the upper half of crc.
            crc ^= uint8_t(c);
            for (int i = 0; i < 8; ++i)
                crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
        }
        return crc;
    };
    QByteArray data(65536 + 7, Qt::Uninitialized);
    // A fixed seed gives the same data on every run, so a failure can be repeated. The top byte is
    // taken because the low bits of such a generator repeat after short periods.
    uint32_t x = 12345;
    for (char &c : data) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    // The lengths lie on both sides of 8 and 16, where code that takes several bytes per step
    // passes from its main loop to the leftover bytes.
    for (int n : {1, 7, 8, 9, 15, 16, 17, 31, 64, 100, 1000, 65536, 65543}) {
        for (int start : {0, 1, 3}) {
            // mid() stops at the end of the data, so 65543 bytes from start 3 gives only 65540.
            // The calls below therefore use body.size() and not n.
            const QByteArray body = data.mid(start, n);
            const uint16_t expected = bitLoop(body);
            const uint16_t swapped = calcCRC16(body.constData(), size_t(body.size()));
            // Swaps the two bytes back before comparing, for example 0x374B to 0x4B37. The shift
            // is done in int, and the cast drops what moved above bit 15.
            EXPECT_EQ(uint16_t((swapped << 8) | (swapped >> 8)), expected) << n << " at " << start;
            EXPECT_EQ(CLocalFrame::crc16(body), expected) << n << " at " << start;
        }
    }
}

TEST(PacketFrame, encodeTable)
{
    // A frame is one type byte, four length bytes, the body and two CRC bytes. The hello row shows
    // it: 66, then 00 00 00 01, then 2A, then 9F 3E, eight bytes for a body of one. The length
    // counts the body alone.
    struct Case
    {
        const char *name;
        char type;
        QByteArray body;
        QByteArray wire;
    };
    const Case cases[] = {
        {"heartbeat", 'd', QByteArray(), bytes({0x64, 0, 0, 0, 0, 0xFF, 0xFF})},
        {"empty body gives FF FF", ' ', QByteArray(), bytes({0x20, 0, 0, 0, 0, 0xFF, 0xFF})},
        {"hello after connect", 'f', QByteArray("*"), bytes({0x66, 0, 0, 0, 1, 0x2A, 0x9F, 0x3E})},
        {"plain text", ' ', QByteArray("{}"), bytes({0x20, 0, 0, 0, 2, '{', '}', 0x61, 0xE3})},
    };
    for (const Case &c : cases) {
        // Compared as hex text so that a mismatch prints readable bytes.
        EXPECT_EQ(CIMPacketFrame::encode(c.type, c.body).toHex(' '), c.wire.toHex(' ')) << c.name;
        EXPECT_EQ(CLocalFrame::encode(c.type, c.body), c.wire) << c.name;
    }
    // A long body: the length is big-endian.
    const QByteArray body(0x010203, 'x');
    // The length 0x010203 has a different value in each byte, so any exchange of bytes would show.
    // The frame is 66051 + 7 = 66058 bytes.
    const QByteArray frame = CIMPacketFrame::encode(' ', body);
    EXPECT_EQ(frame.left(5), bytes({0x20, 0x00, 0x01, 0x02, 0x03}));
    EXPECT_EQ(frame.size(), body.size() + 7);
}

TEST(PacketFrame, headerDecodeNeedsExactlyFiveBytes)
{
    // Starts from values that the five bytes do not contain, so a refused decode can be told from
    // one that wrote something. Sizes 4 and 6 must both leave 'x' and 7 in place.
    CIMPacketHeader header('x', 7);
    const QByteArray five = bytes({'d', 0x12, 0x34, 0x56, 0x78});
    header.decode(five.constData(), 4);
    EXPECT_EQ(header.getType(), 'x');
    EXPECT_EQ(header.getLength(), 7u);
    header.decode(five.constData(), 6);
    EXPECT_EQ(header.getLength(), 7u);
    header.decode(five.constData(), 5);
    EXPECT_EQ(header.getType(), 'd');
    EXPECT_EQ(header.getLength(), 0x12345678u);
    // Encoding the decoded header must return the same five bytes, which ties the two directions
    // to one layout.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(header.encode()), 5), five);
}

TEST(PacketFrame, bufferReaderNeverPassesTheEnd)
{
    const char data[] = {1, 2, 3};
    CIMPacketBufferReader reader(data, 3);
    // The nines mark places not yet written: out[2] must still be 9 until the last read fills it.
    char out[4] = {9, 9, 9, 9};
    EXPECT_TRUE(reader.packetBufferRead(out, 2));
    EXPECT_EQ(reader.getPosition(), 2u);
    // One byte is left and two are asked for. The read is refused as a whole and the position
    // stays at 2, so the remaining byte can still be fetched by the smaller read below.
    EXPECT_FALSE(reader.packetBufferRead(out, 2));
    EXPECT_EQ(reader.getPosition(), 2u);
    EXPECT_EQ(out[2], 9);
    EXPECT_TRUE(reader.packetBufferRead(out + 2, 1));
    EXPECT_EQ(out[2], 3);

    unsigned char be[4];
    writeUInt32BE(be, 0xA1B2C3D4u);
    EXPECT_EQ(readUInt32BE(be), 0xA1B2C3D4u);
    writeUInt16BE(be, 0xBEEF);
    // Writing and reading back would also succeed if both functions used the wrong order; looking
    // at the first byte pins it to big-endian.
    EXPECT_EQ(be[0], 0xBE);
    EXPECT_EQ(readUInt16BE(be), 0xBEEF);
}

TEST(PacketFrame, readerCutsSplitAndMergedStreams)
{
    // The three frames take 14, 7 and 14 bytes, 35 in all. The one in the middle has no body, so
    // its CRC follows the header directly.
    const QByteArray a = CLocalFrame::encode(' ', "{\"a\":1}");
    const QByteArray b = CLocalFrame::encode('d', QByteArray());
    const QByteArray c = CLocalFrame::encode(' ', "{\"c\":3}");
    const QByteArray stream = a + b + c;

    // Fed one byte at a time, then all at once: the same three packets.
    for (int chunk : {1, 3, int(stream.size())}) {
        QByteArray buffered;
        QBuffer device(&buffered);
        device.open(QIODevice::ReadWrite);
        // The reader must outlive the single chunks, because it holds the part of a packet already
        // taken from the device. Each chunk size starts with a fresh one.
        CIMPacketFrameReader reader;
        QList<CIMRawPacket> got;
        for (int pos = 0; pos < stream.size(); pos += chunk) {
            // QBuffer has one position for both reading and writing. It is moved to the end to
            // append the chunk and then put back, otherwise the reader would start behind the new
            // bytes.
            const qint64 readPos = device.pos();
            device.seek(device.size());
            device.write(stream.mid(pos, chunk));
            device.seek(readPos);
            CIMRawPacket packet;
            // One write can complete several packets, so the reader is asked until it has no more:
            // with a chunk of 35 all three come out of a single pass.
            while (reader.next(device, packet) == CIMPacketFrameReader::Packet)
                got.append(packet);
            // The bytes of a packet not yet whole, header or body, are taken along: a bounded
            // socket buffer is left empty whenever more is needed.
            EXPECT_EQ(device.bytesAvailable(), 0);
        }
        // Stops the test here if the count is wrong, since the lines below index into the list.
        ASSERT_EQ(got.size(), 3) << "chunk " << chunk;
        EXPECT_EQ(got[0].body, QByteArray("{\"a\":1}"));
        EXPECT_EQ(got[1].type, 'd');
        EXPECT_TRUE(got[1].body.isEmpty());
        EXPECT_EQ(got[2].body, QByteArray("{\"c\":3}"));
        for (const CIMRawPacket &p : got)
            EXPECT_TRUE(CIMPacketFrame::crcAccepted(p));
    }
}

TEST(PacketFrame, readerStopsAtAnOversizedHeader)
{
    // Only the five header bytes are supplied. The announced length alone must lead to Oversized,
    // with no wait for a body.
    QByteArray data = CLocalFrame::header(' ', CIMPacketFrame::MAX_BODY_LENGTH + 1);
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    CIMPacketFrameReader reader;
    CIMRawPacket packet;
    EXPECT_EQ(reader.next(device, packet), CIMPacketFrameReader::Oversized);

    // Exactly at the bound is still a packet that may come.
    QByteArray atBound = CLocalFrame::header(' ', CIMPacketFrame::MAX_BODY_LENGTH);
    QBuffer device2(&atBound);
    device2.open(QIODevice::ReadOnly);
    CIMPacketFrameReader reader2;
    EXPECT_EQ(reader2.next(device2, packet), CIMPacketFrameReader::NeedMore);
    // The header has been taken and the body is awaited, a state that NeedMore alone does not tell
    // from having read nothing.
    EXPECT_TRUE(reader2.isHeaderPending());
}

TEST(PacketFrame, crcAcceptance)
{
    struct Case
    {
        const char *name;
        QByteArray frame;
        bool accepted;
    };
    const QByteArray body("{\"x\":1}");
    // The two rejecting rows depend on this value: its bytes must differ, or swapping them would
    // change nothing, and it must not be 1, or flipping the last bit would give the accepted 0.
    const uint16_t good = CLocalFrame::crc16(body);
    const Case cases[] = {
        {"correct CRC", CLocalFrame::encodeWithCrc(' ', body, good), true},
        {"CRC 00 00 accepted whatever the body", CLocalFrame::encodeWithCrc(' ', body, 0), true},
        {"bytes swapped is a mismatch", CLocalFrame::encodeWithCrc(' ', body, uint16_t((good << 8) | (good >> 8))), false},
        {"wrong CRC", CLocalFrame::encodeWithCrc(' ', body, uint16_t(good ^ 1)), false},
    };
    for (const Case &c : cases) {
        QByteArray data = c.frame;
        QBuffer device(&data);
        device.open(QIODevice::ReadOnly);
        CIMPacketFrameReader reader;
        CIMRawPacket packet;
        // The reader delivers a packet whatever its CRC says. Judging the CRC is a separate step,
        // left to the caller through crcAccepted.
        ASSERT_EQ(reader.next(device, packet), CIMPacketFrameReader::Packet) << c.name;
        EXPECT_EQ(CIMPacketFrame::crcAccepted(packet), c.accepted) << c.name;
    }
}

TEST(PacketCipher, paddingRuleOnTheWire)
{
    // The body length of an encrypted packet follows the zero-padding rule of the peer.
    for (int n : {0, 1, 15, 16, 17, 31, 32, 33, 100}) {
        const QByteArray padded = CLocalCipher::zeroPad(QByteArray(n, 'a'));
        // Up to 16 bytes fill one block, so 0 and 16 both give 16. Beyond that a further block is
        // added even to an exact multiple: 17 gives 32, but 32 gives 48.
        const int expected = n <= 16 ? 16 : (n / 16 + 1) * 16;
        EXPECT_EQ(padded.size(), expected) << n;
    }
}

TEST(PacketCipher, clientAndServerUnderstandEachOther)
{
    const QByteArray texts[] = {
        QByteArray("{}"),
        QByteArray("{\"sid\":\"auth\",\"cid\":\"login\",\"sq\":1}"),
        QByteArray(5000, 'z'),
        QByteArray("x"),
    };
    for (const QByteArray &text : texts) {
        QByteArray body;
        ASSERT_TRUE(CIMPacketCipher::encrypt(kKey, text.constData(), uint32_t(text.size()), body));
        // The cipher works on blocks of 16 bytes, so a body of any other length could not be
        // opened by the peer.
        EXPECT_EQ(body.size() % 16, 0);
        QByteArray opened;
        ASSERT_TRUE(CLocalCipher::open(QByteArray::fromStdString(kKey), body, opened));
        EXPECT_EQ(opened, text);

        QByteArray sealed;
        ASSERT_TRUE(CLocalCipher::seal(QByteArray::fromStdString(kKey), text, sealed));
        std::string received;
        // The two directions differ: what the client encrypts opens as the bare text, while what
        // the server seals arrives one character longer, so "{}" comes back as three characters.
        ASSERT_TRUE(CIMPacketCipher::decrypt(kKey, sealed.constData(), uint32_t(sealed.size()), received));
        // The peer's final NUL stays part of the text.
        EXPECT_EQ(received, text.toStdString() + std::string(1, '\0'));
    }
}

TEST(PacketCipher, failuresAreReported)
{
    CIMPacketCipher::Failure failure = CIMPacketCipher::None;
    std::string out;
    // 204816 is 12801 blocks of 16, so a partial block cannot be the cause of this refusal.
    const QByteArray tooLong(204816, '\x11');
    EXPECT_FALSE(CIMPacketCipher::decrypt(kKey, tooLong.constData(), uint32_t(tooLong.size()), out, &failure));
    EXPECT_EQ(failure, CIMPacketCipher::Decrypt);

    // Four whole blocks pass the cipher step, but what comes out is not gzip data. The failure is
    // therefore reported for the later step, Decompress.
    const QByteArray garbage(64, '\x22');
    EXPECT_FALSE(CIMPacketCipher::decrypt(kKey, garbage.constData(), uint32_t(garbage.size()), out, &failure));
    EXPECT_EQ(failure, CIMPacketCipher::Decompress);

    // Random text hardly compresses: its gzip is longer than the cipher accepts.
    QByteArray random(300000, '\0');
    for (char &c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    QByteArray body;
    EXPECT_FALSE(CIMPacketCipher::encrypt(kKey, random.constData(), uint32_t(random.size()), body, &failure));
    // Compression itself succeeds here; the step that refuses is the cipher, and the reported
    // failure names that step.
    EXPECT_EQ(failure, CIMPacketCipher::Encrypt);
}

namespace {

// Noise that hardly compresses but is the same on every run for a given seed. Bits 16 to 23 are
// used, since the lowest bits of this generator repeat quickly.
QByteArray pseudoRandom(int n, uint32_t seed)
{
    QByteArray out(n, '\0');
    for (char &c : out) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    return out;
}

} // namespace

// One codec kept for a connection gives, packet after packet and after packets that failed, the
// bytes that the one-call frame and cipher functions give with streams of their own.
TEST(PacketCodec, keptStreamsGiveTheBytesOfFreshOnes)
{
    // What is done to the codec just before a row, to leave its kept streams in a used or failed
    // state.
    enum Disturbance { Nothing, UndecryptableBody, UncompressibleText, ShortKey, TruncatedGzip };
    QByteArray json = "{\"sid\":\"im\",\"list\":[";
    while (json.size() < 120000)
        json += "{\"mid\":\"" + QByteArray::number(json.size()) + "\",\"body\":\"hi\"},";
    // Each entry above ends in a comma, so an empty object closes the list and keeps the text
    // valid JSON.
    json += "{}]}";
    // The order of the rows is part of the test: each row meets the codec as the one before left
    // it, and the last small text follows the largest one.
    const struct
    {
        const char *name;
        QByteArray text;
        Disturbance before;
    } rows[] = {
        {"empty text", QByteArray(), Nothing},
        {"small object", QByteArray("{}"), Nothing},
        {"login after an undecryptable body",
         QByteArray("{\"sid\":\"auth\",\"cid\":\"login\",\"sq\":1}"), UndecryptableBody},
        {"repetitive text after a text too big to encrypt", QByteArray(5000, 'z'),
         UncompressibleText},
        {"noise after a short key", pseudoRandom(3000, 7), ShortKey},
        {"large JSON after a cut gzip stream", json, TruncatedGzip},
        {"small again", QByteArray("x"), Nothing},
    };
    // Declared outside the loop on purpose; a codec made for each row would have nothing left over
    // to test.
    CIMPacketCodec codec;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CIMPacketCipher::Failure failure = CIMPacketCipher::None;
        std::string text;
        QByteArray body;
        switch (row.before) {
        case Nothing:
            break;
        case UndecryptableBody: {
            const QByteArray garbage(64, '\x22');
            EXPECT_FALSE(codec.decrypt(kKey, garbage.constData(), 64, text, &failure));
            EXPECT_EQ(failure, CIMPacketCipher::Decompress);
            break;
        }
        case UncompressibleText: {
            // The same kind of failure as random text above: the noise goes through the compressor
            // first, and only then is the result too long for the cipher.
            const QByteArray noise = pseudoRandom(300000, 3);
            EXPECT_FALSE(codec.encodePacket('*', noise.constData(), uint32_t(noise.size()), true,
                                            kKey, &failure));
            EXPECT_EQ(failure, CIMPacketCipher::Encrypt);
            break;
        }
        case ShortKey:
            EXPECT_FALSE(codec.encrypt("short", "abc", 3, body, &failure));
            EXPECT_EQ(failure, CIMPacketCipher::Encrypt);
            break;
        case TruncatedGzip: {
            QByteArray gz;
            ASSERT_TRUE(CLocalCipher::gzip(QByteArray(4000, 'g'), gz));
            QByteArray sealed;
            // Half a gzip stream, padded to whole blocks and encrypted with the right key,
            // decrypts without error. Decompression then starts on genuine data and runs out
            // before the end.
            const QByteArray cut = CLocalCipher::zeroPad(gz.left(gz.size() / 2));
            ASSERT_TRUE(CLocalCipher::aesEncrypt(QByteArray::fromStdString(kKey), cut, sealed));
            EXPECT_FALSE(
                codec.decrypt(kKey, sealed.constData(), uint32_t(sealed.size()), text, &failure));
            EXPECT_EQ(failure, CIMPacketCipher::Decompress);
            break;
        }
        }

        const uint32_t n = uint32_t(row.text.size());
        // With the flag false the body goes out as plain text, even though a key is passed.
        ASSERT_TRUE(codec.encodePacket(' ', row.text.constData(), n, false, kKey));
        EXPECT_EQ(QByteArray(codec.packetData(), int(codec.packetSize())),
                  CIMPacketFrame::encode(' ', row.text));

        // The one-call function supplies the reference body, which the codec's packet must then
        // match byte for byte.
        ASSERT_TRUE(CIMPacketCipher::encrypt(kKey, row.text.constData(), n, body));
        ASSERT_TRUE(codec.encodePacket('*', row.text.constData(), n, true, kKey, &failure));
        // After a disturbed row this variable still holds the earlier failure, so success has to
        // set it back to None.
        EXPECT_EQ(failure, CIMPacketCipher::None);
        const QByteArray packet(codec.packetData(), int(codec.packetSize()));
        EXPECT_EQ(packet, CIMPacketFrame::encode('*', body));
        QByteArray opened;
        // Agreement between two client paths would not reveal an error common to both, so the
        // server's codec opens the body as well.
        ASSERT_TRUE(CLocalCipher::open(QByteArray::fromStdString(kKey), body, opened));
        EXPECT_EQ(opened, row.text);

        QByteArray again;
        // A repeat on the same codec must give the same body again; nothing may carry over from
        // the packet just encoded.
        ASSERT_TRUE(codec.encrypt(kKey, row.text.constData(), n, again));
        EXPECT_EQ(again, body);

        QByteArray sealed;
        ASSERT_TRUE(CLocalCipher::seal(QByteArray::fromStdString(kKey), row.text, sealed));
        ASSERT_TRUE(
            codec.decrypt(kKey, sealed.constData(), uint32_t(sealed.size()), text, &failure));
        EXPECT_EQ(failure, CIMPacketCipher::None);
        // The text may hold remains of a failed decrypt, so the result must replace it and not be
        // appended. For the empty row it is a single NUL.
        EXPECT_EQ(text, row.text.toStdString() + std::string(1, '\0'));
    }
}
