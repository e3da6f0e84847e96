#pragma once

#include "platform/IWindowMessages.h"
#include "platform/KxPlatformGlobal.h"

#include <QByteArray>

// How a window message travels over a local socket: a 32-bit big-endian length, then the
// message's kind, name, parameters and data. A sent message and copy data are answered with the
// handler's result as 8 big-endian bytes; a posted message is not answered.
class KXPLATFORM_EXPORT CWindowMessageFrame
{
public:
    // The largest frame taken, length word excluded: the copy data and a name.
    static constexpr int kMaxBody = 4 * 1024 * 1024 + 64 * 1024;
    static constexpr int kMaxData = 4 * 1024 * 1024;
    static constexpr int kAnswerSize = 8;

    enum Status { Incomplete, Complete, Malformed };

    // An empty array when the message cannot travel (data or name too large, no name).
    static QByteArray encode(const WindowMessage &message);
    // Takes one frame from the front of buffer. Complete: *message holds it and its bytes are
    // removed. Incomplete: more bytes are needed. Malformed: the sender is not to be trusted.
    static Status decode(QByteArray &buffer, WindowMessage *message);

    static QByteArray encodeAnswer(qint64 result);
    static qint64 decodeAnswer(const QByteArray &bytes);
};
