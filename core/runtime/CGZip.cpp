#include "runtime/CGZip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

constexpr int kGzipWindowBits = 31; // 32 KB window, gzip header and trailer

// An inflate buffer grown past this for one large packet is given back afterwards, so one
// packet of many megabytes does not pin its memory for the life of the stream.
constexpr size_t kKeptBuffer = 4u << 20;

boost::shared_array<char> toSharedArray(const char *bytes, size_t n)
{
    boost::shared_array<char> array(new char[std::max<size_t>(n, 1)]);
    std::memcpy(array.get(), bytes, n);
    return array;
}

// A zlib stream set up on first use and reset for every later packet; set up again when a reset
// is refused.
struct KeptStream
{
    z_stream zs {};
    bool set = false;
    bool used = false;

    z_stream *fresh(
        int (*reset)(z_streamp), int (*end)(z_streamp), const std::function<int(z_streamp)> &init)
    {
        if (set && used) {
            if (reset(&zs) == Z_OK)
                return &zs;
            end(&zs);
            set = false;
        }
        if (!set) {
            std::memset(&zs, 0, sizeof(zs));
            if (init(&zs) != Z_OK)
                return nullptr;
            set = true;
        }
        used = true;
        return &zs;
    }
};

} // namespace

struct CGZipStream::Streams
{
    KeptStream deflater;
    KeptStream inflater;
    std::string inflated;

    ~Streams()
    {
        if (deflater.set)
            deflateEnd(&deflater.zs);
        if (inflater.set)
            inflateEnd(&inflater.zs);
    }

    z_stream *freshDeflater()
    {
        return deflater.fresh(deflateReset, deflateEnd, [](z_streamp zs) {
            return deflateInit2(
                zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
        });
    }

    z_stream *freshInflater()
    {
        return inflater.fresh(inflateReset, inflateEnd,
            [](z_streamp zs) { return inflateInit2(zs, kGzipWindowBits); });
    }
};

CGZipStream::CGZipStream()
    : m_p(new Streams)
{
}

CGZipStream::~CGZipStream() = default;

int CGZipStream::compress(
    const char *data, uint32_t n, std::string &out, size_t offset, bool withNul)
{
    if (!data && n > 0)
        return -1;
    const uint64_t total = uint64_t(n) + (withNul ? 1 : 0);
    if (total > UINT32_MAX)
        return -1;
    z_stream *zs = m_p->freshDeflater();
    if (!zs)
        return -1;

    // deflateBound covers the gzip header and trailer once the stream is set up, so a single
    // finishing call suffices unless the cap is smaller.
    const size_t capacity = std::min<uLong>(deflateBound(zs, uLong(total)), CGZip::kMaxOutput);
    out.resize(offset + capacity);
    zs->next_out = reinterpret_cast<Bytef *>(&out[offset]);
    zs->avail_out = static_cast<uInt>(capacity);

    static const char nul = '\0';
    const struct
    {
        const char *bytes;
        uint32_t count;
    } pieces[2] = { { data, n }, { &nul, withNul ? 1u : 0u } };
    uint64_t consumed = 0;
    for (const auto &piece : pieces) {
        zs->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.bytes));
        zs->avail_in = piece.count;
        while (zs->avail_in > 0 && zs->avail_out > 0) {
            if (deflate(zs, Z_NO_FLUSH) != Z_OK)
                return -1;
        }
        consumed += piece.count - zs->avail_in;
        if (zs->avail_in > 0)
            return static_cast<int>(std::min<uint64_t>(total - consumed, INT32_MAX));
    }
    for (;;) {
        const int rc = deflate(zs, Z_FINISH);
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK) // Z_BUF_ERROR: no room left for the rest of the stream
            return -1;
    }
    out.resize(offset + zs->total_out);
    return 0;
}

int CGZipStream::decompress(const char *data, uint32_t n, std::string &out)
{
    size_t produced = 0;
    const int rc = inflateKept(data, n, produced);
    if (rc == 0)
        out.assign(kept(), produced);
    trimKept();
    return rc;
}

const char *CGZipStream::kept() const
{
    return m_p->inflated.data();
}

void CGZipStream::trimKept()
{
    if (m_p->inflated.size() > kKeptBuffer)
        std::string().swap(m_p->inflated);
}

int CGZipStream::inflateKept(const char *data, uint32_t n, size_t &produced)
{
    if (!data || n == 0)
        return -1; // an empty input holds no gzip header
    z_stream *zs = m_p->freshInflater();
    if (!zs)
        return -1;

    // JSON compresses about five to ten times; start there and grow, so a small packet does
    // not pin the whole cap. A buffer kept from an earlier packet is used as it is.
    std::string &buffer = m_p->inflated;
    const size_t first = std::min<size_t>(std::max<size_t>(size_t(n) * 8, 4096), CGZip::kMaxOutput);
    if (buffer.size() < first)
        buffer.resize(first);
    size_t capacity = buffer.size();

    zs->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    zs->avail_in = n;
    zs->next_out = reinterpret_cast<Bytef *>(&buffer[0]);
    zs->avail_out = static_cast<uInt>(capacity);

    bool complete = false;
    for (;;) {
        const int rc = inflate(zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            complete = true;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            break; // damaged data, wrong header, out of memory
        if (rc == Z_BUF_ERROR && zs->avail_out > 0)
            break; // no progress possible: the input ended inside the stream
        if (zs->avail_out == 0) {
            if (zs->total_out >= CGZip::kMaxOutput) {
                complete = true; // the cap cuts the content off; the result is the cap
                break;
            }
            const size_t grown = std::min<size_t>(capacity * 2, CGZip::kMaxOutput);
            buffer.resize(grown);
            zs->next_out = reinterpret_cast<Bytef *>(&buffer[zs->total_out]);
            zs->avail_out = static_cast<uInt>(grown - zs->total_out);
            capacity = grown;
            continue;
        }
        if (zs->avail_in == 0)
            break; // input used up before the stream ended: truncated
    }
    produced = zs->total_out;
    return complete ? 0 : -1;
}

int CGZip::gzcompress(boost::shared_array<char> &data, uint32_t &length)
{
    if (!data && length > 0)
        return -1;
    CGZipStream stream;
    std::string out;
    const int rc = stream.compress(data.get(), length, out);
    if (rc != 0)
        return rc;
    data = toSharedArray(out.data(), out.size());
    length = static_cast<uint32_t>(out.size());
    return 0;
}

int CGZip::gzdecompress(boost::shared_array<char> &data, uint32_t &length)
{
    if (!data || length == 0)
        return -1;
    CGZipStream stream;
    size_t produced = 0;
    if (stream.inflateKept(data.get(), length, produced) != 0)
        return -1;
    data = toSharedArray(stream.kept(), produced);
    length = static_cast<uint32_t>(produced);
    return 0;
}
