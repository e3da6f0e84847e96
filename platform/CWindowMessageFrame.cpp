/*
 * Turns window messages and answers into bytes and back. encode() and decode() must agree on field
 * order, stream version and kVersion, so they change together. decode() works on a buffer that
 * grows as bytes arrive and touches it only when a whole frame is there.
 */
#include "platform/CWindowMessageFrame.h"

#include <QDataStream>
#include <QtEndian>

namespace {

constexpr quint8 kVersion = 1;
// A name is a registered message name: short text.
constexpr int kMaxNameChars = 1024;

} // namespace

QByteArray CWindowMessageFrame::encode(const WindowMessage &message)
{
    if (message.data.size() > kMaxData || message.name.size() > kMaxNameChars)
        return QByteArray();
    // Only copy data may go without a name; other messages are identified by it at the receiver.
    if (message.kind != WindowMessage::CopyData && message.name.isEmpty())
        return QByteArray();
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << kVersion << quint8(message.kind) << message.name << message.wParam << message.lParam
            << message.dataWord << message.data;
    }
    // The length counts the body alone: 300 bytes give 00 00 01 2c.
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

CWindowMessageFrame::Status CWindowMessageFrame::decode(QByteArray &buffer, WindowMessage *message)
{
    if (buffer.size() < 4)
        return Incomplete;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // Checked before waiting for the body, so an oversized length is refused at once instead of
    // being buffered.
    if (length > quint32(kMaxBody))
        return Malformed;
    if (quint32(buffer.size()) - 4 < length)
        return Incomplete;
    const QByteArray body = buffer.mid(4, int(length));

    QDataStream in(body);
    in.setVersion(QDataStream::Qt_5_15);
    quint8 version = 0;
    quint8 kind = 0;
    WindowMessage m;
    in >> version >> kind >> m.name >> m.wParam >> m.lParam >> m.dataWord >> m.data;
    // Every byte belongs to a field: anything left over or missing is not our frame.
    if (in.status() != QDataStream::Ok || !in.atEnd() || version != kVersion
        || kind > WindowMessage::CopyData || m.name.size() > kMaxNameChars
        || m.data.size() > kMaxData)
        return Malformed;
    m.kind = WindowMessage::Kind(kind);
    if (m.kind != WindowMessage::CopyData && m.name.isEmpty())
        return Malformed;
    // Bytes of a following frame stay at the front of the buffer.
    buffer.remove(0, int(length) + 4);
    if (message)
        *message = m;
    return Complete;
}

QByteArray CWindowMessageFrame::encodeAnswer(qint64 result)
{
    QByteArray bytes(kAnswerSize, Qt::Uninitialized);
    qToBigEndian<qint64>(result, bytes.data());
    return bytes;
}

qint64 CWindowMessageFrame::decodeAnswer(const QByteArray &bytes)
{
    // Too few bytes read as 0, the same as a handler's 0, so callers must check the size first.
    if (bytes.size() < kAnswerSize)
        return 0;
    return qFromBigEndian<qint64>(bytes.constData());
}
