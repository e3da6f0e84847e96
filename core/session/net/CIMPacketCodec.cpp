/*
 * Turns texts into packet bodies and back, keeping its zlib streams, cipher contexts and buffers
 * from one call to the next. Outgoing text is compressed straight into m_packet, leaving room for
 * the header in front, then encrypted where it lies and framed there, so the body is not copied
 * between steps. Incoming bodies are decrypted into m_plain and decompressed into the caller's
 * string. Each public operation begins with keepSmall(), which may discard the previous packet.
 */
#include "session/net/CIMPacketCodec.h"

#include "runtime/CCryptAes.h"
#include "runtime/CGZip.h"
#include "session/net/CIMPacketFrame.h"
#include "session/net/CIMPacketHeader.h"

#include <cstring>

namespace {

constexpr size_t kFrameExtra = CIMPacketHeader::HEADER_SIZE + CIMPacketHeader::CRC_SIZE;
// A packet buffer grown past this by one large text is given back before the next packet.
constexpr size_t kKeptBuffer = 4u << 20;

bool fail(CIMPacketCipher::Failure *failure, CIMPacketCipher::Failure what)
{
    if (failure)
        *failure = what;
    return false;
}

bool succeed(CIMPacketCipher::Failure *failure)
{
    if (failure)
        *failure = CIMPacketCipher::None;
    return true;
}

} // namespace

CIMPacketCodec::CIMPacketCodec()
    : m_zip(new CGZipStream)
    , m_encrypt(new CCryptAesContext(CCryptAesContext::Encrypt))
    , m_decrypt(new CCryptAesContext(CCryptAesContext::Decrypt))
{
}

CIMPacketCodec::~CIMPacketCodec() = default;

// Swapping with an empty string gives the memory back, where clear() could keep the capacity. The
// contents go too, so this runs only at the start of an operation, before anything new is written.
void CIMPacketCodec::keepSmall()
{
    if (m_packet.capacity() > kKeptBuffer)
        std::string().swap(m_packet);
    if (m_plain.capacity() > kKeptBuffer)
        std::string().swap(m_plain);
}

// Bytes before `offset` are left for the caller to fill. On failure `length` is not set and
// m_packet may hold a half-made body.
bool CIMPacketCodec::sealInto(const std::string &key, const char *text, uint32_t n, size_t offset,
    uint32_t &length, Failure *failure)
{
    // The text and its NUL are compressed, zero-padded to whole blocks and encrypted in place.
    if (n >= CGZip::kMaxOutput)
        return fail(failure, CIMPacketCipher::Compress);
    if (m_zip->compress(text, n, m_packet, offset, true) != 0)
        return fail(failure, CIMPacketCipher::Compress);
    const uint32_t compressed = static_cast<uint32_t>(m_packet.size() - offset);
    if (compressed > CCryptAes::kMaxLength)
        return fail(failure, CIMPacketCipher::Encrypt);
    const uint32_t padded = CCryptAes::paddedLength(compressed);
    // Resize before taking the pointer below, since growing may move the buffer. 61 compressed
    // bytes become 64, the last three zero.
    m_packet.resize(offset + padded, '\0');
    char *body = &m_packet[offset];
    if (!m_encrypt->run(key, body, body, padded))
        return fail(failure, CIMPacketCipher::Encrypt);
    length = padded;
    return succeed(failure);
}

bool CIMPacketCodec::encodePacket(
    char type, const char *text, uint32_t n, bool encrypt, const std::string &key, Failure *failure)
{
    keepSmall();
    uint32_t length = n;
    if (encrypt) {
        if (!sealInto(key, text, n, CIMPacketHeader::HEADER_SIZE, length, failure))
            return false;
        // Adds the two CRC bytes behind the body; a 64-byte body after the 5-byte header makes 71.
        m_packet.resize(length + kFrameExtra);
    } else {
        // Summed as size_t, so that a 64-bit build cannot wrap a length near the 32-bit limit into
        // a small one.
        if (size_t(n) + kFrameExtra > size_t(INT32_MAX))
            return fail(failure, CIMPacketCipher::Encrypt);
        m_packet.resize(n + kFrameExtra);
        if (n > 0)
            std::memcpy(&m_packet[CIMPacketHeader::HEADER_SIZE], text, n);
        succeed(failure);
    }
    // The header must announce the length of the encrypted body, hence `length` and not n.
    CIMPacketFrame::seal(type, &m_packet[0], length);
    return true;
}

bool CIMPacketCodec::encrypt(
    const std::string &key, const char *text, uint32_t n, QByteArray &out, Failure *failure)
{
    keepSmall();
    uint32_t length = 0;
    if (!sealInto(key, text, n, 0, length, failure))
        return false;
    out = QByteArray(m_packet.data(), static_cast<int>(length));
    return true;
}

bool CIMPacketCodec::decrypt(
    const std::string &key, const char *body, uint32_t n, std::string &out, Failure *failure)
{
    keepSmall();
    if (n > CCryptAes::kMaxLength)
        return fail(failure, CIMPacketCipher::Decrypt);
    m_plain.resize(n);
    if (!m_decrypt->run(key, body, &m_plain[0], n))
        return fail(failure, CIMPacketCipher::Decrypt);
    // n still counts the zero padding behind the gzip data. `out` is not touched before this step,
    // so a failed decryption leaves it as it was.
    if (m_zip->decompress(m_plain.data(), n, out) != 0)
        return fail(failure, CIMPacketCipher::Decompress);
    return succeed(failure);
}
