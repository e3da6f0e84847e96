/*
 * Formats one library log message into a 512-byte buffer, where a longer one is cut at 511
 * characters, strips trailing line breaks and logs it.
 */
#include "VncLog.h"

#include <cstdio>
#include <cstring>

namespace kxvnc {

void logLibraryLine(
    const QLoggingCategory &category, bool warning, const char *format, va_list args)
{
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        line[--n] = 0;
    if (warning)
        qCWarning(category).noquote() << line;
    else
        qCDebug(category).noquote() << line;
}

} // namespace kxvnc
