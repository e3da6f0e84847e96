#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QString>

// Keys of one section of an INI file ("[Section]" lines, "key=value" below them), as the
// system's private profile functions read and write them: section and key names compared
// without regard to case, the first of a repeated section or key counts, the file is UTF-8
// (a byte-order mark is skipped and kept).
class KXPLATFORM_EXPORT CPrivateProfile
{
public:
    // The key's value: blanks around it trimmed, one pair of enclosing quotes (" or ') removed,
    // cut to bufferChars - 1 characters as a buffer of that size holds. defaultValue when the
    // file, the section or the key is missing.
    static QString getString(const QString &file, const QString &section, const QString &key,
        const QString &defaultValue, int bufferChars);
    // Sets the key: its line is replaced, or added after the section's last key, or the section
    // is added at the end of the file. Every other line stays as it was; the file is replaced
    // whole, so a failed write leaves the old one. False (with a warning) when the file cannot
    // be read or written, or the value holds a line break.
    static bool writeString(
        const QString &file, const QString &section, const QString &key, const QString &value);
};
