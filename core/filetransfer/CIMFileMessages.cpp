/*
 * Translates between the client's value classes and the protobuf messages of the file protocol, in
 * both directions and without keeping any state. Going out, a build copies a value's fields into a
 * message and cuts its texts at the first NUL; coming in, a read parses the bytes and replaces the
 * caller's value once the parse has succeeded. Block answers have a second route each way that
 * spares copies of the block: readInPlace turns the receive buffer itself into the block, and
 * pullDataRspFields with blockTag yields the bytes that stand before a block already lying in a
 * send buffer.
 */
#include "filetransfer/CIMFileMessages.h"

#include "filetransfer/FileTransferLog.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <cstring>

namespace {

// A plain cast, so the client's enum and the wire's must keep the same numbers; the reads below
// cast back on the same footing.
IM::File::TransferKind toWire(FileType type)
{
    return static_cast<IM::File::TransferKind>(type);
}

IM::File::TransferState toWire(ClientFileState state)
{
    return static_cast<IM::File::TransferState>(state);
}

template <typename Message> bool parse(Message &message, const char *data, int size)
{
    // The lite runtime's parse fails on a missing required field; a closed enum's value out of
    // range is kept among the unknown fields, so it is missing too.
    return data && size >= 0 && message.ParseFromArray(data, size);
}

} // namespace

// Searching the encoded bytes equals searching the text, because in UTF-8 no character but U+0000
// contains a zero byte. "ab", NUL, "cd" goes out as "ab".
std::string CIMFileMessages::wireText(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    const int nul = utf8.indexOf('\0');
    if (nul >= 0)
        utf8.truncate(nul);
    return utf8.toStdString();
}

QString CIMFileMessages::readText(const std::string &bytes)
{
    // c_str() without a length is what ends the text at the first NUL; passing the string's size
    // would let later bytes through.
    return QString::fromUtf8(bytes.c_str());
}

IM::File::IMSendFileReq CIMFileMessages::build(const CSendFileParam &param, const QString &appKey)
{
    IM::File::IMSendFileReq m;
    // The app key goes whole, as the installation holds it.
    m.set_app_key(appKey.toUtf8().toStdString());
    m.set_from_user(wireText(param.strFromUser));
    m.set_token(wireText(param.strToken));
    m.set_to_user(wireText(param.strToUser));
    m.set_file_name(wireText(param.strFileName));
    m.set_file_size(param.nFileSize);
    m.set_md5(wireText(param.strMd5));
    m.set_file_type(toWire(param.eFileType));
    m.set_file_action(param.nFileAction);
    // A zero extra is left unset, so the field is absent from the bytes rather than present with
    // the value 0.
    if (param.nExtra != 0)
        m.set_extra(param.nExtra);
    return m;
}

IM::File::IMReceiveFileReq CIMFileMessages::build(const CRecFileParam &param)
{
    IM::File::IMReceiveFileReq m;
    m.set_user_id(wireText(param.strUserId));
    m.set_file_type(toWire(param.eFileType));
    m.set_task_id(wireText(param.strTaskID));
    m.set_file_action(param.nFileAction);
    return m;
}

IM::File::IMFilePullDataReq CIMFileMessages::build(const CDataReqParam &param)
{
    IM::File::IMFilePullDataReq m;
    m.set_task_id(wireText(param.strTaskID));
    m.set_user_id(wireText(param.strUserId));
    m.set_file_type(toWire(param.eFileType));
    m.set_offset(param.nOffset);
    m.set_size(static_cast<uint32_t>(param.nSize));
    return m;
}

IM::File::IMFilePullDataRsp CIMFileMessages::build(const CDataRspParam &param)
{
    IM::File::IMFilePullDataRsp m;
    m.set_result_code(static_cast<uint32_t>(param.nResultCode));
    m.set_task_id(wireText(param.strTaskID));
    m.set_user_id(wireText(param.strUserId));
    m.set_offset(param.nOffset);
    // A null pointer is accepted for an empty block. Both branches set the data field, even if to
    // nothing, because readInPlace refuses an answer that lacks it.
    if (param.pData || param.nSize == 0) {
        m.set_data(static_cast<const char *>(param.pData), param.nSize);
    } else {
        qCWarning(lcKxFiletransfer, "block of %u bytes at offset %llu has no data; sent empty",
            param.nSize, static_cast<unsigned long long>(param.nOffset));
        m.set_data(std::string());
    }
    return m;
}

IM::File::IMFileState CIMFileMessages::build(const CFileStateParam &param)
{
    IM::File::IMFileState m;
    m.set_state(toWire(param.eState));
    m.set_task_id(wireText(param.strTaskID));
    m.set_user_id(wireText(param.strUserId));
    return m;
}

bool CIMFileMessages::read(const char *data, int size, CSendFileRsp &out)
{
    IM::File::IMSendFileRsp m;
    if (!parse(m, data, size))
        return false;
    // The null session is filled in by CIMFileSession::deliver before the value is handed on.
    out = CSendFileRsp(nullptr, static_cast<int32_t>(m.result_code()), readText(m.task_id()),
        readText(m.text3()), readText(m.text4()), m.file_size(),
        m.has_md5() ? readText(m.md5()) : QString(), static_cast<FileType>(m.file_type()));
    return true;
}

bool CIMFileMessages::read(const char *data, int size, CRecFileRsp &out)
{
    IM::File::IMReceiveFileRsp m;
    if (!parse(m, data, size))
        return false;
    out = CRecFileRsp(nullptr, static_cast<int32_t>(m.result_code()), readText(m.task_id()),
        readText(m.text3()), readText(m.text4()), m.file_size(),
        static_cast<FileType>(m.file_type()));
    // Touched just when the server sent one; otherwise the value keeps what its constructor gave
    // it.
    if (m.has_new_task_id())
        out.strNewTaskID = readText(m.new_task_id());
    return true;
}

bool CIMFileMessages::read(const char *data, int size, CDataReqRsp &out)
{
    IM::File::IMFilePullDataReq m;
    if (!parse(m, data, size))
        return false;
    // The sequence number is no part of the message but of the packet around it, so the session
    // sets nSeq after this read.
    out = CDataReqRsp(nullptr, readText(m.task_id()), readText(m.user_id()),
        static_cast<FileType>(m.file_type()), m.offset(), m.size(), 0);
    return true;
}

bool CIMFileMessages::read(const char *data, int size, CDataRspRsp &out)
{
    IM::File::IMFilePullDataRsp m;
    if (!parse(m, data, size))
        return false;
    const std::string &bytes = m.data();
    // The block is copied twice on this route, into the message by the parse and into the
    // QByteArray here. readInPlace avoids both.
    out = CDataRspRsp(nullptr, static_cast<int32_t>(m.result_code()), readText(m.task_id()),
        readText(m.user_id()), m.offset(), QByteArray(bytes.data(), static_cast<int>(bytes.size())),
        bytes.size(), 0);
    return true;
}

// Works in three steps: walk the tags to find the block, parse what lies before and after it, then
// shift the block to the front of the buffer. Everything that can fail comes before the first
// write to body, which is how a failed read leaves it untouched.
bool CIMFileMessages::readInPlace(QByteArray &body, int at, CDataRspRsp &out)
{
    using google::protobuf::internal::WireFormatLite;
    if (at < 0 || at > body.size())
        return false;
    const auto *message = reinterpret_cast<const uint8_t *>(body.constData() + at);
    const int size = body.size() - at;
    // Where the block lies: the last data field, as a parse keeps the last one.
    constexpr uint32_t kDataTag
        = WireFormatLite::MakeTag(5, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
    int fieldBegin = -1;
    int dataBegin = -1;
    int dataEnd = -1;
    {
        google::protobuf::io::CodedInputStream in(message, size);
        for (;;) {
            // Taken before the tag is read, so that the part parsed later ends just ahead of the
            // block's tag and not in the middle of the field.
            const int tagAt = in.CurrentPosition();
            const uint32_t tag = in.ReadTag();
            if (tag == 0)
                break;
            if (tag == kDataTag) {
                uint32_t length = 0;
                // The length is compared unsigned with the bytes that remain. A huge one is
                // therefore refused here, before the casts to int below could turn it negative.
                if (!in.ReadVarint32(&length) || length > uint32_t(size - in.CurrentPosition()))
                    return false;
                // Overwritten by each further data field. An earlier one then lies before
                // fieldBegin, where it is parsed into m and ignored.
                fieldBegin = tagAt;
                dataBegin = in.CurrentPosition();
                dataEnd = dataBegin + int(length);
                if (!in.Skip(int(length)))
                    return false;
            } else if (!WireFormatLite::SkipField(&in, tag)) {
                return false;
            }
        }
        // A tag of 0 ends the loop both at the end and on a bad tag: only the end is a message.
        if (in.CurrentPosition() != size)
            return false;
    }
    if (dataBegin < 0)
        return false;
    // The other fields as the generated parser reads them, from around the block.
    IM::File::IMFilePullDataRsp m;
    google::protobuf::io::CodedInputStream rest(message + dataEnd, size - dataEnd);
    // Partial parsing is needed because neither part is a complete message and the block is
    // missing from both. The required fields are therefore checked by hand, once the second part
    // has been merged into the first.
    if (!m.ParsePartialFromArray(message, fieldBegin) || !m.MergePartialFromCodedStream(&rest)
        || !rest.ConsumedEntireMessage() || !m.has_result_code() || !m.has_task_id()
        || !m.has_user_id() || !m.has_offset())
        return false;
    const int length = dataEnd - dataBegin;
    out = CDataRspRsp(nullptr, static_cast<int32_t>(m.result_code()), readText(m.task_id()),
        readText(m.user_id()), m.offset(), QByteArray(), uint64_t(length), 0);
    // data() may move the bytes if the buffer is shared, so the block is addressed from this
    // pointer and no longer through message.
    char *bytes = body.data();
    // Source and destination usually overlap, which memcpy does not allow. With at 3 and the block
    // 40 bytes into the message, the bytes move from position 43 to 0.
    std::memmove(bytes, bytes + at + dataBegin, size_t(length));
    body.resize(length);
    out.strData = std::move(body);
    body = QByteArray();
    return true;
}

std::string CIMFileMessages::pullDataRspFields(
    int resultCode, const QString &taskId, const QString &userId, uint64_t offset)
{
    // Going through build keeps these bytes the same as those of an ordinary answer. Its empty
    // block has to be cleared again, or the result would end in a tag and a zero length of its
    // own, ahead of those from blockTag.
    IM::File::IMFilePullDataRsp m
        = build(CDataRspParam(resultCode, taskId, userId, offset, nullptr, 0, 0));
    m.clear_data();
    // The fields go out in the order of their numbers: these four before the block (5).
    return m.SerializePartialAsString();
}

// The tag takes one byte, (5 << 3) | 2 = 42, and the length one to five bytes as a varint. A block
// of 65536 bytes needs three for its length, so 4 is returned.
int CIMFileMessages::blockTag(uint32_t blockLength, uint8_t *out)
{
    using google::protobuf::internal::WireFormatLite;
    uint8_t *end
        = WireFormatLite::WriteTagToArray(5, WireFormatLite::WIRETYPE_LENGTH_DELIMITED, out);
    end = google::protobuf::io::CodedOutputStream::WriteVarint32ToArray(blockLength, end);
    return int(end - out);
}

bool CIMFileMessages::readFileState(const char *data, int size, CFileStateRsp &out)
{
    IM::File::IMFileState m;
    if (!parse(m, data, size))
        return false;
    out = CFileStateRsp(nullptr, 0, static_cast<ClientFileState>(m.state()), readText(m.task_id()),
        readText(m.user_id()));
    // Expiry shows in the presence of the field, not in its value: an expired_day of 0 still sets
    // bExpired.
    if (m.has_expired_day()) {
        out.bExpired = true;
        out.nExpiredDay = m.expired_day();
    }
    return true;
}

bool CIMFileMessages::readFileStateRsp(const char *data, int size, CFileStateRsp &out)
{
    IM::File::IMFileStateRsp m;
    if (!parse(m, data, size))
        return false;
    out = CFileStateRsp(nullptr, static_cast<int32_t>(m.result_code()),
        static_cast<ClientFileState>(m.state()), readText(m.task_id()), readText(m.user_id()));
    return true;
}
