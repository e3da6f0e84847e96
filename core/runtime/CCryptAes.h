#pragma once

#include "runtime/KxCore2Global.h"

#include <boost/shared_array.hpp>

#include <cstdint>
#include <string>

// AES-128-CBC for message-session packet bodies. The peer expects a zero IV and zero padding
// (no PKCS#7), so both ends must agree on the padded length rule below.
class KXCORE2_EXPORT CCryptAes
{
public:
    // Largest body either direction accepts.
    static constexpr uint32_t kMaxLength = 204800;
    // Bytes of the key text that form the AES-128 key.
    static constexpr size_t kKeyLength = 16;

    // Length the encrypted form of `length` plain bytes takes: 16 up to 16 bytes, otherwise
    // (length / 16 + 1) * 16, so 32 becomes 48.
    static uint32_t paddedLength(uint32_t length);

    // On success replace `data` by a new array holding the result, update `*length` and
    // return 0. On failure return -1 and leave both untouched.
    static int aes_encrypt(
        const std::string &key, boost::shared_array<char> &data, uint32_t *length);
    // The zero padding added by the sender stays in the plain text.
    static int aes_decrypt(
        const std::string &key, boost::shared_array<char> &data, uint32_t *length);
};

struct evp_cipher_ctx_st;

// One AES-128-CBC context kept for the packets of one direction: the cipher is fetched once, the
// key is set up again only when it changes, and every call starts from the zero IV, so the bytes
// are those of CCryptAes. One thread at a time.
class KXCORE2_EXPORT CCryptAesContext
{
public:
    enum Direction { Encrypt, Decrypt };

    explicit CCryptAesContext(Direction direction);
    ~CCryptAesContext();
    CCryptAesContext(const CCryptAesContext &) = delete;
    CCryptAesContext &operator=(const CCryptAesContext &) = delete;

    // Runs over `length` bytes (a whole number of blocks) from `in` to `out`, which may be the
    // same buffer. False when the key is shorter than CCryptAes::kKeyLength, the length is not
    // whole blocks or the library fails. The callers apply CCryptAes::kMaxLength.
    bool run(const std::string &key, const char *in, char *out, uint32_t length);

private:
    bool setKey(const std::string &key);

    evp_cipher_ctx_st *m_ctx;
    Direction m_direction;
    std::string m_key; // the key the context is set up with; empty before
};
