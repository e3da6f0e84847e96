/*
 * Checks Base64 encoding through its string form and its caller-supplied buffer form, with and
 * without CRLF line breaks. Expected texts are fixed for short input; large input is compared with
 * Qt's own encoder and decoder.
 */
#include "runtime/CBase64.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CBase64, Rfc4648Vectors)
{
    const struct
    {
        const char *in, *out;
    } cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CBase64::encode(c.in), c.out) << c.in;
    // The bits regroup as 62, 63, 63, 62, which covers both non-alphanumeric characters of the
    // alphabet.
    EXPECT_EQ(CBase64::encode(std::string("\xfb\xff\xfe", 3)), "+//+");
}

TEST(CBase64, BufferFormWritesNulAndRefusesSmallBuffers)
{
    const unsigned char in[] = { 'f', 'o', 'o', 'b' };
    // Eight characters and the NUL; the returned count leaves the NUL out.
    char out[9];
    EXPECT_EQ(CBase64::encode(in, 4, out, sizeof out, 0), 8);
    EXPECT_STREQ(out, "Zm9vYg==");

    char small[8] = { '#', '#', '#', '#', '#', '#', '#', '#' };
    EXPECT_EQ(CBase64::encode(in, 4, small, sizeof small, 0), -1); // no room for the NUL
    EXPECT_EQ(small[0], '#');
}

TEST(CBase64, LineBreaksAfterEveryCompleteLine)
{
    const struct
    {
        // Padding counts towards the line length, and a last line that is exactly full gets its
        // break too, while a shorter one gets none.
        std::string in;
        size_t lineLength;
        std::string out;
    } cases[] = {
        { "foobar", 4, "Zm9v\r\nYmFy\r\n" },
        { "foobar", 5, "Zm9vY\r\nmFy" },
        { "foob", 3, "Zm9\r\nvYg\r\n==" },
        { "foobar", 8, "Zm9vYmFy\r\n" },
        { "foobar", 70000, "Zm9vYmFy" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lineLength);
        const std::string text = CBase64::encode(c.in, c.lineLength);
        EXPECT_EQ(text, c.out);
        EXPECT_EQ(text.size(), CBase64::encodedLength(c.in.size(), c.lineLength));
    }
}

// A fixed 65,535-byte working buffer would overflow above 49,149 input bytes.
TEST(CBase64, LargeInputIsSizedFromTheInput)
{
    std::string in(100000, '\0');
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = char(i * 131 + (i >> 8));
    const std::string text = CBase64::encode(in, 70000);
    const size_t chars = (100000 + 2) / 3 * 4; // 133,336
    // Only one line of 70,000 fills up; the remaining 63,336 characters end without a break, hence
    // two extra bytes.
    ASSERT_EQ(text.size(), chars + 2);
    EXPECT_EQ(text.substr(70000, 2), "\r\n");
    EXPECT_EQ(text.find('\r'), 70000u);

    // Qt's decoder skips the CR and LF in its default mode.
    const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(text));
    EXPECT_EQ(decoded.toStdString(), in);
    EXPECT_EQ(CBase64::encode(in), QByteArray::fromStdString(in).toBase64().toStdString());
}
