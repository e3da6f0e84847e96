#pragma once

#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"

#include <QString>

// What every window of the file sharing UI reads the same way: scaled sizes, texts, pictures.
namespace KxFileShareUi {

// A size in pixels times the UI factor.
inline int px(int n)
{
    return int(n * KxClient::uiFactor());
}

inline QString tr_(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

// A picture of the chat windows' skin (":/ChatDialog").
inline QString skin(const char *name)
{
    return KxClient::skinPath(QStringLiteral(":/ChatDialog"), QLatin1String(name));
}

// The text after the last '/' or '\'.
inline QString lastPiece(const QString &path)
{
    const int sep = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(sep + 1);
}

} // namespace KxFileShareUi
