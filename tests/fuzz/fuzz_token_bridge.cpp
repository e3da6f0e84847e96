// Requests of local programs to the token bridge. Properties: at most one answer, only for the
// three request codes, to the requester; the answer is the record of its code (3, 4 or 5),
// with the 1, the reserved 0, the echo of a query and no other, its length word and
// 24 + max(length, 4) bytes, zero after its text.
#include "FuzzSupport.h"

#include "mainwindow/CTokenBridge.h"
#include "platform/fakes/FakeWindowMessages.h"

#include <QtEndian>

namespace {

qint32 wordAt(const QByteArray &bytes, int offset)
{
    return offset + 4 <= bytes.size() ? qFromLittleEndian<qint32>(bytes.constData() + offset) : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    auto messages = std::make_shared<FakeWindowMessages>();
    const quint32 requester = 77;
    messages->addWindow(requester, QStringLiteral("requester"));
    CTokenBridge bridge(messages);
    WindowMessage message;
    message.kind = WindowMessage::CopyData;
    message.wParam = CTokenBridge::kCopyDataWParam;
    message.dataWord = requester;
    message.data = input;
    KX_FUZZ_CHECK(bridge.onCopyData(5, &message), "a request of the bridge was not processed");

    const qint32 code = wordAt(input, 0);
    const bool answered
        = input.size() >= 4 && code >= 0 && code <= 2 && (code != 2 || input.size() >= 20);
    KX_FUZZ_CHECK(messages->count(QStringLiteral("copydata")) == (answered ? 1 : 0),
        "an answer where none was due, or none where one was");
    if (!answered)
        return 0;
    const FakeWindowMessages::Call &call = messages->calls().first();
    KX_FUZZ_CHECK(call.window == requester && call.wParam == 256 && call.dataWord == 5,
        "the answer went elsewhere");
    const QByteArray &answer = call.data;
    const qint32 length = wordAt(answer, 16);
    KX_FUZZ_CHECK(length >= 0 && answer.size() == 24 + qMax(length, 4), "the record's size");
    KX_FUZZ_CHECK(wordAt(answer, 0) == code + 3 && wordAt(answer, 4) == 1 && wordAt(answer, 8) == 0,
        "the record's head");
    KX_FUZZ_CHECK(wordAt(answer, 12) == (code == 2 ? wordAt(input, 12) : 0), "the echo");
    KX_FUZZ_CHECK(length == 0 || answer.at(20 + length - 1) == '\0', "the text's NUL");
    for (int i = 20 + length; i < answer.size(); ++i)
        KX_FUZZ_CHECK(answer.at(i) == '\0', "bytes after the text");
    return 0;
}
