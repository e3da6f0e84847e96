#pragma once

#include "runtime/KxCore2Global.h"

#include <boost/shared_array.hpp>

#include <cstdint>
#include <memory>
#include <string>

// Whole-packet gzip (RFC 1952) in memory. Both calls work in place: on success the caller's
// handle is replaced by a new buffer sized to the result; on failure both arguments stay.
// Each call sets up a stream of its own; code that handles packet after packet keeps a
// CGZipStream instead.
class KXCORE2_EXPORT CGZip
{
public:
    // Most bytes either call produces.
    static constexpr uint32_t kMaxOutput = 51200000;

    // 0 on success, -1 on a zlib error, or the count of input bytes left over when the
    // output would exceed kMaxOutput. Callers treat any non-zero result as failure.
    static int gzcompress(boost::shared_array<char> &data, uint32_t &length);
    // 0 on success, -1 when the input is not a complete gzip stream. Bytes after the end of
    // the stream (the cipher's zero padding) are ignored. Output beyond kMaxOutput is cut
    // off: the result is then exactly kMaxOutput bytes.
    static int gzdecompress(boost::shared_array<char> &data, uint32_t &length);
};

// A deflate and an inflate stream kept from packet to packet. Each call resets its stream
// (deflateReset, inflateReset) where CGZip sets one up and frees it again: zlib's deflate state
// is some 270 KB, and allocating and faulting it in costs several times the compression of a
// small packet. Results, limits and return values are those of CGZip, byte for byte; a stream
// left broken by bad input is reset by the next call. One thread at a time.
class KXCORE2_EXPORT CGZipStream
{
public:
    CGZipStream();
    ~CGZipStream();
    CGZipStream(const CGZipStream &) = delete;
    CGZipStream &operator=(const CGZipStream &) = delete;

    // The gzip stream of the n bytes at data, followed by one NUL byte when withNul is set (the
    // session's texts travel with their NUL), written into out from offset on; out is resized to
    // offset plus the stream's length. Returns as CGZip::gzcompress; on failure out's bytes from
    // offset on are undefined.
    int compress(
        const char *data, uint32_t n, std::string &out, size_t offset = 0, bool withNul = false);
    // The content of the gzip stream at data into out. Returns as CGZip::gzdecompress; on
    // failure out stays as it was.
    int decompress(const char *data, uint32_t n, std::string &out);

private:
    friend class CGZip;
    // Inflates into the kept buffer; on success its first `produced` bytes are the content.
    int inflateKept(const char *data, uint32_t n, size_t &produced);
    void trimKept();
    const char *kept() const;

    struct Streams;
    std::unique_ptr<Streams> m_p;
};
