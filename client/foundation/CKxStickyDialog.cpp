#include "foundation/CKxStickyDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

CKxStickyDialog::CKxStickyDialog(
    int buttons, QWidget *parent, int width, int height, const QString &background)
    : CKxGeneralDialog(buttons, parent, width, height, background, false, 0, 0, 0, true)
{
}

CKxStickyDialog::~CKxStickyDialog() = default;

QRect CKxStickyDialog::GetCompanionRect()
{
    QRect area = geometry();
    if (m_pCompanion && m_pCompanion->m_companionRect.isValid())
        area = m_pCompanion->m_companionRect;
    else
        area = QRect(0, 0, width(), height());
    // The client area's place on the screen from the window's own geometry: before the native
    // window has followed a move (a window shown again), mapping through it gives the old one.
    area.translate(geometry().topLeft());
    return area;
}

void CKxStickyDialog::placeCompanion()
{
    const QRect area = GetCompanionRect();
    if (m_pCompanion->pos() != area.topLeft())
        m_pCompanion->move(area.topLeft());
}

void CKxStickyDialog::moveEvent(QMoveEvent *event)
{
    if (m_pCompanion)
        placeCompanion();
    CKxGeneralDialog::moveEvent(event);
}

void CKxStickyDialog::resizeEvent(QResizeEvent *event)
{
    if (m_pCompanion) {
        const QSize size = GetCompanionRect().size();
        if (m_pCompanion->size() != size)
            m_pCompanion->resize(size);
    }
    CKxGeneralDialog::resizeEvent(event);
}

void CKxStickyDialog::showEvent(QShowEvent *event)
{
    if (m_pCompanion) {
        placeCompanion();
        m_pCompanion->show();
    }
    CKxDialog::showEvent(event);
}

void CKxStickyDialog::hideEvent(QHideEvent *event)
{
    if (m_pCompanion)
        m_pCompanion->hide();
    CKxGeneralDialog::hideEvent(event);
}

void CKxStickyDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Alt)
        m_bAltDown = true;
}

void CKxStickyDialog::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Alt)
        m_bAltDown = false;
}

void CKxStickyDialog::changeEvent(QEvent *event)
{
    // Alt released in another window would leave the window unable to close.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        m_bAltDown = false;
    CKxGeneralDialog::changeEvent(event);
}

void CKxStickyDialog::closeEvent(QCloseEvent *event)
{
    if (m_bAltDown) {
        event->ignore();
        return;
    }
    releaseCompanion();
    CKxGeneralDialog::closeEvent(event);
}

void CKxStickyDialog::done(int result)
{
    releaseCompanion();
    CKxGeneralDialog::done(result);
}

void CKxStickyDialog::releaseCompanion()
{
    if (!m_pCompanion)
        return;
    CKxStickyDialog *companion = m_pCompanion;
    m_pCompanion = nullptr;
    // Two windows that point at each other: the companion must not take this one along.
    if (companion->m_pCompanion == this)
        companion->m_pCompanion = nullptr;
    companion->close();
    companion->deleteLater();
}
