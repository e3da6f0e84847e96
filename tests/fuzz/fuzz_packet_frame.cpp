// The IM packet frame reader and the encrypted body path, on bytes as a server may send them.
// Properties: the stream read whole and read in pieces gives the same packets and stops at the
// same place; every packet accounts for exactly its own bytes; an encrypted body that opens
// seals and opens again to the same text.
#include "FuzzSupport.h"

#include "session/net/CIMPacketCipher.h"
#include "session/net/CIMPacketFrame.h"

#include <string>
#include <vector>

namespace {

// Small, so a hostile length shows as Oversized instead of a long wait for bytes.
const uint32_t kMaxBody = 1 << 16;

struct Reading
{
    std::vector<CIMRawPacket> packets;
    bool oversized = false;
    bool headerPending = false; // a header read whose body has not all arrived
    qint64 consumed = 0;
};

// Takes every packet out of the device; false once the reader reports an oversized header.
bool drain(CIMPacketFrameReader &reader, kxfuzz::PieceDevice &device, Reading &out)
{
    for (;;) {
        CIMRawPacket packet;
        const CIMPacketFrameReader::Result r = reader.next(device, packet);
        if (r == CIMPacketFrameReader::NeedMore)
            return true;
        if (r == CIMPacketFrameReader::Oversized) {
            out.oversized = true;
            return false;
        }
        out.packets.push_back(packet);
    }
}

Reading readWhole(const uint8_t *data, size_t size)
{
    Reading out;
    kxfuzz::PieceDevice device;
    CIMPacketFrameReader reader;
    reader.setMaxBodyLength(kMaxBody);
    device.feed(reinterpret_cast<const char *>(data), size);
    drain(reader, device, out);
    out.consumed = device.consumed();
    out.headerPending = reader.isHeaderPending() && !out.oversized;
    return out;
}

Reading readInPieces(const uint8_t *data, size_t size, uint8_t seed)
{
    Reading out;
    kxfuzz::PieceDevice device;
    CIMPacketFrameReader reader;
    reader.setMaxBodyLength(kMaxBody);
    kxfuzz::PieceSizes pieces(seed);
    size_t at = 0;
    while (at < size) {
        const size_t n = std::min(pieces.next(), size - at);
        device.feed(reinterpret_cast<const char *>(data) + at, n);
        at += n;
        if (!drain(reader, device, out))
            break;
    }
    out.consumed = device.consumed();
    out.headerPending = reader.isHeaderPending() && !out.oversized;
    return out;
}

bool samePacket(const CIMRawPacket &a, const CIMRawPacket &b)
{
    return a.type == b.type && a.body == b.body && a.crc[0] == b.crc[0] && a.crc[1] == b.crc[1];
}

void checkEncryptedBody(const CIMRawPacket &packet)
{
    if (packet.type != IM_PACKET_ENCRYPTED || !CIMPacketFrame::crcAccepted(packet))
        return;
    std::string text;
    if (!CIMPacketCipher::decrypt(kxfuzz::sessionKey(), packet.body.constData(),
                                  static_cast<uint32_t>(packet.body.size()), text))
        return;
    // The peer's NUL terminator is part of what decrypt gives back.
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    QByteArray sealed;
    KX_FUZZ_CHECK(CIMPacketCipher::encrypt(kxfuzz::sessionKey(), text.data(),
                                           static_cast<uint32_t>(text.size()), sealed),
                  "a text that was opened cannot be sealed again");
    std::string again;
    KX_FUZZ_CHECK(CIMPacketCipher::decrypt(kxfuzz::sessionKey(), sealed.constData(),
                                           static_cast<uint32_t>(sealed.size()), again),
                  "our own sealed body does not open");
    KX_FUZZ_CHECK(again == text + '\0', "sealed and opened text differs");
    // Framed by us, it reads back as itself.
    const QByteArray frame = CIMPacketFrame::encode(IM_PACKET_ENCRYPTED, sealed);
    Reading reread = readWhole(reinterpret_cast<const uint8_t *>(frame.constData()),
                               static_cast<size_t>(frame.size()));
    KX_FUZZ_CHECK(reread.packets.size() == 1 && reread.packets[0].body == sealed
                      && CIMPacketFrame::crcAccepted(reread.packets[0]),
                  "our own frame does not read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t seed = data[0];
    ++data;
    --size;

    const Reading whole = readWhole(data, size);
    const Reading pieces = readInPieces(data, size, seed);
    KX_FUZZ_CHECK(whole.packets.size() == pieces.packets.size(), "packet counts differ");
    for (size_t i = 0; i < whole.packets.size(); ++i)
        KX_FUZZ_CHECK(samePacket(whole.packets[i], pieces.packets[i]), "packets differ");
    KX_FUZZ_CHECK(whole.oversized == pieces.oversized, "only one reading stopped at a header");
    KX_FUZZ_CHECK(whole.headerPending == pieces.headerPending, "only one reading waits for a body");

    // Each packet used its header, body and CRC bytes; an oversized stop used its header and
    // nothing after it. Otherwise the reader takes every byte: what follows the last packet is
    // the start of the next one, which the reader keeps until the rest arrives.
    qint64 used = 0;
    for (const CIMRawPacket &p : whole.packets)
        used += CIMPacketHeader::HEADER_SIZE + p.body.size() + CIMPacketHeader::CRC_SIZE;
    if (whole.oversized)
        used += CIMPacketHeader::HEADER_SIZE;
    else
        used = static_cast<qint64>(size);
    KX_FUZZ_CHECK(whole.consumed == used, "the reader took bytes that belong to no packet");
    KX_FUZZ_CHECK(pieces.consumed == used, "the pieces reader took bytes of no packet");

    for (const CIMRawPacket &p : whole.packets) {
        KX_FUZZ_CHECK(static_cast<uint32_t>(p.body.size()) <= kMaxBody, "body above the bound");
        checkEncryptedBody(p);
    }
    return 0;
}
