// The frames of window messages from other programs. Properties: a frame taken is removed from
// the front of the buffer whole, and writing the message again gives the very bytes it came in;
// a buffer that is refused or not complete is left as it was.
#include "FuzzSupport.h"

#include "platform/CWindowMessageFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    QByteArray buffer = input;
    for (int frames = 0; frames < 64; ++frames) {
        const QByteArray before = buffer;
        WindowMessage message;
        const CWindowMessageFrame::Status status = CWindowMessageFrame::decode(buffer, &message);
        if (status != CWindowMessageFrame::Complete) {
            KX_FUZZ_CHECK(buffer == before, "a refused frame changed the buffer");
            break;
        }
        const int taken = before.size() - buffer.size();
        KX_FUZZ_CHECK(taken > 4 && before.mid(taken) == buffer, "a frame was not taken whole");
        KX_FUZZ_CHECK(CWindowMessageFrame::encode(message) == before.left(taken),
            "the message does not write back to its frame");
    }
    return 0;
}
