/*
 * Turns printf-style text into debug records and copies log records into a dialog. Opening and
 * closing go through SwitchLog, which sets the flag, the debug level and the sink together; the
 * window is created separately, and opening or closing before that does nothing. Log never touches
 * the window: its text comes back through the sink like any other record.
 */
#include "runtime/logwindow/CKxLogUtil.h"

#include "runtime/CKxLog.h"
#include "runtime/logwindow/CKxLogDialog.h"
#include "runtime/logwindow/LogWindowLog.h"

#include <cstdarg>

std::atomic<bool> CKxLogUtil::m_bLogOpen { false };
CKxLogDialog *CKxLogUtil::m_pLogDialog = nullptr;

namespace {

int g_sinkId = 0;  // the window's feed while logging is open; GUI thread only

QString withoutLineEnd(QString text)
{
    // Strips mixed endings too, so "a\r\n" becomes "a"; the window adds each text as its own
    // paragraph.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

} // namespace

CKxLogUtil::CKxLogUtil() = default;

void CKxLogUtil::Log(const char *fmt, ...)
{
    if (!m_bLogOpen || !fmt || !lcKxLogWindow().isDebugEnabled())
        return;
    va_list ap;
    va_start(ap, fmt);
    const QString message = withoutLineEnd(QString::vasprintf(fmt, ap));
    va_end(ap);
    // Without noquote, QDebug would put the string in quotes and escape it.
    qCDebug(lcKxLogWindow).noquote() << message;
}

void CKxLogUtil::SwitchLog(bool open)
{
    m_bLogOpen = open;
    CKxLog::SetDebugEnabled(open);
    // The sink id test keeps a repeated open from adding a second sink, which would show each
    // record twice.
    if (open && m_pLogDialog && !g_sinkId) {
        CKxLogDialog *dialog = m_pLogDialog;
        g_sinkId = CKxLog::AddSink(dialog, [dialog](const CKxLogRecord &record) {
            // A record queued by another thread may arrive after the window was given up.
            if (m_pLogDialog != dialog)
                return;
            dialog->appendParagraph(record.time.toString(QStringLiteral("yy-MM-dd hh:mm:ss>>")));
            dialog->appendParagraph(withoutLineEnd(record.text));
        });
    } else if (!open && g_sinkId) {
        CKxLog::RemoveSink(g_sinkId);
        g_sinkId = 0;
    }
}

void CKxLogUtil::CreateLogDialog(QWidget *parent)
{
    if (m_pLogDialog)
        return;
    m_pLogDialog = new CKxLogDialog(parent);
    m_pLogDialog->setGeometry(50, 50, 500, 500);
}

void CKxLogUtil::OpenLogWindow()
{
    if (!m_pLogDialog)
        return;
    SwitchLog(true);
    m_pLogDialog->show();
}

void CKxLogUtil::CloseLogWindow()
{
    if (!m_pLogDialog)
        return;
    SwitchLog(false);
    m_pLogDialog->close();
}

void CKxLogUtil::DestroyLogDialog()
{
    if (!m_pLogDialog)
        return;
    SwitchLog(false);
    CKxLogDialog *dialog = m_pLogDialog;
    // Cleared before the window closes, so records still queued for it fail the sink's pointer
    // test.
    m_pLogDialog = nullptr;
    dialog->close();
    dialog->deleteLater();
}

CKxLogDialog *CKxLogUtil::GetLogDialog()
{
    return m_pLogDialog;
}
