#include "session/net/CIMPacketCipher.h"

#include "session/net/CIMPacketCodec.h"

// Fresh streams for every call: the message session keeps a CIMPacketCodec instead.
bool CIMPacketCipher::encrypt(const std::string &key, const char *text, uint32_t n,
                              QByteArray &out, Failure *failure)
{
    CIMPacketCodec codec;
    return codec.encrypt(key, text, n, out, failure);
}

bool CIMPacketCipher::decrypt(const std::string &key, const char *body, uint32_t n,
                              std::string &out, Failure *failure)
{
    CIMPacketCodec codec;
    return codec.decrypt(key, body, n, out, failure);
}
