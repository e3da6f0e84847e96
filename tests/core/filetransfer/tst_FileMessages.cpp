// The file protocol's messages: what the client builds, read back by the test server's own
// decoder, and what the client reads from bytes the test server's own encoder wrote.
#include "LocalFileWire.h"
#include "filetransfer/CIMFileMessages.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace LocalFile;

// The first value that no longer fits 32 bits. Tests add a small number to it, so a value cut to
// 32 bits shows as that small number: 4 GiB + 5 would turn into 5.
constexpr uint64_t k4GiB = uint64_t(1) << 32;

// Joined from two parts because fromUtf8 stops at the first zero byte, so a single literal would
// lose everything behind it.
QString withNul(const char *before, const char *after)
{
    return QString::fromUtf8(before) + QChar(0) + QString::fromUtf8(after);
}

// Takes a message the client built through real bytes into the server's decoder, so that a mistake
// in the client's own code cannot cancel itself out. A failed decode is recorded and the test goes
// on with whatever was decoded.
CLocalFileMessage serverRead(int command, const google::protobuf::MessageLite &message)
{
    const std::string bytes = message.SerializeAsString();
    CLocalFileMessage out;
    QString error;
    EXPECT_TRUE(CLocalFileWire::decode(command, QByteArray::fromStdString(bytes), out, &error))
        << error.toStdString();
    return out;
}

// The opposite direction: bytes for the client to read. Tests also pass messages here that lack a
// required field or hold an enum value out of range, so the encoder has to write those without
// complaint.
QByteArray serverWrite(const CLocalFileMessage &m)
{
    QByteArray bytes;
    QString error;
    EXPECT_TRUE(CLocalFileWire::encode(m, bytes, &error)) << error.toStdString();
    return bytes;
}

CLocalFileMessage message(int command)
{
    CLocalFileMessage m;
    m.command = command;
    return m;
}

// A complete, valid answer; tests start from it and change one thing. The texts all differ, so two
// fields read the wrong way round would show.
CLocalFileMessage sendFileRsp()
{
    CLocalFileMessage m = message(SendFileRsp);
    m.set(SFR_RESULT_CODE, 0).setText(SFR_TASK_ID, "task-1").setText(SFR_TEXT3, "three");
    m.setText(SFR_TEXT4, "four").set(SFR_FILE_SIZE, 123).setText(SFR_MD5, "abc");
    m.set(SFR_FILE_TYPE, Offline);
    return m;
}

// The third and fourth texts are present but empty, and the new task id is left out, which one
// case below relies on.
CLocalFileMessage receiveFileRsp()
{
    CLocalFileMessage m = message(ReceiveFileRsp);
    m.set(RFR_RESULT_CODE, 0).setText(RFR_TASK_ID, "task-2").setText(RFR_TEXT3, "");
    m.setText(RFR_TEXT4, "").set(RFR_FILE_SIZE, 77).set(RFR_FILE_TYPE, Online);
    return m;
}

// Offset and size are both 65536, as for a second block; the case with large values sets its own.
CLocalFileMessage pullDataReq()
{
    CLocalFileMessage m = message(PullDataReq);
    m.setText(PDQ_TASK_ID, "task-3").setText(PDQ_USER_ID, "bob").set(PDQ_FILE_TYPE, Offline);
    m.set(PDQ_OFFSET, 65536).set(PDQ_SIZE, 65536);
    return m;
}

// The data has zero bytes in its middle, hence the explicit length of 6. Code that treated the
// block as a C string would keep just "ab".
CLocalFileMessage pullDataRsp()
{
    CLocalFileMessage m = message(PullDataRsp);
    m.set(PDR_RESULT_CODE, 0).setText(PDR_TASK_ID, "task-4").setText(PDR_USER_ID, "alice");
    m.set(PDR_OFFSET, 0).setText(PDR_DATA, QByteArray("ab\0\0cd", 6));
    return m;
}

// Has no expiry field, so it doubles as the case of a state that does not expire.
CLocalFileMessage fileState()
{
    CLocalFileMessage m = message(FileState);
    m.set(FS_STATE, StateDone).setText(FS_TASK_ID, "task-5").setText(FS_USER_ID, "alice");
    return m;
}

// Uses Pause rather than Done, so that its cases cannot pass on a state carried over from
// fileState().
CLocalFileMessage fileStateRsp()
{
    CLocalFileMessage m = message(FileStateRsp);
    m.set(FSR_RESULT_CODE, 0).set(FSR_STATE, StatePause).setText(FSR_TASK_ID, "task-6");
    m.setText(FSR_USER_ID, "alice");
    return m;
}

// Works on its own copy, so the caller's message stays whole. The field is taken out of both maps,
// which spares the caller from knowing its kind; removing a key that is not there does nothing.
CLocalFileMessage without(CLocalFileMessage m, int field)
{
    m.numbers.remove(field);
    m.texts.remove(field);
    return m;
}

// Reads the bytes as the message of the given command; false when the client drops it.
struct Received
{
    // The reader's own return value. Just one of the members below is filled, depending on the
    // command, and both state commands share the last; the others keep their defaults.
    bool delivered = false;
    CSendFileRsp send;
    CRecFileRsp recv;
    CDataReqRsp req;
    CDataRspRsp data;
    CFileStateRsp state;
};

// Picks the client's reader by command, as each answer has its own type. A command without a case
// leaves delivered false, the same result as a dropped message.
Received clientRead(int command, const QByteArray &bytes)
{
    Received r;
    const char *p = bytes.constData();
    const int n = bytes.size();
    switch (command) {
    case SendFileRsp:
        r.delivered = CIMFileMessages::read(p, n, r.send);
        break;
    case ReceiveFileRsp:
        r.delivered = CIMFileMessages::read(p, n, r.recv);
        break;
    case PullDataReq:
        r.delivered = CIMFileMessages::read(p, n, r.req);
        break;
    case PullDataRsp: {
        // Each block answer in these tests also goes through the in-place reader, behind a
        // sequence number and the command byte. Both ways must agree on whether the message is
        // accepted and, if so, on the six values below.
        r.delivered = CIMFileMessages::read(p, n, r.data);
        // The session's own read, in place behind three bytes of frame, agrees with it.
        QByteArray body = QByteArray("\x00\x07\x06", 3) + bytes;
        CDataRspRsp inPlace;
        EXPECT_EQ(CIMFileMessages::readInPlace(body, 3, inPlace), r.delivered);
        if (r.delivered) {
            EXPECT_EQ(inPlace.strData, r.data.strData);
            EXPECT_EQ(inPlace.nSize, r.data.nSize);
            EXPECT_EQ(inPlace.nOffset, r.data.nOffset);
            EXPECT_EQ(inPlace.nResultCode, r.data.nResultCode);
            EXPECT_EQ(inPlace.strTaskID, r.data.strTaskID);
            EXPECT_EQ(inPlace.strUserId, r.data.strUserId);
        }
        break;
    }
    case FileState:
        // Both state commands fill the same type, so overloading could not tell them apart and
        // each has a reader of its own name.
        r.delivered = CIMFileMessages::readFileState(p, n, r.state);
        break;
    case FileStateRsp:
        r.delivered = CIMFileMessages::readFileStateRsp(p, n, r.state);
        break;
    default:
        break;
    }
    return r;
}

} // namespace

TEST(FileMessages, schemaNamesAndCommands)
{
    EXPECT_EQ(IM::File::IMSendFileReq().GetTypeName(), "IM.File.IMSendFileReq");
    EXPECT_EQ(IM::File::IMFileStateRsp().GetTypeName(), "IM.File.IMFileStateRsp");
    EXPECT_EQ(int(FILE_CMD_SEND_FILE_REQ), SendFileReq);
    EXPECT_EQ(int(FILE_CMD_FILE_STATE_RSP), FileStateRsp);
    // The client's constants, the schema's and the test server's are separate sets of numbers. A
    // value that differed between them would change its meaning on the wire without any error.
    EXPECT_EQ(int(IM::File::TRANSFER_OFFLINE), int(FILE_TYPE_OFFLINE));
    EXPECT_EQ(int(IM::File::TRANSFER_STATE_DONE), int(CLIENT_FILE_STATE_DONE));
}

TEST(FileMessages, whatTheClientSends)
{
    // The size is 4 GiB + 1, so a 32-bit field would show 1. Sender and token carry text behind a
    // zero character that must not be sent, and the MD5 is a null string.
    CSendFileParam send(withNul("alice", "-x"), withNul("tok", "en"), QStringLiteral("bob"),
        QStringLiteral("Bericht.pdf"), k4GiB + 1, QString(), FILE_TYPE_OFFLINE);
    CSendFileParam sendExtra = send;
    sendExtra.nExtra = 3;
    sendExtra.nFileAction = 1;
    CRecFileParam recv(QStringLiteral("bob"), withNul("task", "tail"), FILE_TYPE_ONLINE);
    recv.nFileAction = 1;
    // The zero bytes sit in the middle and at the very end, so neither a stop at the first zero
    // nor a trimmed tail would go unnoticed.
    char block[] = { 'x', 0, 0, 'y', 0 };

    const struct
    {
        const char *name;
        // Building is put off until the loop runs the case, so a failure inside serverRead is
        // reported under that case's name. The lambdas capture by reference, so the parameters
        // above have to outlive the loop.
        std::function<CLocalFileMessage()> sent;
        std::function<void(const CLocalFileMessage &)> check;
    } cases[] = {
        { "send request: texts cut at their NUL, the app key whole, no field 10 for nExtra 0",
            [&] {
                return serverRead(SendFileReq, CIMFileMessages::build(send, withNul("key", "2")));
            },
            [](const CLocalFileMessage &m) {
                // The literal is split because "\02" would be read as one octal escape. The key
                // keeps all five bytes, whereas the texts checked next end at their zero.
                EXPECT_EQ(m.text(SFQ_APP_KEY),
                    QByteArray("key\0"
                               "2",
                        5));
                EXPECT_EQ(m.text(SFQ_FROM_USER), "alice");
                EXPECT_EQ(m.text(SFQ_TOKEN), "tok");
                EXPECT_EQ(m.text(SFQ_FILE_NAME), "Bericht.pdf");
                EXPECT_EQ(m.number(SFQ_FILE_SIZE), k4GiB + 1);
                // The MD5 and the action always go, empty or 0.
                EXPECT_TRUE(m.texts.contains(SFQ_MD5));
                EXPECT_EQ(m.number(SFQ_FILE_ACTION), 0u);
                EXPECT_TRUE(m.numbers.contains(SFQ_FILE_ACTION));
                EXPECT_FALSE(m.has(SFQ_EXTRA));
                EXPECT_EQ(m.number(SFQ_FILE_TYPE), quint64(Offline));
                EXPECT_FALSE(m.has(SFQ_AUX11) || m.has(SFQ_AUX12) || m.has(SFQ_AUX13));
            } },
        { "send request with nExtra 3 carries field 10",
            [&] { return serverRead(SendFileReq, CIMFileMessages::build(sendExtra, "k")); },
            [](const CLocalFileMessage &m) {
                EXPECT_EQ(m.number(SFQ_EXTRA), 3u);
                EXPECT_EQ(m.number(SFQ_FILE_ACTION), 1u);
            } },
        { "receive request",
            [&] { return serverRead(ReceiveFileReq, CIMFileMessages::build(recv)); },
            [](const CLocalFileMessage &m) {
                EXPECT_EQ(m.text(RFQ_USER_ID), "bob");
                EXPECT_EQ(m.text(RFQ_TASK_ID), "task");
                EXPECT_EQ(m.number(RFQ_FILE_TYPE), quint64(Online));
                EXPECT_EQ(m.number(RFQ_FILE_ACTION), 1u);
            } },
        { "pull request: size 2^32 + 16 sends 16, an offset above 4 GiB goes whole",
            [&] {
                return serverRead(PullDataReq,
                    CIMFileMessages::build(
                        CDataReqParam("t", "u", FILE_TYPE_OFFLINE, k4GiB + 7, k4GiB + 16, 9)));
            },
            [](const CLocalFileMessage &m) {
                // Of 2^32 + 16 just the low 32 bits go into the size, leaving 16. The offset
                // beside it has 64 bits and stays whole.
                EXPECT_EQ(m.number(PDQ_SIZE), 16u);
                EXPECT_EQ(m.number(PDQ_OFFSET), k4GiB + 7);
                EXPECT_FALSE(m.has(PDQ_AUX6));
            } },
        { "block answer: the offset above 4 GiB is kept, zero bytes of the block go whole",
            [&] {
                return serverRead(PullDataRsp,
                    CIMFileMessages::build(
                        CDataRspParam(0, "t", "u", k4GiB + 5, block, sizeof(block), 2)));
            },
            [&](const CLocalFileMessage &m) {
                EXPECT_EQ(m.number(PDR_OFFSET), k4GiB + 5);
                EXPECT_EQ(m.text(PDR_DATA), QByteArray(block, sizeof(block)));
                EXPECT_EQ(m.number(PDR_RESULT_CODE), 0u);
            } },
        { "block answer with a failure code",
            [&] {
                return serverRead(PullDataRsp,
                    CIMFileMessages::build(CDataRspParam(7, "t", "u", 0, nullptr, 0, 2)));
            },
            [](const CLocalFileMessage &m) {
                // A failure has no bytes to send, yet the data field is still written, as an empty
                // one. The client's reader drops a block answer that lacks the field, so the
                // failure code would be lost with it.
                EXPECT_EQ(m.number(PDR_RESULT_CODE), 7u);
                EXPECT_TRUE(m.texts.contains(PDR_DATA));
                EXPECT_TRUE(m.text(PDR_DATA).isEmpty());
            } },
        { "a block without its bytes goes out empty instead of reading from nowhere",
            [&] {
                return serverRead(PullDataRsp,
                    CIMFileMessages::build(CDataRspParam(0, "t", "u", 0, nullptr, 5, 2)));
            },
            [](const CLocalFileMessage &m) {
                // The size says 5 but the pointer is null, so the size alone must not decide how
                // much is copied.
                EXPECT_TRUE(m.texts.contains(PDR_DATA));
                EXPECT_TRUE(m.text(PDR_DATA).isEmpty());
            } },
        { "file state: state, task and user; no expiry",
            [&] {
                return serverRead(FileState,
                    CIMFileMessages::build(CFileStateParam(CLIENT_FILE_STATE_STOP, "u", "t")));
            },
            [](const CLocalFileMessage &m) {
                EXPECT_EQ(m.number(FS_STATE), quint64(StateStop));
                EXPECT_EQ(m.text(FS_TASK_ID), "t");
                EXPECT_EQ(m.text(FS_USER_ID), "u");
                // A missing field and a zero are different things to the reader, which sets
                // bExpired when the field is there; the client therefore leaves it out.
                EXPECT_FALSE(m.has(FS_EXPIRED_DAY));
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(c.sent());
    }
}

TEST(FileMessages, blockAnswerKeepsItsWholeOffset)
{
    // A 32-bit offset would send the block of 4 GiB + 5 for offset 5 and overwrite the start
    // of the peer's file.
    char byte = 'z';
    // Offset and size both lie above 4 GiB and are treated differently: the offset is kept, while
    // the size 4 GiB + 1 narrows to 1, which matches the single byte passed.
    const CDataRspParam param(0, "t", "u", k4GiB + 5, &byte, k4GiB + 1, 1);
    EXPECT_EQ(param.nOffset, k4GiB + 5);
    EXPECT_EQ(param.nSize, 1u); // the block length stays 32-bit, as the wire's
    EXPECT_EQ(CIMFileMessages::build(param).offset(), k4GiB + 5);
}

TEST(FileMessages, whatTheClientReads)
{
    // Each variant changes a valid message in one place, so a drop or a changed value can be put
    // down to that place. State 5 is one past Done, the highest state accepted here.
    CLocalFileMessage badState = fileStateRsp();
    badState.set(FSR_STATE, 5);
    CLocalFileMessage goodState = fileStateRsp();
    goodState.set(FSR_STATE, StateDone);
    CLocalFileMessage badKind = sendFileRsp();
    badKind.set(SFR_FILE_TYPE, 3);
    CLocalFileMessage newTask = receiveFileRsp();
    newTask.setText(RFR_NEW_TASK_ID, "abc");
    CLocalFileMessage expiring = fileState();
    expiring.set(FS_EXPIRED_DAY, 7);
    CLocalFileMessage nulTask = pullDataRsp();
    nulTask.setText(PDR_TASK_ID, QByteArray("ab\0cd", 5));
    CLocalFileMessage farBlock = pullDataRsp();
    farBlock.set(PDR_OFFSET, k4GiB + 5);
    CLocalFileMessage farReq = pullDataReq();
    // The largest size 32 bits can hold. It has to arrive as 4294967295 in the wider nSize, and
    // not as -1 stretched to 64 bits.
    farReq.set(PDQ_OFFSET, k4GiB + 9).set(PDQ_SIZE, 0xFFFFFFFFu);
    // Both state messages end up in CFileStateRsp, so this extra number must not be taken for an
    // expiry.
    CLocalFileMessage stateAux = fileStateRsp();
    stateAux.set(FSR_AUX5, 99);

    const struct
    {
        const char *name;
        CLocalFileMessage sent;
        bool delivered;
        // Null for the messages that must be dropped, as there is nothing to look at then.
        std::function<void(const Received &)> check;
    } cases[] = {
        { "state response with state 5 is dropped", badState, false, nullptr },
        { "state response with state 4 is delivered", goodState, true,
            [](const Received &r) { EXPECT_EQ(r.state.eState, CLIENT_FILE_STATE_DONE); } },
        { "state response: aux5 is not read", stateAux, true,
            [](const Received &r) {
                EXPECT_FALSE(r.state.bExpired);
                EXPECT_EQ(r.state.nExpiredDay, 0u);
                EXPECT_EQ(r.state.eState, CLIENT_FILE_STATE_PAUSE);
            } },
        { "send response without field 6: empty MD5", without(sendFileRsp(), SFR_MD5), true,
            [](const Received &r) {
                EXPECT_TRUE(r.send.strMd5.isEmpty());
                EXPECT_EQ(r.send.strTaskID, "task-1");
                EXPECT_EQ(r.send.strText3, "three");
                EXPECT_EQ(r.send.nFileSize, 123u);
                EXPECT_EQ(r.send.eFileType, FILE_TYPE_OFFLINE);
                EXPECT_EQ(r.send.pSession, nullptr);
            } },
        { "send response without field 7 is dropped", without(sendFileRsp(), SFR_FILE_TYPE), false,
            nullptr },
        { "send response with file type 3 (out of range) is dropped", badKind, false, nullptr },
        { "send response without its result code is dropped",
            without(sendFileRsp(), SFR_RESULT_CODE), false, nullptr },
        { "receive response without field 7: no new task id", receiveFileRsp(), true,
            [](const Received &r) {
                EXPECT_TRUE(r.recv.strNewTaskID.isEmpty());
                EXPECT_EQ(r.recv.nFileSize, 77u);
                EXPECT_EQ(r.recv.eFileType, FILE_TYPE_ONLINE);
            } },
        { "receive response with field 7 \"abc\"", newTask, true,
            [](const Received &r) { EXPECT_EQ(r.recv.strNewTaskID, "abc"); } },
        { "receive response without its task id is dropped", without(receiveFileRsp(), RFR_TASK_ID),
            false, nullptr },
        { "file state without field 5: not expiring", fileState(), true,
            [](const Received &r) {
                EXPECT_FALSE(r.state.bExpired);
                EXPECT_EQ(r.state.nExpiredDay, 0u);
                EXPECT_EQ(r.state.nResultCode, 0);
                EXPECT_EQ(r.state.eState, CLIENT_FILE_STATE_DONE);
            } },
        { "file state with field 5 = 7", expiring, true,
            [](const Received &r) {
                EXPECT_TRUE(r.state.bExpired);
                EXPECT_EQ(r.state.nExpiredDay, 7u);
            } },
        { "block: zero bytes in the data arrive whole", pullDataRsp(), true,
            [](const Received &r) {
                EXPECT_EQ(r.data.strData, QByteArray("ab\0\0cd", 6));
                EXPECT_EQ(r.data.nSize, 6u);
            } },
        { "block: a task id with a zero byte is cut at it", nulTask, true,
            [](const Received &r) { EXPECT_EQ(r.data.strTaskID, "ab"); } },
        { "block at an offset above 4 GiB", farBlock, true,
            [](const Received &r) { EXPECT_EQ(r.data.nOffset, k4GiB + 5); } },
        { "block without its data is dropped", without(pullDataRsp(), PDR_DATA), false, nullptr },
        { "pull request above 4 GiB; the size widened", farReq, true,
            [](const Received &r) {
                EXPECT_EQ(r.req.nOffset, k4GiB + 9);
                EXPECT_EQ(r.req.nSize, 0xFFFFFFFFull);
                EXPECT_EQ(r.req.strUserId, "bob");
                EXPECT_EQ(r.req.eFileType, FILE_TYPE_OFFLINE);
            } },
        { "pull request without its size is dropped", without(pullDataReq(), PDQ_SIZE), false,
            nullptr },
        { "file state without its user is dropped", without(fileState(), FS_USER_ID), false,
            nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The command comes from the message itself, so bytes and reader always belong together.
        const Received r = clientRead(c.sent.command, serverWrite(c.sent));
        EXPECT_EQ(r.delivered, c.delivered);
        // Calling an empty std::function throws, so a message delivered against expectation must
        // not get that far; the comparison above has already reported it.
        if (r.delivered && c.check)
            c.check(r);
    }
}

TEST(FileMessages, unknownFieldsAreIgnoredAndGarbageIsDropped)
{
    // Fields of an encoded message can simply be appended, which lets the test add some that the
    // message type does not know.
    const QByteArray base = serverWrite(fileState());
    // Field 15 (varint) and field 14 (bytes) mean nothing to the client.
    const QByteArray extra
        = base + CLocalFileWire::numberField(15, 1) + CLocalFileWire::bytesField(14, "zz");
    CFileStateRsp state;
    EXPECT_TRUE(CIMFileMessages::readFileState(extra.constData(), extra.size(), state));
    EXPECT_EQ(state.strTaskID, "task-5");

    // Two bytes short, the last text field announces more than is left, so the whole message is
    // refused and not just that field.
    const QByteArray truncated = base.left(base.size() - 2);
    EXPECT_FALSE(CIMFileMessages::readFileState(truncated.constData(), truncated.size(), state));
    const QByteArray empty;
    // Zero bytes parse as a message without fields, so it is the missing required ones that make
    // this fail.
    EXPECT_FALSE(CIMFileMessages::readFileState(empty.constData(), 0, state));
    // A null pointer must be refused even with a length of 5, before anything is read through it.
    EXPECT_FALSE(CIMFileMessages::readFileState(nullptr, 5, state));
}

TEST(FileMessages, theServersDecoderIsStrict)
{
    // The test server records these as protocol errors; the client must never send them.
    CLocalFileMessage out;
    const QByteArray good = serverWrite(fileState());
    // The unchanged message is accepted first, so that each refusal below is due to the one change
    // made there.
    EXPECT_TRUE(CLocalFileWire::decode(FileState, good, out));
    // In the enum case mid(2) takes off the state, a tag and a value byte, and puts 9 in its
    // place. The overlong length is 5 with just two bytes behind it; its literal is split so that
    // "ab" is not read as more hex digits.
    const struct
    {
        const char *name;
        int command;
        QByteArray bytes;
    } refused[] = {
        { "required field missing", FileState, serverWrite(without(fileState(), FS_TASK_ID)) },
        { "enum out of range", FileState, CLocalFileWire::numberField(1, 9) + good.mid(2) },
        { "unknown field", FileState, good + CLocalFileWire::numberField(12, 1) },
        { "length past the end", FileState,
            good
                + QByteArray("\x22\x05"
                             "ab",
                    4) },
        { "text field as varint", FileState, good + CLocalFileWire::numberField(2, 1) },
        { "unknown command", 9, good },
        { "uint32 wider than 32 bits", FileStateRsp,
            CLocalFileWire::numberField(1, k4GiB)
                + serverWrite(without(fileStateRsp(), FSR_RESULT_CODE)) },
    };
    // A refusal also has to say why, since that text is what TearDown of the session tests prints
    // as a protocol error.
    for (const auto &c : refused) {
        QString error;
        EXPECT_FALSE(CLocalFileWire::decode(c.command, c.bytes, out, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

// The in-place read of a block answer where a plain read and it could part: the block is the
// last of repeated data fields, fields after the block are read, and a failed read leaves the
// body as it was.
TEST(FileMessages, blockReadInPlaceKeepsTheParsersRules)
{
    const QByteArray base = serverWrite(pullDataRsp());
    const QByteArray block("0123456789", 10);
    // Each case goes through both readers. Repeated fields follow the protobuf rule that the last
    // one wins, so the appended block replaces the first. A length of 127 with nothing behind it,
    // a zero tag, and data sent as a number while the real field is missing must all be refused.
    const struct
    {
        const char *name;
        QByteArray message;
        bool delivered;
        QByteArray data;
    } cases[] = {
        { "a second data field wins", base + CLocalFileWire::bytesField(PDR_DATA, block), true,
            block },
        { "aux6 after the block", base + CLocalFileWire::numberField(PDR_AUX6, 3), true,
            QByteArray("ab\0\0cd", 6) },
        { "an unknown field after the block",
            base + CLocalFileWire::bytesField(14, "zz") + CLocalFileWire::numberField(15, 1), true,
            QByteArray("ab\0\0cd", 6) },
        { "an empty block", serverWrite(pullDataRsp().setText(PDR_DATA, QByteArray())), true,
            QByteArray() },
        { "a block longer than the message", base + QByteArray("\x2a\x7f", 2), false, {} },
        { "a tag of zero after the block", base + QByteArray(1, '\0'), false, {} },
        { "data as a number",
            serverWrite(without(pullDataRsp(), PDR_DATA)) + CLocalFileWire::numberField(5, 1),
            false, {} },
        { "truncated in a field", base.left(5), false, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Three bytes stand in for sequence and command, so the in-place reader has to start at
        // offset 3 and still find the block at its right position.
        const QByteArray body = QByteArray("\x01\x02\x06", 3) + c.message;
        // QByteArray shares its data until one side is changed, so a write to this one leaves body
        // as it was for the comparison at the end.
        QByteArray inPlace = body;
        CDataRspRsp rsp;
        CDataRspRsp plain;
        EXPECT_EQ(
            CIMFileMessages::read(c.message.constData(), c.message.size(), plain), c.delivered);
        // An assertion rather than an expectation, because the checks below depend on which way
        // the read went.
        ASSERT_EQ(CIMFileMessages::readInPlace(inPlace, 3, rsp), c.delivered);
        if (c.delivered) {
            EXPECT_EQ(rsp.strData, c.data);
            // Matching the plain read as well as the table ties both readers to one result.
            EXPECT_EQ(rsp.strData, plain.strData);
            EXPECT_EQ(rsp.nSize, uint64_t(c.data.size()));
            EXPECT_EQ(rsp.strTaskID, "task-4");
        } else {
            // After a refusal the frame must be unchanged, byte for byte, so a reader may not
            // shift or trim it before the whole message has proved valid.
            EXPECT_EQ(inPlace, body);
        }
    }
}
