/*
 * Builds the message values that pass between sessions and tasks, and makes the received ones
 * known to Qt's meta-type system. The constructors only store what they are given and set the
 * remaining fields to neutral values, so a sender or receiver fills in optional fields afterwards.
 * Copies are member by member: texts are Qt's shared strings, while a session or data pointer is
 * copied as a bare address and keeps nothing alive.
 */
#include "filetransfer/FileProtocolParams.h"

#include "filetransfer/CIMFileSession.h"

#include <QAbstractSocket>

#include <mutex>

// The action and the extra value are not arguments: both start at 0, and a caller that needs
// another value must set it before the parameter is sent.
CSendFileParam::CSendFileParam(const QString &fromUser, const QString &token, const QString &toUser,
    const QString &fileName, uint64_t fileSize, const QString &md5, FileType fileType)
    : strFromUser(fromUser)
    , strToken(token)
    , strToUser(toUser)
    , strFileName(fileName)
    , nFileSize(fileSize)
    , strMd5(md5)
    , eFileType(fileType)
    , nFileAction(0)
    , nExtra(0)
{
}
CSendFileParam::CSendFileParam(const CSendFileParam &other) = default;
CSendFileParam &CSendFileParam::operator=(const CSendFileParam &other) = default;
CSendFileParam::~CSendFileParam() = default;

// The meta-type system needs a default constructor to make an empty value. The null session marks
// one that no session filled in, and the result code 0 alone does not prove a success.
CSendFileRsp::CSendFileRsp()
    : pSession(nullptr)
    , nResultCode(0)
    , nFileSize(0)
    , eFileType(FILE_TYPE_ONLINE)
{
}
CSendFileRsp::CSendFileRsp(CIMFileSession *session, int resultCode, const QString &taskId,
    const QString &text3, const QString &text4, uint64_t fileSize, const QString &md5,
    FileType fileType)
    : pSession(session)
    , nResultCode(resultCode)
    , strTaskID(taskId)
    , strText3(text3)
    , strText4(text4)
    , nFileSize(fileSize)
    , strMd5(md5)
    , eFileType(fileType)
{
}
CSendFileRsp::CSendFileRsp(const CSendFileRsp &other) = default;
CSendFileRsp &CSendFileRsp::operator=(const CSendFileRsp &other) = default;
CSendFileRsp::~CSendFileRsp() = default;

// As with the send request, the action starts at 0 and is set after construction.
CRecFileParam::CRecFileParam(const QString &userId, const QString &taskId, FileType fileType)
    : strUserId(userId)
    , strTaskID(taskId)
    , eFileType(fileType)
    , nFileAction(0)
{
}
CRecFileParam::CRecFileParam(const CRecFileParam &other) = default;
CRecFileParam &CRecFileParam::operator=(const CRecFileParam &other) = default;
CRecFileParam::~CRecFileParam() = default;

CRecFileRsp::CRecFileRsp()
    : pSession(nullptr)
    , nResultCode(0)
    , nFileSize(0)
    , eFileType(FILE_TYPE_ONLINE)
{
}
// The texts are taken by value and moved into the members, so a caller that passes temporaries
// pays for no further copy. The replacement task id is not an argument and stays empty until it is
// set on the finished object.
CRecFileRsp::CRecFileRsp(CIMFileSession *session, int resultCode, QString taskId, QString text3,
    QString text4, uint64_t fileSize, FileType fileType)
    : pSession(session)
    , nResultCode(resultCode)
    , strTaskID(std::move(taskId))
    , strText3(std::move(text3))
    , strText4(std::move(text4))
    , nFileSize(fileSize)
    , eFileType(fileType)
{
}
CRecFileRsp::CRecFileRsp(const CRecFileRsp &other) = default;
CRecFileRsp &CRecFileRsp::operator=(const CRecFileRsp &other) = default;
CRecFileRsp::~CRecFileRsp() = default;

CDataReqParam::CDataReqParam(const QString &taskId, const QString &userId, FileType fileType,
    uint64_t offset, uint64_t size, uint16_t seq)
    : strTaskID(taskId)
    , strUserId(userId)
    , eFileType(fileType)
    , nOffset(offset)
    , nSize(size)
    , nSeq(seq)
{
}
CDataReqParam::CDataReqParam(const CDataReqParam &other) = default;
CDataReqParam &CDataReqParam::operator=(const CDataReqParam &other) = default;
CDataReqParam::~CDataReqParam() = default;

CDataReqRsp::CDataReqRsp()
    : pSession(nullptr)
    , eFileType(FILE_TYPE_ONLINE)
    , nOffset(0)
    , nSize(0)
    , nSeq(0)
{
}
// The offset and size are stored as received, with no range check here; code that reads a file by
// them must check them against the file's size.
CDataReqRsp::CDataReqRsp(CIMFileSession *session, const QString &taskId, const QString &userId,
    FileType fileType, uint64_t offset, uint64_t size, uint16_t seq)
    : pSession(session)
    , strTaskID(taskId)
    , strUserId(userId)
    , eFileType(fileType)
    , nOffset(offset)
    , nSize(size)
    , nSeq(seq)
{
}
CDataReqRsp::CDataReqRsp(const CDataReqRsp &other) = default;
CDataReqRsp &CDataReqRsp::operator=(const CDataReqRsp &other) = default;
CDataReqRsp::~CDataReqRsp() = default;

// The size is cut to 32 bits while the offset keeps 64: 65536 stays 65536, but 4294967301 (2^32 +
// 5) would become 5. Only the address of the data is stored, so the buffer must outlive this value
// and its copies until the message has been built.
CDataRspParam::CDataRspParam(int resultCode, const QString &taskId, const QString &userId,
    uint64_t offset, void *data, uint64_t size, uint16_t seq)
    : nResultCode(resultCode)
    , strTaskID(taskId)
    , strUserId(userId)
    , nOffset(offset)
    , pData(data)
    , nSize(static_cast<uint32_t>(size))
    , nSeq(seq)
{
}
CDataRspParam::CDataRspParam(const CDataRspParam &other) = default;
CDataRspParam &CDataRspParam::operator=(const CDataRspParam &other) = default;
CDataRspParam::~CDataRspParam() = default;

CFileStateRsp::CFileStateRsp()
    : pSession(nullptr)
    , nResultCode(0)
    , eState(CLIENT_FILE_STATE_NONE)
    , bExpired(false)
    , nExpiredDay(0)
{
}
// The expiry fields start as "not told" and are set on the object afterwards, when the message
// carries them.
CFileStateRsp::CFileStateRsp(CIMFileSession *session, int resultCode, ClientFileState state,
    const QString &taskId, const QString &userId)
    : pSession(session)
    , nResultCode(resultCode)
    , eState(state)
    , strTaskID(taskId)
    , strUserId(userId)
    , bExpired(false)
    , nExpiredDay(0)
{
}
CFileStateRsp::CFileStateRsp(const CFileStateRsp &other) = default;
CFileStateRsp &CFileStateRsp::operator=(const CFileStateRsp &other) = default;
CFileStateRsp::~CFileStateRsp() = default;

void registerFileSessionMetaTypes()
{
    static std::once_flag once;
    // call_once lets several threads call this at the same time: one does the registration, and
    // the others wait until it is complete.
    std::call_once(once, [] {
        // A queued connection looks up its argument types by the names written in the signal's
        // signature, so each string must match that spelling. For an unregistered type Qt prints a
        // warning and does not make the connection.
        qRegisterMetaType<CSendFileRsp>("CSendFileRsp");
        qRegisterMetaType<CRecFileRsp>("CRecFileRsp");
        qRegisterMetaType<CFileStateRsp>("CFileStateRsp");
        qRegisterMetaType<CDataReqRsp>("CDataReqRsp");
        qRegisterMetaType<CDataRspRsp>("CDataRspRsp");
        qRegisterMetaType<CIMFileSession *>("CIMFileSession*");
        qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    });
}
