/*
 * Keeps one message both as a QString and as UTF-8 bytes, so the pointer what() returns stays
 * valid for as long as the exception object does.
 */
#include "updater/skin/CxSkinControlsException.h"

#include <algorithm>

CxSkinControlsException::CxSkinControlsException(const QString &message)
    : m_message(message)
    , m_utf8(message.toUtf8())
{
}

int CxSkinControlsException::GetErrorMessage(
    ushort *buffer, unsigned int length, unsigned int *) const
{
    if (!buffer || length <= unsigned(m_message.size()))
        return 0;
    std::copy(m_message.utf16(), m_message.utf16() + m_message.size(), buffer);
    buffer[m_message.size()] = 0;
    return 1;
}
