#pragma once

#include <QLoggingCategory>

#include <cstdarg>

namespace kxvnc {

// A line of libvncserver's or libvncclient's log into the engine's category: their chatter at
// debug level, their errors as warnings, the line break they end with dropped.
void logLibraryLine(
    const QLoggingCategory &category, bool warning, const char *format, va_list args);

} // namespace kxvnc
