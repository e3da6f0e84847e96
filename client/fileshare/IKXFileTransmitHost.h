#pragma once

#include <QString>

class CMessageItem;

// What a transfer list asks of the chat window that owns it (its parent window): the file card of
// a message changed, and a notice to show in the conversation. The item stays the caller's.
class IKXFileTransmitHost
{
public:
    virtual ~IKXFileTransmitHost() = default;
    virtual void UpdateFileMessage(const QString &messageId) = 0;
    virtual void OnNewMessage(CMessageItem *item) = 0;
};
