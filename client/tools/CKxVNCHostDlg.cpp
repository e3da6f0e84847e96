#include "tools/CKxVNCHostDlg.h"

#include "tools/CKxVNCHostWindow.h"

#include <QResizeEvent>
#include <QScrollArea>

CKxVNCHostDlg::CKxVNCHostDlg(QWidget *parent, const QRect &geometry)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setGeometry(geometry);
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    // The host window takes the remote desktop's size; the area scrolls what does not fit.
    m_pScrollArea->setWidgetResizable(false);
    m_pHostWindow = new CKxVNCHostWindow;
    m_pScrollArea->setWidget(m_pHostWindow);
    m_pScrollArea->setGeometry(rect().adjusted(1, 1, -1, -1));
    m_pHostWindow->setFocus();
}

void CKxVNCHostDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    m_pScrollArea->setGeometry(rect().adjusted(1, 1, -1, -1));
}
