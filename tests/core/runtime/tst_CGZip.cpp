/*
 * Checks gzip compression and decompression in two forms: one-call helpers that replace a shared
 * array and its length, and a stream object that is kept and reused. Texts go through both
 * directions and are compared with the original, and foreign, cut or damaged input must fail
 * without touching the caller's buffer. Output is capped in both directions, but the outcome
 * differs: decompression stops at the cap and succeeds, while compression reports the input it
 * could not fit. The stream is measured against the one-call helpers.
 */
#include "runtime/CGZip.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Allocates one byte more than the text and leaves it unset; the length is passed separately.
boost::shared_array<char> toArray(const std::string &bytes)
{
    boost::shared_array<char> a(new char[bytes.size() + 1]);
    std::memcpy(a.get(), bytes.data(), bytes.size());
    return a;
}

// Stops at the first entry that reaches approxSize, so the result is somewhat longer. Each entry
// ends with a comma, and the closing empty object keeps the list valid JSON.
std::string jsonText(size_t approxSize)
{
    std::string s = "{\"cid\":\"msg\",\"list\":[";
    for (int i = 0; s.size() < approxSize; ++i)
        s += "{\"mid\":\"" + std::to_string(100000 + i * 7919) + "\",\"body\":\"text "
            + std::to_string(i) + "\"},";
    s += "{}]}";
    return s;
}

// Decompresses `input`; on failure checks that the caller's buffer was left as it was.
int decompress(const std::string &input, std::string *out)
{
    boost::shared_array<char> data = toArray(input);
    const char *before = data.get();
    uint32_t length = uint32_t(input.size());
    const int rc = CGZip::gzdecompress(data, length);
    if (rc == 0) {
        // `out` is written on success only, so callers see their old value after a failure.
        out->assign(data.get(), length);
    } else {
        EXPECT_EQ(data.get(), before);
        EXPECT_EQ(length, input.size());
    }
    return rc;
}

std::string compress(const std::string &input)
{
    boost::shared_array<char> data = toArray(input);
    uint32_t length = uint32_t(input.size());
    // EXPECT, because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_EQ(CGZip::gzcompress(data, length), 0);
    return std::string(data.get(), length);
}

} // namespace

TEST(CGZip, RoundTrip)
{
    const std::string cases[] = {
        std::string(1, '\0'),
        "{\"cid\":\"login\"}" + std::string(1, '\0'),
        jsonText(1024),
        jsonText(300000),
        std::string(100000, 'a'),
    };
    for (const std::string &plain : cases) {
        SCOPED_TRACE(plain.size());
        const std::string packed = compress(plain);
        // 18 is the 10-byte gzip header plus the 8-byte trailer, the least any gzip file carries
        // around its data.
        ASSERT_GE(packed.size(), 18u);
        EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1f);
        EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8b);
        std::string unpacked;
        ASSERT_EQ(decompress(packed, &unpacked), 0);
        EXPECT_EQ(unpacked, plain);
    }
}

TEST(CGZip, EmptyInputGivesHeaderAndTrailerOnly)
{
    // A null array is valid input when the length is 0, and the call allocates the result.
    boost::shared_array<char> data;
    uint32_t length = 0;
    ASSERT_EQ(CGZip::gzcompress(data, length), 0);
    ASSERT_TRUE(data);
    // 10 header bytes, the empty final block (03 00), CRC-32 0 and size 0.
    EXPECT_EQ(length, 20u);
    EXPECT_EQ(std::string(data.get() + 10, 10), std::string("\x03\x00", 2) + std::string(8, '\0'));

    // Starts non-empty, so an empty result must have been assigned.
    std::string unpacked = "x";
    ASSERT_EQ(decompress(std::string(data.get(), length), &unpacked), 0);
    EXPECT_TRUE(unpacked.empty());
}

TEST(CGZip, ReadsStreamsOfTheGzipTool)
{
    // printf 'hello, gzip\n' | gzip -n -9
    const unsigned char fromTool[] = { 0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03,
        0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0xd7, 0x51, 0x48, 0xaf, 0xca, 0x2c, 0xe0, 0x02, 0x00, 0x86,
        0x1f, 0x82, 0xa4, 0x0c, 0x00, 0x00, 0x00 };
    std::string unpacked;
    // The stream contains zero bytes, so its length has to come from sizeof and not from a string
    // terminator.
    ASSERT_EQ(decompress(std::string(reinterpret_cast<const char *>(fromTool), sizeof fromTool),
                  &unpacked),
        0);
    EXPECT_EQ(unpacked, "hello, gzip\n");
}

TEST(CGZip, ZeroPaddingAfterTheStreamIsIgnored)
{
    // The cipher pads the compressed body with zeros up to a whole block.
    const std::string plain = jsonText(2000);
    std::string unpacked;
    // The decompressor has to stop at the end of the gzip stream and must not take the zeros for a
    // second one.
    ASSERT_EQ(decompress(compress(plain) + std::string(16, '\0'), &unpacked), 0);
    EXPECT_EQ(unpacked, plain);
}

TEST(CGZip, IncompleteOrForeignInputFails)
{
    const std::string plain = jsonText(5000);
    const std::string packed = compress(plain);
    const QByteArray q = qCompress(QByteArray::fromStdString(plain));
    const std::string rawZlib(q.constData() + 4, size_t(q.size() - 4)); // drop Qt's length prefix

    std::string damaged = packed;
    // Changes a byte in the compressed data, well away from header and trailer.
    damaged[packed.size() / 2] = char(damaged[packed.size() / 2] ^ 0x55);
    std::string badCrc = packed;
    // The trailer is four bytes of CRC-32 and four of size, so the sixth byte from the end belongs
    // to the checksum. The data still unpacks, and only the final comparison can notice.
    badCrc[packed.size() - 6] = char(badCrc[packed.size() - 6] ^ 1);

    const struct
    {
        const char *name;
        std::string input;
    } cases[] = {
        { "empty input", std::string() },
        { "raw zlib stream", rawZlib },
        { "header only", packed.substr(0, 10) },
        { "cut in the middle", packed.substr(0, packed.size() / 2) },
        { "trailer missing", packed.substr(0, packed.size() - 8) },
        { "last byte missing", packed.substr(0, packed.size() - 1) },
        { "damaged data", damaged },
        { "wrong checksum", badCrc },
        { "plain text", plain },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string unpacked;
        // The helper also checks here that array and length are unchanged.
        EXPECT_EQ(decompress(c.input, &unpacked), -1);
    }
}

TEST(CGZip, DecompressedOutputStopsAtTheCap)
{
    // Zeros compress about a thousand to one, so the stream stays small.
    const std::string zeros(CGZip::kMaxOutput + 1000000, '\0');
    const std::string packed = compress(zeros);
    ASSERT_LT(packed.size(), 204800u); // it would fit in one packet

    boost::shared_array<char> data = toArray(packed);
    uint32_t length = uint32_t(packed.size());
    // Reaching the cap counts as success: the result is 0 and the rest of the text is dropped. A
    // caller can't tell a cut text from one of exactly kMaxOutput bytes, as the second half shows.
    ASSERT_EQ(CGZip::gzdecompress(data, length), 0);
    ASSERT_EQ(length, CGZip::kMaxOutput);
    EXPECT_EQ(std::memcmp(data.get(), zeros.data(), length), 0);

    // Exactly the cap is not cut.
    const std::string atCap = compress(zeros.substr(0, CGZip::kMaxOutput));
    data = toArray(atCap);
    length = uint32_t(atCap.size());
    ASSERT_EQ(CGZip::gzdecompress(data, length), 0);
    EXPECT_EQ(length, CGZip::kMaxOutput);
}

TEST(CGZip, CompressedOutputOverTheCapReportsTheInputLeft)
{
    // Random bytes do not compress, so a little more than the cap cannot fit.
    std::string noise(CGZip::kMaxOutput + 1000000, '\0');
    // Fixed non-zero start for a xorshift generator, so the noise is the same in every run; from
    // zero it would stay zero.
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < noise.size(); i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // The last chunk may be shorter than eight bytes, so the copy is limited to what is left.
        std::memcpy(&noise[i], &x, std::min<size_t>(8, noise.size() - i));
    }
    boost::shared_array<char> data = toArray(noise);
    const char *before = data.get();
    uint32_t length = uint32_t(noise.size());
    const int rc = CGZip::gzcompress(data, length);
    // A positive result is the number of input bytes not taken in, so it lies above 0 and below
    // the full size. It is neither success nor the -1 of other failures.
    EXPECT_GT(rc, 0);
    EXPECT_LT(rc, int(noise.size()));
    EXPECT_EQ(data.get(), before);
    EXPECT_EQ(length, noise.size());
}

// One stream kept over a sequence of texts, with bad input in between, gives the bytes of a
// fresh stream for every text and reads every stream it made.
TEST(CGZipStream, KeptStreamMatchesAFreshOneAndRecoversFromBadInput)
{
    const std::string packedJson = compress(jsonText(5000));
    const struct
    {
        const char *name;
        std::string text;    // compressed, then decompressed again
        std::string garbage; // decompressed first; must fail
    } steps[] = {
        { "first use", jsonText(1024), std::string() },
        { "after a damaged stream", "{\"cid\":\"login\"}",
            packedJson.substr(0, packedJson.size() / 2) },
        { "after a raw zlib stream", std::string(100000, 'a'),
            [] {
                const QByteArray q = qCompress(QByteArray(300, 'q'));
                return std::string(q.constData() + 4, size_t(q.size() - 4));
            }() },
        { "after plain text", jsonText(300000), "not gzip at all" },
        { "empty text", std::string(), std::string() },
        { "small again", "{}", packedJson.substr(0, 10) },
    };
    // Shared by all the steps, so state left by a failed or finished text would spoil the next
    // one.
    CGZipStream stream;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        // An empty string means the step has no bad input, not that empty input is tried.
        if (!s.garbage.empty()) {
            std::string out = "kept";
            EXPECT_EQ(stream.decompress(s.garbage.data(), uint32_t(s.garbage.size()), out), -1);
            // A failed call must leave the output string alone, not clear it or keep a partial
            // text.
            EXPECT_EQ(out, "kept");
        }
        std::string packed;
        ASSERT_EQ(stream.compress(s.text.data(), uint32_t(s.text.size()), packed), 0);
        // Equal bytes show that the stream starts over for each text and refers to nothing from
        // earlier ones.
        EXPECT_EQ(packed, compress(s.text));

        // With the NUL of a session text, behind bytes the stream must not touch.
        std::string framed = "HEAD!";
        // Output starts at offset 5, behind the five bytes of "HEAD!", and the last argument
        // compresses a NUL after the text. The comparison below therefore adds that NUL to the
        // input of the one-call helper.
        ASSERT_EQ(stream.compress(s.text.data(), uint32_t(s.text.size()), framed, 5, true), 0);
        EXPECT_EQ(framed.substr(0, 5), "HEAD!");
        EXPECT_EQ(framed.substr(5), compress(s.text + std::string(1, '\0')));

        std::string unpacked;
        ASSERT_EQ(stream.decompress(packed.data(), uint32_t(packed.size()), unpacked), 0);
        EXPECT_EQ(unpacked, s.text);
    }
}
