#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one exception of the skin's controls: a setter given an unusable argument or an image that
// does not load throws it (by value) with a text naming the operation; the markup elements that
// apply attributes catch it.
class CxSkinControlsException : public std::exception
{
public:
    explicit CxSkinControlsException(const QString &message = QString());

    QString GetMessage() const { return m_message; }
    // Copies the whole message with its terminator into the buffer when it fits (length in
    // characters greater than the message's); 1 then, else 0 and nothing copied.
    int GetErrorMessage(ushort *buffer, unsigned int length, unsigned int *context = nullptr) const;
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
