// Packet codec path of the message session (gzip then AES-128-CBC, and back) beside the same
// work done with bare zlib and OpenSSL EVP calls, on the same input in the same run.
#include "runtime/CCryptAes.h"
#include "runtime/CGZip.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kKey = "0123456789abcdef";

std::string jsonText(size_t size)
{
    std::string s = "{\"sid\":\"im\",\"cid\":\"msg\",\"list\":[";
    for (int i = 0; s.size() + 160 < size; ++i) {
        s += "{\"mid\":\"" + std::to_string(6000000011LL + i * 7919LL) + "\",\"fId\":\"user"
            + std::to_string(i % 37)
            + "\",\"scene\":\"p2p\",\"type\":1,\"timestamp\":" + std::to_string(1700000000 + i * 13)
            + ",\"body\":\"meeting moved to room " + std::to_string(i * 3 % 101) + "\"},";
    }
    s += "{}]}";
    s.resize(size, ' ');
    s.push_back('\0'); // the session sends the text with its NUL
    return s;
}

boost::shared_array<char> toArray(const std::string &bytes)
{
    boost::shared_array<char> a(new char[bytes.size()]);
    std::memcpy(a.get(), bytes.data(), bytes.size());
    return a;
}

// ---- our codec -------------------------------------------------------------------------

bool codecEncode(const std::string &text, boost::shared_array<char> &data, uint32_t &length)
{
    data = toArray(text);
    length = uint32_t(text.size());
    return CGZip::gzcompress(data, length) == 0 && CCryptAes::aes_encrypt(kKey, data, &length) == 0;
}

// A JSON text and its encoded packet.
struct Packet
{
    explicit Packet(size_t size)
        : text(jsonText(size))
    {
        codecEncode(text, data, length);
    }
    std::string text;
    boost::shared_array<char> data;
    uint32_t length = 0;
};

void BM_CodecEncode(benchmark::State &state)
{
    const std::string text = jsonText(size_t(state.range(0)));
    for (auto _ : state) {
        boost::shared_array<char> data;
        uint32_t length = 0;
        if (!codecEncode(text, data, length))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(data.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_CodecDecode(benchmark::State &state)
{
    const Packet p(size_t(state.range(0)));
    const std::string &text = p.text;
    const uint32_t packetLength = p.length;
    for (auto _ : state) {
        boost::shared_array<char> data = toArray(std::string(p.data.get(), packetLength));
        uint32_t length = packetLength;
        if (CCryptAes::aes_decrypt(kKey, data, &length) != 0
            || CGZip::gzdecompress(data, length) != 0)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(data.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// ---- bare libraries --------------------------------------------------------------------

bool rawAes(const unsigned char *in, int length, unsigned char *out, bool encrypt)
{
    static const unsigned char iv[16] = {};
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int n = 0, tail = 0;
    bool ok = ctx
        && EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr,
               reinterpret_cast<const unsigned char *>(kKey.data()), iv, encrypt ? 1 : 0)
            == 1
        && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1
        && EVP_CipherUpdate(ctx, out, &n, in, length) == 1
        && EVP_CipherFinal_ex(ctx, out + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

void BM_RawEncode(benchmark::State &state)
{
    const std::string text = jsonText(size_t(state.range(0)));
    for (auto _ : state) {
        z_stream zs {};
        deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
        std::vector<unsigned char> gz(deflateBound(&zs, uLong(text.size())));
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
        zs.avail_in = uInt(text.size());
        zs.next_out = gz.data();
        zs.avail_out = uInt(gz.size());
        if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("deflate failed");
        const uint32_t length = uint32_t(zs.total_out);
        deflateEnd(&zs);

        const uint32_t padded = CCryptAes::paddedLength(length);
        gz.resize(padded, 0);
        std::vector<unsigned char> out(padded);
        if (!rawAes(gz.data(), int(padded), out.data(), true))
            state.SkipWithError("encrypt failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_RawDecode(benchmark::State &state)
{
    const Packet p(size_t(state.range(0)));
    const std::string &text = p.text;
    const uint32_t packetLength = p.length;
    for (auto _ : state) {
        std::vector<unsigned char> in(p.data.get(), p.data.get() + packetLength);
        std::vector<unsigned char> plain(packetLength);
        if (!rawAes(in.data(), int(packetLength), plain.data(), false))
            state.SkipWithError("decrypt failed");
        std::vector<unsigned char> out(text.size()); // the bare call knows the size
        z_stream zs {};
        inflateInit2(&zs, 31);
        zs.next_in = plain.data();
        zs.avail_in = packetLength;
        zs.next_out = out.data();
        zs.avail_out = uInt(out.size());
        if (inflate(&zs, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("inflate failed");
        inflateEnd(&zs);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

BENCHMARK(BM_CodecEncode)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_RawEncode)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_CodecDecode)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_RawDecode)->Arg(1024)->Arg(64 * 1024);

BENCHMARK_MAIN();
