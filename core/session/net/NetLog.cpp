/*
 * Formats debug lines printf-style and counts them in one process-wide atomic. Both formatting
 * functions go through countedText, so masked lines are counted too.
 */
#include "session/net/NetLog.h"

#include "runtime/CKxSecretMask.h"

#include <atomic>
#include <cstdarg>

Q_LOGGING_CATEGORY(lcKxNet, "kx.net", QtInfoMsg)

namespace {

std::atomic<quint64> g_debugTexts { 0 };

QString countedText(const char *format, va_list ap)
{
    // Relaxed order is enough: the counter is only a tally and publishes no other data.
    g_debugTexts.fetch_add(1, std::memory_order_relaxed);
    return QString::vasprintf(format, ap);
}

} // namespace

QString netDebugText(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    const QString text = countedText(format, ap);
    va_end(ap);
    return text;
}

QString netDebugMaskedText(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    const QString text = countedText(format, ap);
    va_end(ap);
    return CKxSecretMask::mask(text);
}

quint64 netDebugTextCount()
{
    return g_debugTexts.load(std::memory_order_relaxed);
}
