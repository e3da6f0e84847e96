#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QString>
#include <QStringList>

// The few pieces of the freedesktop.org desktop-entry format that the autostart file and the
// default-browser lookup need.
class KXPLATFORM_EXPORT CDesktopEntry
{
public:
    // The value of key in the group "Desktop Entry" of the file, string escapes (\s \n \t \r \\)
    // resolved; a null text when the file, the group or the key is missing.
    static QString readValue(const QString &filePath, const QString &key);
    static QString readValueFromData(const QByteArray &data, const QString &key);

    // Escapes a text for a string value (one line).
    static QString escapeValue(const QString &text);
    // Splits an Exec value (after string unescaping) into its arguments, undoing the quoting
    // rules of the format and "%%"; field codes such as %u stay as arguments.
    static QStringList splitExec(const QString &exec);
    // Quotes one argument of an Exec value when it needs it, doubling "%".
    static QString quoteExecArg(const QString &arg);
    // The program of a command line: its first argument; empty when there is none.
    static QString programOfExec(const QString &exec);
    // A name that stays inside the folder it is joined to: not empty, no leading dot, no '/',
    // '\\' or NUL.
    static bool isPlainFileName(const QString &name);
};
