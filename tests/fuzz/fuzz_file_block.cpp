// A block answer of the file server (IMFilePullDataRsp), as the file session reads it: in place,
// the block left in the buffer it arrived in. Property: the in-place read agrees with the
// generated parser's read of the same bytes (whether it reads, and every value it reads), and a
// refused input leaves the buffer as it was.
#include "FuzzSupport.h"

#include "filetransfer/CIMFileMessages.h"

#include <google/protobuf/stubs/logging.h>

namespace {

// The generated parser logs every message it refuses; at thousands a second that only slows.
[[maybe_unused]] const bool kQuietParser = (google::protobuf::SetLogHandler(nullptr), true);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The message lies behind the frame's sequence number and command, as in a packet body.
    const QByteArray message(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const QByteArray body = QByteArray("\x00\x01\x06", 3) + message;
    CDataRspRsp parsed;
    const bool read = CIMFileMessages::read(message.constData(), message.size(), parsed);
    QByteArray buffer = body;
    CDataRspRsp inPlace;
    const bool readInPlace = CIMFileMessages::readInPlace(buffer, 3, inPlace);
    KX_FUZZ_CHECK(read == readInPlace, "the in-place read and the parser part");
    if (!readInPlace) {
        KX_FUZZ_CHECK(buffer == body, "a refused input changed the buffer");
        return 0;
    }
    KX_FUZZ_CHECK(inPlace.strData == parsed.strData, "another block");
    KX_FUZZ_CHECK(inPlace.nSize == parsed.nSize, "another block length");
    KX_FUZZ_CHECK(inPlace.nOffset == parsed.nOffset, "another offset");
    KX_FUZZ_CHECK(inPlace.nResultCode == parsed.nResultCode, "another result code");
    KX_FUZZ_CHECK(inPlace.strTaskID == parsed.strTaskID, "another task id");
    KX_FUZZ_CHECK(inPlace.strUserId == parsed.strUserId, "another user");
    return 0;
}
