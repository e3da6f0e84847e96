/*
 * Checks AES-128-CBC encryption and decryption with zero padding, in two forms. The one-call
 * helpers take a shared array and a length, pad the text themselves and update both; the context
 * works on whole blocks between plain pointers and can be kept over many calls. Fixed cipher texts
 * pin the format, and further tests pin the padding rule, the size limit and what a refused call
 * leaves behind. The context is finally compared with the helper, which ties the two forms
 * together.
 */
#include "runtime/CCryptAes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const std::string kKey = "0123456789abcdef";

// The extra byte is left unset and no terminator is written, so users of the array must go by the
// separate length.
boost::shared_array<char> toArray(const std::string &bytes)
{
    boost::shared_array<char> a(new char[bytes.size() + 1]);
    std::memcpy(a.get(), bytes.data(), bytes.size());
    return a;
}

std::string hex(const char *p, uint32_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint32_t i = 0; i < n; ++i) {
        // Without the cast a byte above 127 could be negative where char is signed and would index
        // before the table.
        const auto b = static_cast<unsigned char>(p[i]);
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Expected cipher texts made once with the openssl tool over the zero-padded input, e.g.
//   { printf 'hello, velka!'; head -c 3 /dev/zero; } |
//     openssl enc -aes-128-cbc -K 30313233343536373839616263646566
//       -iv 00000000000000000000000000000000 -nopad | xxd -p
struct AesVector
{
    const char *name;
    std::string plain;
    // Length after encryption, and still the length after decryption, because the original size is
    // not stored in the cipher text.
    uint32_t paddedLength;
    const char *cipherHex;
};

const AesVector kVectors[] = {
    { "empty becomes one zero block", std::string(), 16, "0b9b15da4b44a0f5151dcfc4c01f35d5" },
    { "13 bytes pad to 16", "hello, velka!", 16, "1f177d928703adc7f24943516fd75cda" },
    { "21 bytes pad to 32", "{\"cid\":\"login\",\"x\":1}", 32,
        "be5e033bd5401dd4728fae8b5390c3828809db6f93e04e6890cc057cb8f72e17" },
    { "32 bytes gain a whole block", "0123456789ABCDEF0123456789ABCDEF", 48,
        "f2d11f0627a8d83b5191f4f9590923d0bb484ca98f9a17bd406bcc6951a9af7e"
        "11abc822bb759c37532b2a9d375e4b2d" },
};

} // namespace

TEST(CCryptAes, EncryptMatchesOpensslVectors)
{
    for (const AesVector &v : kVectors) {
        SCOPED_TRACE(v.name);
        boost::shared_array<char> data = toArray(v.plain);
        uint32_t length = uint32_t(v.plain.size());
        // The array holds only the plain size plus one byte, so the call has to put a larger one
        // into `data`. For the 13-byte text the length goes from 13 to 16.
        ASSERT_EQ(CCryptAes::aes_encrypt(kKey, data, &length), 0);
        EXPECT_EQ(length, v.paddedLength);
        EXPECT_EQ(hex(data.get(), length), v.cipherHex);

        // Decryption gives the plain bytes with the sender's zero padding still in place.
        ASSERT_EQ(CCryptAes::aes_decrypt(kKey, data, &length), 0);
        EXPECT_EQ(length, v.paddedLength);
        std::string expected = v.plain;
        expected.resize(v.paddedLength, '\0');
        EXPECT_EQ(std::string(data.get(), length), expected);
    }
}

// Up to 16 bytes give one block. Beyond that a partial block is rounded up, but an exact multiple
// gains a whole extra block: 16 stays 16, while 32 becomes 48. Peers that compute the length
// differently would disagree on the size of the body.
TEST(CCryptAes, PaddedLengthRule)
{
    const struct
    {
        uint32_t in, out;
    } cases[] = {
        { 0, 16 },
        { 1, 16 },
        { 15, 16 },
        { 16, 16 },
        { 17, 32 },
        { 31, 32 },
        { 32, 48 },
        { 47, 48 },
        { 48, 64 },
        { 204800, 204816 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CCryptAes::paddedLength(c.in), c.out) << c.in;
}

TEST(CCryptAes, OnlyFirstSixteenKeyBytesCount)
{
    boost::shared_array<char> a = toArray("same text"), b = toArray("same text");
    uint32_t la = 9, lb = 9;
    ASSERT_EQ(CCryptAes::aes_encrypt(kKey, a, &la), 0);
    // The longer key must be cut to its first sixteen bytes, not refused; only keys that are too
    // short fail.
    ASSERT_EQ(CCryptAes::aes_encrypt(kKey + "ignored tail", b, &lb), 0);
    EXPECT_EQ(hex(a.get(), la), hex(b.get(), lb));
}

TEST(CCryptAes, RefusalsLeaveTheCallerBufferUntouched)
{
    // One byte above the 204,800 limit that applies in both directions.
    const std::string big(204801, 'x');
    const std::string block(32, 'y');
    const struct
    {
        const char *name;
        std::string key;
        std::string input;
        bool encrypt;
    } cases[] = {
        { "encrypt above 204800 bytes", kKey, big, true },
        { "decrypt above 204800 bytes", kKey, big, false },
        { "encrypt with a short key", "short", block, true },
        { "decrypt with a short key", "short", block, false },
        { "decrypt a partial block", kKey, std::string(20, 'z'), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boost::shared_array<char> data = toArray(c.input);
        // Address, length and content are all compared, because a call could overwrite the bytes
        // in place and still keep the same array.
        const char *before = data.get();
        uint32_t length = uint32_t(c.input.size());
        const int rc = c.encrypt ? CCryptAes::aes_encrypt(c.key, data, &length)
                                 : CCryptAes::aes_decrypt(c.key, data, &length);
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(data.get(), before);
        EXPECT_EQ(length, c.input.size());
        EXPECT_EQ(std::string(data.get(), length), c.input);
    }

    // A null array with a non-zero length is refused too, and the length stays as given.
    boost::shared_array<char> none;
    uint32_t length = 4;
    EXPECT_EQ(CCryptAes::aes_encrypt(kKey, none, &length), -1);
    EXPECT_EQ(CCryptAes::aes_decrypt(kKey, none, &length), -1);
    EXPECT_EQ(length, 4u);
}

TEST(CCryptAes, LargestBodyRoundTrips)
{
    // 204,800 is an exact multiple of 16, so it gains a block on encryption and comes out as
    // 204,816.
    std::string plain(204800, '\0');
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 31 + 7);
    boost::shared_array<char> data = toArray(plain);
    uint32_t length = uint32_t(plain.size());
    ASSERT_EQ(CCryptAes::aes_encrypt(kKey, data, &length), 0);
    EXPECT_EQ(length, 204816u);
    // The padded cipher text is above the limit, so the peer's rule refuses it on the way back.
    EXPECT_EQ(CCryptAes::aes_decrypt(kKey, data, &length), -1);

    // One byte less pads to exactly 204,800, which makes 204,799 the longest text that survives
    // the way there and back.
    data = toArray(plain.substr(0, 204799));
    length = 204799;
    ASSERT_EQ(CCryptAes::aes_encrypt(kKey, data, &length), 0);
    ASSERT_EQ(length, 204800u);
    ASSERT_EQ(CCryptAes::aes_decrypt(kKey, data, &length), 0);
    EXPECT_EQ(std::string(data.get(), 204799), plain.substr(0, 204799));
    EXPECT_EQ(data[204799], '\0');
}

// One context kept over many calls, with keys that change and calls that fail in between, gives
// the bytes of a fresh one every time.
TEST(CCryptAesContext, KeptContextGivesTheBytesOfAFreshOne)
{
    const std::string otherKey = "fedcba9876543210";
    const struct
    {
        const char *name;
        std::string key;
        std::string plain; // whole blocks
        // Expected result of run; a refused step must not disturb the steps after it.
        bool ok;
    } steps[] = {
        { "first call sets the key up", kKey, std::string(32, 'a'), true },
        { "same key again", kKey, std::string(16, 'b'), true },
        { "key changes", otherKey, std::string(48, 'c'), true },
        { "partial block refused", otherKey, std::string(20, 'd'), false },
        { "after a refusal", otherKey, std::string(16, 'e'), true },
        { "short key refused", "short", std::string(16, 'f'), false },
        { "back to the first key", kKey, std::string(64, 'g'), true },
        { "only the first sixteen key bytes count", kKey + "tail", std::string(16, 'h'), true },
        { "empty input", kKey, std::string(), true },
    };
    // Both contexts live through all the steps, so key or chaining state left from one call would
    // show up in the next. "Same key again" would differ from a fresh context if the chain carried
    // on instead of starting over.
    CCryptAesContext encrypt(CCryptAesContext::Encrypt);
    CCryptAesContext decrypt(CCryptAesContext::Decrypt);
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        // Output is as long as the input: run adds no padding, so the caller must hand over whole
        // blocks.
        std::string sealed(s.plain.size(), '\0');
        ASSERT_EQ(encrypt.run(s.key, s.plain.data(), &sealed[0], uint32_t(s.plain.size())), s.ok);
        // Refused steps produce nothing to compare or to decrypt.
        if (!s.ok)
            continue;
        std::string fresh = s.plain;
        // A temporary context for this step alone gives the reference bytes, here with input and
        // output in the same buffer.
        ASSERT_TRUE(CCryptAesContext(CCryptAesContext::Encrypt)
                        .run(s.key, fresh.data(), &fresh[0], uint32_t(fresh.size())));
        EXPECT_EQ(hex(sealed.data(), uint32_t(sealed.size())),
            hex(fresh.data(), uint32_t(fresh.size())));

        // In place, the other direction.
        ASSERT_TRUE(decrypt.run(s.key, sealed.data(), &sealed[0], uint32_t(sealed.size())));
        EXPECT_EQ(sealed, s.plain);
    }

    // The same bytes as the one-call helper for a padded text.
    boost::shared_array<char> data = toArray("hello, velka!");
    uint32_t length = 13;
    ASSERT_EQ(CCryptAes::aes_encrypt(kKey, data, &length), 0);
    // run does not pad, so the 13 bytes are filled up to 16 by hand to match what the helper does
    // internally.
    std::string padded("hello, velka!");
    padded.resize(16, '\0');
    ASSERT_TRUE(encrypt.run(kKey, padded.data(), &padded[0], 16));
    EXPECT_EQ(hex(padded.data(), 16), hex(data.get(), length));
}
