#pragma once

#include "filetransfer/FileProtocolParams.h"
#include "filetransfer/IM.File.pb.h"
#include "runtime/KxCore2Global.h"

#include <QByteArray>
#include <QString>

#include <string>

// Command bytes of the file protocol: the byte after a frame body's sequence number.
enum FileCommand : uint8_t {
    FILE_CMD_SEND_FILE_REQ = 1,
    FILE_CMD_SEND_FILE_RSP = 2,
    FILE_CMD_RECEIVE_FILE_REQ = 3,
    FILE_CMD_RECEIVE_FILE_RSP = 4,
    FILE_CMD_PULL_DATA_REQ = 5,
    FILE_CMD_PULL_DATA_RSP = 6,
    FILE_CMD_FILE_STATE = 7,
    FILE_CMD_FILE_STATE_RSP = 8,
};

// Turns the value classes into the protocol's messages and received message bytes into values.
// A build sets exactly the fields the client fills; a read returns false, building nothing,
// when the bytes do not parse or lack a required field (an enum value out of its range counts
// as absent). The read values carry no session: the caller names it.
class KXCORE2_EXPORT CIMFileMessages
{
public:
    static IM::File::IMSendFileReq build(const CSendFileParam &param, const QString &appKey);
    static IM::File::IMReceiveFileReq build(const CRecFileParam &param);
    static IM::File::IMFilePullDataReq build(const CDataReqParam &param);
    static IM::File::IMFilePullDataRsp build(const CDataRspParam &param);
    static IM::File::IMFileState build(const CFileStateParam &param);

    static bool read(const char *data, int size, CSendFileRsp &out);
    static bool read(const char *data, int size, CRecFileRsp &out);
    static bool read(const char *data, int size, CDataReqRsp &out);
    static bool read(const char *data, int size, CDataRspRsp &out);
    // The same read of a message that lies in `body` from `at` on, without copying the block:
    // the body buffer becomes the value's strData, the block moved to its front. The body is
    // left as it was when the read fails.
    static bool readInPlace(QByteArray &body, int at, CDataRspRsp &out);
    // The fields of an IMFilePullDataRsp that come before its block (1 to 4), as a build of the
    // value serializes them; the block's tag and length follow them (blockTag).
    static std::string pullDataRspFields(
        int resultCode, const QString &taskId, const QString &userId, uint64_t offset);
    // The block's tag and length after those fields, into `out` (at most 6 bytes); their count.
    static int blockTag(uint32_t blockLength, uint8_t *out);
    // Command 7 (nResultCode 0, bExpired from expired_day) and command 8.
    static bool readFileState(const char *data, int size, CFileStateRsp &out);
    static bool readFileStateRsp(const char *data, int size, CFileStateRsp &out);

    // A text as sent: UTF-8 up to its first NUL.
    static std::string wireText(const QString &text);
    // A received text: UTF-8 up to its first NUL byte.
    static QString readText(const std::string &bytes);
};
