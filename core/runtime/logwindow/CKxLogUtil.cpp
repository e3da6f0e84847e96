#include "runtime/logwindow/CKxLogUtil.h"

#include "runtime/CKxClock.h"
#include "runtime/CKxSecretMask.h"
#include "runtime/logwindow/CKxLogDialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <cstdarg>

bool CKxLogUtil::m_bLogOpen = false;
CKxLogDialog *CKxLogUtil::m_pLogDialog = nullptr;

namespace {

QString withoutLineEnd(QString text)
{
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

} // namespace

CKxLogUtil::CKxLogUtil() = default;

void CKxLogUtil::Log(const char *fmt, ...)
{
    if (!m_bLogOpen || !fmt)
        return;
    va_list ap;
    va_start(ap, fmt);
    const QString message = withoutLineEnd(CKxSecretMask::mask(QString::vasprintf(fmt, ap)));
    va_end(ap);
    const QString stamp = CKxClock::now().toString(QStringLiteral("yy-MM-dd hh:mm:ss>>"));

    // The window is looked up when the text is shown: it may be gone by the time a message
    // queued by another thread arrives.
    auto show = [stamp, message] {
        if (CKxLogDialog *dialog = m_pLogDialog) {
            dialog->appendParagraph(stamp);
            dialog->appendParagraph(message);
        }
    };
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (QThread::currentThread() == app->thread())
            show();
        else
            QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
    }
    qDebug().noquote() << message;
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
    m_bLogOpen = true;
    m_pLogDialog->show();
}

void CKxLogUtil::CloseLogWindow()
{
    if (!m_pLogDialog)
        return;
    m_bLogOpen = false;
    m_pLogDialog->close();
}

void CKxLogUtil::DestroyLogDialog()
{
    if (!m_pLogDialog)
        return;
    m_bLogOpen = false;
    CKxLogDialog *dialog = m_pLogDialog;
    m_pLogDialog = nullptr;
    dialog->close();
    dialog->deleteLater();
}

CKxLogDialog *CKxLogUtil::GetLogDialog()
{
    return m_pLogDialog;
}
