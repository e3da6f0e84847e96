/*
 * Encodes bytes as base64, three bytes to four characters, into a caller's buffer or a new string.
 * Both encode overloads rely on encodedLength for the size, so its formula has to match what the
 * put lambda writes, line breaks included.
 */
#include "runtime/CBase64.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

size_t CBase64::encodedLength(size_t count, size_t lineLength)
{
    // For 4 bytes and lines of 4: (4 + 2) / 3 * 4 = 8 characters, plus 8 / 4 * 2 = 4 for breaks,
    // gives 12. A complete last line gets its break too.
    const size_t chars = (count + 2) / 3 * 4;
    return lineLength ? chars + chars / lineLength * 2 : chars;
}

int64_t CBase64::encode(
    const unsigned char *in, size_t count, char *out, size_t outSize, size_t lineLength)
{
    const size_t needed = encodedLength(count, lineLength);
    // Equality is refused as well because the NUL needs one more byte. A null input is accepted
    // when count is 0.
    if (!out || needed >= outSize || (count && !in))
        return -1;

    char *p = out;
    size_t column = 0;
    auto put = [&](char c) {
        *p++ = c;
        if (lineLength && ++column == lineLength) {
            *p++ = '\r';
            *p++ = '\n';
            column = 0;
        }
    };
    size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        // v has 24 bits, so the top six need no mask.
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(kAlphabet[v & 63]);
    }
    // One byte left over gives two characters and two pads: 0x4D becomes "TQ==".
    if (count - i == 1) {
        const uint32_t v = uint32_t(in[i]) << 16;
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 63]);
        put('=');
        put('=');
    } else if (count - i == 2) {
        const uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8;
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put('=');
    }
    *p = '\0';
    return int64_t(p - out);
}

std::string CBase64::encode(const std::string &bytes, size_t lineLength)
{
    // The extra byte takes the NUL, which the resize below cuts off again.
    std::string text(encodedLength(bytes.size(), lineLength) + 1, '\0');
    const int64_t n = encode(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
        &text[0], text.size(), lineLength);
    text.resize(n < 0 ? 0 : size_t(n));
    return text;
}
