#include "runtime/CGZip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Output buffer from malloc so it can grow with realloc and be handed to the caller's
// shared_array without a final copy.
class GrowBuffer
{
public:
    explicit GrowBuffer(size_t capacity)
        : m_data(static_cast<char *>(std::malloc(std::max<size_t>(capacity, 1))))
        , m_capacity(m_data ? capacity : 0)
    {
    }
    ~GrowBuffer() { std::free(m_data); }
    GrowBuffer(const GrowBuffer &) = delete;
    GrowBuffer &operator=(const GrowBuffer &) = delete;

    bool valid() const { return m_data != nullptr; }
    char *data() const { return m_data; }
    size_t capacity() const { return m_capacity; }

    bool resize(size_t capacity)
    {
        char *p = static_cast<char *>(std::realloc(m_data, std::max<size_t>(capacity, 1)));
        if (!p)
            return false;
        m_data = p;
        m_capacity = capacity;
        return true;
    }

    // Trims to `used` bytes and gives the memory to a shared_array.
    boost::shared_array<char> release(size_t used)
    {
        if (used + 4096 < m_capacity)
            resize(used); // a failed shrink keeps the larger block, which is still valid
        char *p = m_data;
        m_data = nullptr;
        m_capacity = 0;
        return boost::shared_array<char>(p, &std::free);
    }

private:
    char *m_data;
    size_t m_capacity;
};

} // namespace

int CGZip::gzcompress(boost::shared_array<char> &data, uint32_t &length)
{
    if (!data && length > 0)
        return -1;

    z_stream zs;
    std::memset(&zs, 0, sizeof(zs));
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return -1;

    // deflateBound covers the gzip header and trailer once the stream is set up, so a single
    // finishing call suffices unless the cap is smaller.
    const size_t capacity = std::min<uLong>(deflateBound(&zs, length), kMaxOutput);
    GrowBuffer out(capacity);
    if (!out.valid()) {
        deflateEnd(&zs);
        return -1;
    }

    zs.next_in = reinterpret_cast<Bytef *>(data.get());
    zs.avail_in = length;
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(capacity);

    while (zs.avail_in > 0 && zs.avail_out > 0) {
        if (deflate(&zs, Z_NO_FLUSH) != Z_OK) {
            deflateEnd(&zs);
            return -1;
        }
    }
    if (zs.avail_in > 0) {
        const int left = static_cast<int>(std::min<uInt>(zs.avail_in, INT32_MAX));
        deflateEnd(&zs);
        return left;
    }
    for (;;) {
        const int rc = deflate(&zs, Z_FINISH);
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK) { // Z_BUF_ERROR: no room left for the rest of the stream
            deflateEnd(&zs);
            return -1;
        }
    }
    const size_t produced = zs.total_out;
    if (deflateEnd(&zs) != Z_OK)
        return -1;

    data = out.release(produced);
    length = static_cast<uint32_t>(produced);
    return 0;
}

int CGZip::gzdecompress(boost::shared_array<char> &data, uint32_t &length)
{
    if (!data || length == 0)
        return -1; // an empty input holds no gzip header

    z_stream zs;
    std::memset(&zs, 0, sizeof(zs));
    if (inflateInit2(&zs, 31) != Z_OK)
        return -1;

    // JSON compresses about five to ten times; start there and grow, so a small packet does
    // not pin the whole cap.
    size_t capacity = std::min<size_t>(std::max<size_t>(size_t(length) * 8, 4096), kMaxOutput);
    GrowBuffer out(capacity);
    if (!out.valid()) {
        inflateEnd(&zs);
        return -1;
    }

    zs.next_in = reinterpret_cast<Bytef *>(data.get());
    zs.avail_in = length;
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(capacity);

    bool complete = false;
    for (;;) {
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            complete = true;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            break; // damaged data, wrong header, out of memory
        if (rc == Z_BUF_ERROR && zs.avail_out > 0)
            break; // no progress possible: the input ended inside the stream
        if (zs.avail_out == 0) {
            if (zs.total_out >= kMaxOutput) {
                complete = true; // the cap cuts the content off; the result is the cap
                break;
            }
            const size_t grown = std::min<size_t>(capacity * 2, kMaxOutput);
            if (!out.resize(grown))
                break;
            zs.next_out = reinterpret_cast<Bytef *>(out.data() + zs.total_out);
            zs.avail_out = static_cast<uInt>(grown - zs.total_out);
            capacity = grown;
            continue;
        }
        if (zs.avail_in == 0)
            break; // input used up before the stream ended: truncated
    }
    const size_t produced = zs.total_out;
    inflateEnd(&zs);
    if (!complete)
        return -1;

    data = out.release(produced);
    length = static_cast<uint32_t>(produced);
    return 0;
}
