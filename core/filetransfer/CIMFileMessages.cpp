#include "filetransfer/CIMFileMessages.h"

#include "filetransfer/FileTransferLog.h"

namespace {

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
    if (m.has_new_task_id())
        out.strNewTaskID = readText(m.new_task_id());
    return true;
}

bool CIMFileMessages::read(const char *data, int size, CDataReqRsp &out)
{
    IM::File::IMFilePullDataReq m;
    if (!parse(m, data, size))
        return false;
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
    out = CDataRspRsp(nullptr, static_cast<int32_t>(m.result_code()), readText(m.task_id()),
        readText(m.user_id()), m.offset(), QByteArray(bytes.data(), static_cast<int>(bytes.size())),
        bytes.size(), 0);
    return true;
}

bool CIMFileMessages::readFileState(const char *data, int size, CFileStateRsp &out)
{
    IM::File::IMFileState m;
    if (!parse(m, data, size))
        return false;
    out = CFileStateRsp(nullptr, 0, static_cast<ClientFileState>(m.state()), readText(m.task_id()),
        readText(m.user_id()));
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
