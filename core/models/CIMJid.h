#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

#include <functional>
#include <string>

// Conversation and user ids. An id of another enterprise carries its app key after the last
// "@"; ids of the own enterprise are kept without it. The own app key is read through a source
// that the owner of the installation settings installs (the model hub).
class KXCORE2_EXPORT CIMJid
{
public:
    using AppKeySource = std::function<QString()>;
    // An empty source means no own app key: every app key is kept.
    static void setOwnAppKeySource(AppKeySource source);
    static QString ownAppKey();

    static QString mergeUserId(const QString &userId, const QString &appKey);
    static QString removeAppkey(const QString &id);
    // The text form splits at the last "@", the byte form at the first, as peers write them.
    static void splitUserId(const QString &id, QString &userId, QString &appKey);
    static void splitUserId(const std::string &id, std::string &userId, std::string &appKey);
    // Team ids are 16 or 17 decimal digits.
    static bool isGroupJID(const QString &id);
    // An id from a server as one plain file or folder name: separators and NUL become '_', and
    // so do leading dots, so "../x" or "a/b" stay inside the folder they are put in. Ordinary
    // ids (mail addresses, id@appkey) are unchanged.
    static QString fileNameOfId(const QString &id);
};
