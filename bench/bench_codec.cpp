// The packet body codec of the message session (gzip of the text and its NUL, then AES-128-CBC;
// and back) from 100 B to 1 MB: the session's kept codec, and the one-call helpers that set up
// their streams per call, each beside the same work done with bare zlib and OpenSSL calls on
// reused streams, on the same input in the same run. The allocator is left as shipped.
#include "KxBenchRatios.h"
#include "KxRawCodec.h"
#include "runtime/CCryptAes.h"
#include "runtime/CGZip.h"
#include "session/net/CIMPacketCodec.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kKey = "0123456789abcdef";
const int64_t kSizes[] = { 100, 1024, 10 * 1024, 100 * 1024, 1024 * 1024 };

// A message list of the given size: compresses about as well as the server's pushes do.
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
    return s;
}

std::string sealed(const std::string &text)
{
    kxbench::RawCodec raw(kKey);
    std::vector<unsigned char> out;
    const size_t n = raw.encode(text.data(), text.size(), out);
    return std::string(reinterpret_cast<const char *>(out.data()), n);
}

void BM_CodecEncode(benchmark::State &state)
{
    const std::string text = jsonText(size_t(state.range(0)));
    CIMPacketCodec codec;
    QByteArray body;
    for (auto _ : state) {
        if (!codec.encrypt(kKey, text.data(), uint32_t(text.size()), body))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(body.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_CodecDecode(benchmark::State &state)
{
    const std::string text = jsonText(size_t(state.range(0)));
    const std::string body = sealed(text);
    CIMPacketCodec codec;
    std::string out;
    for (auto _ : state) {
        if (!codec.decrypt(kKey, body.data(), uint32_t(body.size()), out))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The runtime's one-call helpers: a stream and a context set up and freed per call.
void BM_OneCallEncode(benchmark::State &state)
{
    std::string text = jsonText(size_t(state.range(0)));
    text.push_back('\0');
    for (auto _ : state) {
        boost::shared_array<char> data(new char[text.size()]);
        std::memcpy(data.get(), text.data(), text.size());
        uint32_t length = uint32_t(text.size());
        if (CGZip::gzcompress(data, length) != 0
            || CCryptAes::aes_encrypt(kKey, data, &length) != 0)
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(data.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_RawEncode(benchmark::State &state)
{
    const std::string text = jsonText(size_t(state.range(0)));
    kxbench::RawCodec raw(kKey);
    std::vector<unsigned char> out;
    for (auto _ : state) {
        if (raw.encode(text.data(), text.size(), out) == 0)
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_RawDecode(benchmark::State &state)
{
    const std::string text = jsonText(size_t(state.range(0)));
    const std::string body = sealed(text);
    kxbench::RawCodec raw(kKey);
    std::vector<unsigned char> plain;
    std::vector<char> out;
    for (auto _ : state) {
        if (raw.decode(
                reinterpret_cast<const unsigned char *>(body.data()), body.size(), plain, out)
            != text.size() + 1)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int64_t size : kSizes)
        b->Arg(size);
}

std::vector<kxbench::Ratio> ratios()
{
    std::vector<kxbench::Ratio> out;
    for (int64_t size : kSizes) {
        const std::string arg = "/" + std::to_string(size);
        out.push_back({ "encode " + std::to_string(size) + " B, kept codec / raw",
            "BM_CodecEncode" + arg, "BM_RawEncode" + arg, "", 1.2 });
        out.push_back({ "decode " + std::to_string(size) + " B, kept codec / raw",
            "BM_CodecDecode" + arg, "BM_RawDecode" + arg, "", 1.2 });
    }
    for (int64_t size : kSizes) {
        const std::string arg = "/" + std::to_string(size);
        out.push_back({ "encode " + std::to_string(size) + " B, one-call helpers / raw",
            "BM_OneCallEncode" + arg, "BM_RawEncode" + arg, "", 0 });
    }
    return out;
}

} // namespace

BENCHMARK(BM_CodecEncode)->Apply(sizes);
BENCHMARK(BM_RawEncode)->Apply(sizes);
BENCHMARK(BM_OneCallEncode)->Apply(sizes);
BENCHMARK(BM_CodecDecode)->Apply(sizes);
BENCHMARK(BM_RawDecode)->Apply(sizes);

int main(int argc, char **argv)
{
    return kxbench::runBenchmarks(argc, argv, ratios());
}
