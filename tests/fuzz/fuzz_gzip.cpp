// Whole-packet gzip. Properties: what decompresses, compresses and decompresses again to the
// same bytes; any input compresses and decompresses to itself; failures leave the arguments.
#include "FuzzSupport.h"

#include "runtime/CGZip.h"

#include <boost/shared_array.hpp>

#include <vector>

namespace {

boost::shared_array<char> copyOf(const uint8_t *data, size_t size)
{
    boost::shared_array<char> out(new char[size ? size : 1]);
    if (size)
        std::memcpy(out.get(), data, size);
    return out;
}

bool sameBytes(const boost::shared_array<char> &a, uint32_t na, const uint8_t *b, size_t nb)
{
    return na == nb && (nb == 0 || std::memcmp(a.get(), b, nb) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // As received: a gzip stream (with the cipher's padding after it, perhaps).
    boost::shared_array<char> received = copyOf(data, size);
    const char *before = received.get();
    uint32_t length = static_cast<uint32_t>(size);
    if (CGZip::gzdecompress(received, length) == 0) {
        KX_FUZZ_CHECK(length <= CGZip::kMaxOutput, "output above the cap");
        const std::vector<uint8_t> plain(received.get(), received.get() + length);
        if (length < CGZip::kMaxOutput) {
            uint32_t n = length;
            KX_FUZZ_CHECK(CGZip::gzcompress(received, n) == 0, "decompressed bytes do not compress");
            KX_FUZZ_CHECK(CGZip::gzdecompress(received, n) == 0, "our own stream does not open");
            KX_FUZZ_CHECK(sameBytes(received, n, plain.data(), plain.size()),
                          "recompressed bytes differ");
        }
    } else {
        KX_FUZZ_CHECK(received.get() == before && length == size, "a failure changed the input");
    }

    // As sent: any bytes.
    boost::shared_array<char> sent = copyOf(data, size);
    uint32_t n = static_cast<uint32_t>(size);
    KX_FUZZ_CHECK(CGZip::gzcompress(sent, n) == 0, "bytes do not compress");
    KX_FUZZ_CHECK(CGZip::gzdecompress(sent, n) == 0, "compressed bytes do not open");
    KX_FUZZ_CHECK(sameBytes(sent, n, data, size), "compressed and opened bytes differ");
    return 0;
}
