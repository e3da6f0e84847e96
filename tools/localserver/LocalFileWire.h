#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>

// The test server's own reading and writing of the file server's protocol, written from the
// protocol's tables and apart from the client's generated classes, so that a mistake on one
// side is not mirrored on the other.
//
// Frame: byte 0 type ('!' data, 'd' heartbeat), bytes 1-4 body length n big-endian, n body
// bytes, 2 CRC bytes (CRC-16/MODBUS of the body, high byte first; FF FF for no body). A data
// body is a 16-bit big-endian sequence number, a command byte and one protobuf message.

// Field numbers of the eight messages, by command.
namespace LocalFile {

enum Command {
    SendFileReq = 1,
    SendFileRsp = 2,
    ReceiveFileReq = 3,
    ReceiveFileRsp = 4,
    PullDataReq = 5,
    PullDataRsp = 6,
    FileState = 7,
    FileStateRsp = 8,
};

enum SendFileReqField {
    SFQ_APP_KEY = 1,
    SFQ_FROM_USER,
    SFQ_TOKEN,
    SFQ_TO_USER,
    SFQ_FILE_NAME,
    SFQ_FILE_SIZE,
    SFQ_MD5,
    SFQ_FILE_TYPE,
    SFQ_FILE_ACTION,
    SFQ_EXTRA,
    SFQ_AUX11,
    SFQ_AUX12,
    SFQ_AUX13
};
enum SendFileRspField {
    SFR_RESULT_CODE = 1,
    SFR_TASK_ID,
    SFR_TEXT3,
    SFR_TEXT4,
    SFR_FILE_SIZE,
    SFR_MD5,
    SFR_FILE_TYPE,
    SFR_AUX8
};
enum ReceiveFileReqField {
    RFQ_USER_ID = 1,
    RFQ_FILE_TYPE,
    RFQ_TASK_ID,
    RFQ_FILE_ACTION,
    RFQ_AUX5,
    RFQ_AUX6
};
enum ReceiveFileRspField {
    RFR_RESULT_CODE = 1,
    RFR_TASK_ID,
    RFR_TEXT3,
    RFR_TEXT4,
    RFR_FILE_SIZE,
    RFR_FILE_TYPE,
    RFR_NEW_TASK_ID,
    RFR_AUX8
};
enum PullDataReqField {
    PDQ_TASK_ID = 1,
    PDQ_USER_ID,
    PDQ_FILE_TYPE,
    PDQ_OFFSET,
    PDQ_SIZE,
    PDQ_AUX6
};
enum PullDataRspField {
    PDR_RESULT_CODE = 1,
    PDR_TASK_ID,
    PDR_USER_ID,
    PDR_OFFSET,
    PDR_DATA,
    PDR_AUX6
};
enum FileStateField { FS_STATE = 1, FS_TASK_ID, FS_USER_ID, FS_AUX4, FS_EXPIRED_DAY };
enum FileStateRspField { FSR_RESULT_CODE = 1, FSR_STATE, FSR_TASK_ID, FSR_USER_ID, FSR_AUX5 };

// The values of the two enums.
enum Kind { Online = 1, Offline = 2 };
enum State { StateNone = 0, StatePause = 1, StateReserved = 2, StateStop = 3, StateDone = 4 };

} // namespace LocalFile

// One message of the protocol: numbers (varint fields) and byte strings by field number.
struct CLocalFileMessage
{
    int command = 0;
    uint16_t seq = 0; // of the frame that carried it (received messages)
    QMap<int, quint64> numbers;
    QMap<int, QByteArray> texts;

    bool has(int field) const { return numbers.contains(field) || texts.contains(field); }
    quint64 number(int field) const { return numbers.value(field); }
    QByteArray text(int field) const { return texts.value(field); }
    CLocalFileMessage &set(int field, quint64 value)
    {
        numbers.insert(field, value);
        return *this;
    }
    CLocalFileMessage &setText(int field, const QByteArray &value)
    {
        texts.insert(field, value);
        return *this;
    }
};

class CLocalFileWire
{
public:
    // Field layout of a command's message; false for a command the protocol does not have.
    static bool knownCommand(int command);

    // The message's fields in ascending order. Fails for a field the message does not have or
    // a value of the wrong kind; required fields are not enforced (tests send broken messages).
    static bool encode(const CLocalFileMessage &message, QByteArray &out, QString *error = nullptr);
    // The same, appended to what `out` holds.
    static bool encodeTo(
        const CLocalFileMessage &message, QByteArray &out, QString *error = nullptr);
    // About the bytes the message takes encoded, to reserve for it.
    static int sizeHint(const CLocalFileMessage &message);
    // Strict: every field must belong to the message with its wire type, lengths must lie
    // inside the bytes, every required field must be present and enum values in range.
    static bool decode(
        int command, const QByteArray &bytes, CLocalFileMessage &out, QString *error = nullptr);

    // Data body: sequence number, command, message.
    static QByteArray body(uint16_t seq, uint8_t command, const QByteArray &message);

    // Plain varint and tag pieces, for tests that build messages by hand.
    static QByteArray varint(quint64 value);
    static QByteArray numberField(int field, quint64 value);
    static QByteArray bytesField(int field, const QByteArray &value);
};
