#pragma once

// Building blocks shared by the user, roster and favourites handlers: query and form texts
// with encoded values, reading them back, and reading replies.

#include "runtime/KxCore2Global.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <json/json.h>

#include <string>

class CIMBaseCommand;

namespace kxuser {

// "k1=v1&k2=v2": every value percent-encoded as UTF-8, so that an '&', '=', '%' or '#' typed
// by a user or sent by a server stays inside its value. Keys are the code's own.
class KXCORE2_EXPORT CFormText
{
public:
    CFormText &add(const QString &key, const QString &value);
    CFormText &add(const QString &key, int value) { return add(key, QString::number(value)); }
    QString text() const { return m_text; }
    std::string utf8() const { return m_text.toUtf8().toStdString(); }

private:
    QString m_text;
};

KXCORE2_EXPORT QString encodeValue(const QString &value);
// The pairs of a text built with CFormText, values decoded; pairs without exactly one '=' are
// skipped.
KXCORE2_EXPORT QMap<QString, QString> readForm(const std::string &text);

// The reply body as JSON; false when it is no JSON text.
KXCORE2_EXPORT bool parseReply(const QByteArray &body, Json::Value &root);
// The top-level object of a parsed reply (an empty one for any other JSON value).
KXCORE2_EXPORT Json::Value replyObject(const Json::Value &root);
// "code" read as an integer is 1.
KXCORE2_EXPORT bool isSuccess(const Json::Value &reply);
// The code an event carries for a reply that is no success: the reply's "code", or 2 when it
// carries none or 0 (a failure must never read as success).
KXCORE2_EXPORT int failureCode(const Json::Value &reply);
// A text member as UTF-8 text; empty for a missing member or one of another type.
KXCORE2_EXPORT QString textMember(const Json::Value &object, const char *key);
// An integer member read leniently (a decimal text counts); fallback when it cannot be read.
KXCORE2_EXPORT int intMember(const Json::Value &object, const char *key, int fallback = 0);

// Event 1 for an HTTP command whose transfer failed: command id, type and code, and the
// command's user parameter when withUserParam.
KXCORE2_EXPORT void postCommandError(CIMBaseCommand *command, int code, bool withUserParam);

// The cached picture of a user or team in the card folder (ending in '/'): the id as one plain
// file name (CIMJid::fileNameOfId), a dot and the extension when it is 1 to 5 letters or
// digits (else none). Empty when the id gives no name or the path would leave the folder.
KXCORE2_EXPORT QString cachedPicturePath(const QString &folder, const QString &id,
                                         const QString &ext);
// Replaces the file at target by a copy of source, whole or not at all.
KXCORE2_EXPORT bool replaceWithCopy(const QString &source, const QString &target);

} // namespace kxuser
