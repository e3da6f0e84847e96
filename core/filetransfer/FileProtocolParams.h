#pragma once

#include "filetransfer/FileTransferTypes.h"
#include "runtime/KxCore2Global.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <cstdint>

class CIMFileSession;

// The values that carry the file protocol's messages between a file session and the transfer
// tasks: a Param is what a task asks its session to send, a Rsp what a session received. Every
// Rsp names the session that received it, so a task keeps only the values of its own session.
// Texts are sent up to their first NUL (the app key whole) and read up to the first NUL byte.

// Arguments of CIMFileSession::SendFileReq (command 1).
class KXCORE2_EXPORT CSendFileParam
{
public:
    CSendFileParam(const QString &fromUser, const QString &token, const QString &toUser,
        const QString &fileName, uint64_t fileSize, const QString &md5, FileType fileType);
    CSendFileParam(const CSendFileParam &other);
    CSendFileParam &operator=(const CSendFileParam &other);
    ~CSendFileParam();

    QString strFromUser;
    QString strToken;
    QString strToUser;
    QString strFileName; // without folders
    uint64_t nFileSize;
    QString strMd5;
    FileType eFileType;
    uint32_t nFileAction; // a ClientFileAction; the task sets it
    uint32_t nExtra; // sent only when not 0
};

// Argument of CIMFileSession::SendFileResponse (command 2).
class KXCORE2_EXPORT CSendFileRsp
{
public:
    CSendFileRsp();
    CSendFileRsp(CIMFileSession *session, int resultCode, const QString &taskId,
        const QString &text3, const QString &text4, uint64_t fileSize, const QString &md5,
        FileType fileType);
    CSendFileRsp(const CSendFileRsp &other);
    CSendFileRsp &operator=(const CSendFileRsp &other);
    ~CSendFileRsp();

    CIMFileSession *pSession; // not owned
    int32_t nResultCode; // 0 success, else the server's error code
    QString strTaskID;
    QString strText3; // carried, not interpreted
    QString strText4;
    uint64_t nFileSize;
    QString strMd5; // empty when the server sent none
    FileType eFileType;
};

// Arguments of CIMFileSession::SendReceiveFileReq (command 3).
class KXCORE2_EXPORT CRecFileParam
{
public:
    CRecFileParam(const QString &userId, const QString &taskId, FileType fileType);
    CRecFileParam(const CRecFileParam &other);
    CRecFileParam &operator=(const CRecFileParam &other);
    ~CRecFileParam();

    QString strUserId;
    QString strTaskID; // the file to fetch
    FileType eFileType;
    uint32_t nFileAction; // the task sets it
};

// Argument of CIMFileSession::RecvFileResponse (command 4).
class KXCORE2_EXPORT CRecFileRsp
{
public:
    CRecFileRsp();
    CRecFileRsp(CIMFileSession *session, int resultCode, QString taskId, QString text3,
        QString text4, uint64_t fileSize, FileType fileType);
    CRecFileRsp(const CRecFileRsp &other);
    CRecFileRsp &operator=(const CRecFileRsp &other);
    ~CRecFileRsp();

    CIMFileSession *pSession;
    int32_t nResultCode;
    QString strTaskID;
    QString strText3;
    QString strText4;
    uint64_t nFileSize;
    FileType eFileType;
    QString strNewTaskID; // empty unless the server replaced the task id
};

// Arguments of CIMFileSession::SendPullDataReq (command 5): this side asks for a block.
class KXCORE2_EXPORT CDataReqParam
{
public:
    CDataReqParam(const QString &taskId, const QString &userId, FileType fileType, uint64_t offset,
        uint64_t size, uint16_t seq);
    CDataReqParam(const CDataReqParam &other);
    CDataReqParam &operator=(const CDataReqParam &other);
    ~CDataReqParam();

    QString strTaskID;
    QString strUserId;
    FileType eFileType;
    uint64_t nOffset;
    uint64_t nSize; // only its low 32 bits reach the wire
    uint16_t nSeq; // the frame's sequence number
};

// Argument of CIMFileSession::PullDataRequest (command 5): the peer asks this side for a block.
class KXCORE2_EXPORT CDataReqRsp
{
public:
    CDataReqRsp();
    CDataReqRsp(CIMFileSession *session, const QString &taskId, const QString &userId,
        FileType fileType, uint64_t offset, uint64_t size, uint16_t seq);
    CDataReqRsp(const CDataReqRsp &other);
    CDataReqRsp &operator=(const CDataReqRsp &other);
    ~CDataReqRsp();

    CIMFileSession *pSession;
    QString strTaskID;
    QString strUserId;
    FileType eFileType;
    uint64_t nOffset;
    uint64_t nSize; // the received 32-bit size
    uint16_t nSeq; // of the frame that carried the request; the answer carries it back
};

// Arguments of CIMFileSession::SendPullDataRsp (command 6): this side answers with a block.
// The offset keeps all 64 bits: a block beyond 4 GiB must not be sent for a wrong offset.
class KXCORE2_EXPORT CDataRspParam
{
public:
    CDataRspParam(int resultCode, const QString &taskId, const QString &userId, uint64_t offset,
        void *data, uint64_t size, uint16_t seq);
    CDataRspParam(const CDataRspParam &other);
    CDataRspParam &operator=(const CDataRspParam &other);
    ~CDataRspParam();

    int32_t nResultCode;
    QString strTaskID;
    QString strUserId;
    uint64_t nOffset;
    void *pData; // not owned; copied into the message by SendPullDataRsp
    uint32_t nSize; // the low 32 bits of the constructor's size, as the wire's block length
    uint16_t nSeq;
};

// Argument of CIMFileSession::PullDataResponse (command 6): a block has arrived.
class CDataRspRsp
{
public:
    CDataRspRsp() = default;
    CDataRspRsp(CIMFileSession *session, int resultCode, const QString &taskId,
        const QString &userId, uint64_t offset, const QByteArray &data, uint64_t size, uint16_t seq)
        : pSession(session)
        , nResultCode(resultCode)
        , strTaskID(taskId)
        , strUserId(userId)
        , nOffset(offset)
        , strData(data)
        , nSize(size)
        , nSeq(seq)
    {
    }

    CIMFileSession *pSession = nullptr;
    int32_t nResultCode = 0;
    QString strTaskID;
    QString strUserId;
    uint64_t nOffset = 0;
    QByteArray strData; // the block's bytes, zero bytes included
    uint64_t nSize = 0; // the byte length of strData
    uint16_t nSeq = 0; // of the frame that carried the block
};

// Arguments of CIMFileSession::SendFileState (command 7).
class CFileStateParam
{
public:
    CFileStateParam(ClientFileState state, const QString &userId, const QString &taskId)
        : eState(state)
        , strUserId(userId)
        , strTaskID(taskId)
    {
    }

    ClientFileState eState;
    QString strUserId;
    QString strTaskID;
};

// Argument of CIMFileSession::FileState (command 7, nResultCode 0) and FileStateResponse
// (command 8).
class KXCORE2_EXPORT CFileStateRsp
{
public:
    CFileStateRsp();
    CFileStateRsp(CIMFileSession *session, int resultCode, ClientFileState state,
        const QString &taskId, const QString &userId);
    CFileStateRsp(const CFileStateRsp &other);
    CFileStateRsp &operator=(const CFileStateRsp &other);
    ~CFileStateRsp();

    CIMFileSession *pSession;
    int32_t nResultCode;
    ClientFileState eState;
    QString strTaskID;
    QString strUserId;
    bool bExpired; // the server said how long it keeps the stored file
    uint32_t nExpiredDay; // days until the stored file expires, else 0
};

Q_DECLARE_METATYPE(CSendFileRsp)
Q_DECLARE_METATYPE(CRecFileRsp)
Q_DECLARE_METATYPE(CFileStateRsp)
Q_DECLARE_METATYPE(CDataReqRsp)
Q_DECLARE_METATYPE(CDataRspRsp)

// Registers the five response classes under their own names, and the session pointer and the
// socket error, for signals that cross threads. Cheap after the first call.
KXCORE2_EXPORT void registerFileSessionMetaTypes();
