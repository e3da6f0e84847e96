#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class CSsoTokenClient;
class IWindowMessages;
struct WindowMessage;

// The record of the token bridge, requests and answers alike: little-endian 32-bit words
// code, 1, 0, echo and length, then length text bytes (ending with a NUL). An answer is sent
// zero-padded to 24 + max(length, 4) bytes.
class CopyDataRecord
{
public:
    static constexpr int kHeaderSize = 20;
    // An answer's size is 24 + max(length, kMinTextRoom).
    static constexpr int kMinTextRoom = 4;

    explicit CopyDataRecord(const QByteArray &bytes = QByteArray())
        : m_bytes(bytes)
    {
    }

    qint32 word(int offset) const;
    void setWord(int offset, qint32 value);
    qint32 code() const { return word(0); }
    void setCode(qint32 code) { setWord(0, code); }
    qint32 echo() const { return word(12); }
    qint32 length() const { return word(16); }
    // The request's key: from offset 20 up to the first NUL or the end.
    QByteArray key() const;
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A zero-filled record of 24 + max(length, 4) bytes with length text bytes at offset 20 (none
// when text is null), the length and the echo; the caller sets the code and the 1.
CopyDataRecord makeCopyDataRecord(const char *text, int length, qint32 echo);

// Answers the local programs that ask the main window for the signed-in user's identity and
// single-sign-on data. The main window forwards every copy-data message of its endpoint
// "VelkaConnectWin" to onCopyData; the answer goes back to the requester's window while the
// requester still waits for its request to be taken. Requesters must run as this user in this
// login session. GUI thread; lives as long as the main window.
class CTokenBridge
{
public:
    // The wParam of the bridge's copy data, both ways.
    static constexpr quint64 kCopyDataWParam = 256;
    enum RequestCode { AreYouThere = 0, Ping = 1, Query = 2 };
    enum AnswerCode { AnswerThere = 3, AnswerPing = 4, AnswerQuery = 5 };

    // tokens: the application object's client when null.
    explicit CTokenBridge(
        std::shared_ptr<IWindowMessages> messages, CSsoTokenClient *tokens = nullptr);

    // One copy-data message of the main window (own: its window id). False when there is no
    // data or the wParam is not 256; true otherwise, answered or not.
    bool onCopyData(quint32 own, const WindowMessage *message);
    // Sends the record to the target window; false for no target or when it was not taken.
    bool sendCopyDataReply(quint32 target, const CopyDataRecord &record, quint32 own);

private:
    QByteArray answerText(const QByteArray &key);

    std::shared_ptr<IWindowMessages> m_messages;
    CSsoTokenClient *m_tokens = nullptr;
};
