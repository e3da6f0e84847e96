#pragma once

#include "runtime/KxCore2Global.h"
#include "session/net/CIMPacketCipher.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <string>

class CCryptAesContext;
class CGZipStream;

// The packet codec of one connection: a deflate and an inflate stream, one cipher context per
// direction and the buffer of the last packet, all kept and reset per packet, so a packet costs
// what zlib and OpenSSL cost and no set-up. The bytes are those of CIMPacketFrame::encode and
// CIMPacketCipher, whatever came before (a packet that failed included). One thread at a time.
class KXCORE2_EXPORT CIMPacketCodec
{
public:
    using Failure = CIMPacketCipher::Failure;

    CIMPacketCodec();
    ~CIMPacketCodec();
    CIMPacketCodec(const CIMPacketCodec &) = delete;
    CIMPacketCodec &operator=(const CIMPacketCodec &) = delete;

    // The whole packet of `type` whose body is the n bytes of text, or with `encrypt` their
    // encrypted form. It stays readable through packetData() and packetSize() until the next call.
    bool encodePacket(char type, const char *text, uint32_t n, bool encrypt, const std::string &key,
        Failure *failure = nullptr);
    const char *packetData() const { return m_packet.data(); }
    uint32_t packetSize() const { return static_cast<uint32_t>(m_packet.size()); }

    // As CIMPacketCipher::encrypt and decrypt.
    bool encrypt(const std::string &key, const char *text, uint32_t n, QByteArray &out,
        Failure *failure = nullptr);
    bool decrypt(const std::string &key, const char *body, uint32_t n, std::string &out,
        Failure *failure = nullptr);

private:
    // Writes the encrypted body of the text into m_packet from `offset` on and returns its length.
    bool sealInto(const std::string &key, const char *text, uint32_t n, size_t offset,
        uint32_t &length, Failure *failure);
    void keepSmall();

    std::unique_ptr<CGZipStream> m_zip;
    std::unique_ptr<CCryptAesContext> m_encrypt;
    std::unique_ptr<CCryptAesContext> m_decrypt;
    std::string m_packet;
    std::string m_plain; // a received body after decryption
};
