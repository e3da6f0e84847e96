/*
 * Catches drops over the desktop with a nearly clear frame that fills the window. A drag is
 * accepted on entry and on each move, whatever it carries; a drop hides the overlay and sends the
 * string CKxTreelist reads from the event through dropItem.
 */
#include "controls/CKxDesktop.h"

#include "controls/CKxTreelist.h"
#include "controls/ControlsLog.h"

#include <QDragEnterEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>

CKxDesktop::CKxDesktop(QWidget *parent)
    : QDialog(parent)
    , m_pFrame(new QFrame(this))
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinMaxButtonsHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The whole desktop; the overlay stays where the desktop places it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The virtual geometry spans the joined screens: two of 1920 x 1080 side by side give 3840
        // x 1080.
        const QSize desktop = screen->virtualGeometry().size();
        resize(desktop);
        m_pFrame->resize(desktop);
    }
    // Almost invisible, yet it takes the pointer and the drop everywhere.
    m_pFrame->setStyleSheet(QStringLiteral("background:rgba(128,128,128,0.01);"));
    setAcceptDrops(true);
    m_pFrame->setAcceptDrops(true);
    hide();
}

void CKxDesktop::dragEnterEvent(QDragEnterEvent *event)
{
    event->accept();
}

void CKxDesktop::dragMoveEvent(QDragMoveEvent *event)
{
    event->accept();
}

void CKxDesktop::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
    hide();
}

void CKxDesktop::dropEvent(QDropEvent *event)
{
    qCDebug(lcKxControls) << "desktop drop event";
    // Hidden before the signal goes out, so a directly connected slot that takes long or opens a
    // window does not run under the overlay.
    hide();
    event->acceptProposedAction();
    emit dropItem(CKxTreelist::getJIDFromMineDate(event));
}
