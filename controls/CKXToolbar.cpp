/*
 * Wraps one content frame in a borderless translucent window. The frame gets the toolbar as its
 * target, so dragging the frame moves the whole window, and show and hide events are reported
 * through ToolbarIsShow.
 */
#include "controls/CKXToolbar.h"

#include "controls/CKXFrame.h"

#include <QVBoxLayout>

CKXToolbar::CKXToolbar(bool movable, QWidget *parent)
    : QWidget(parent)
    , m_bMovable(movable)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    const QString name = QStringLiteral("toolbarcontentframe");
    m_pContentFrame = new CKXFrame(this, this);
    m_pContentFrame->setObjectName(name);
    m_pContentFrame->setFocusPolicy(Qt::ClickFocus);
    m_pContentFrame->SetMovable(movable);
    m_pContentFrame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: rgb(255,255,255); }").arg(name));
    m_pContentFrame->setFrameShape(QFrame::NoFrame);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pContentFrame);
}

void CKXToolbar::SetMovable(bool movable)
{
    m_bMovable = movable;
    m_pContentFrame->SetMovable(movable);
}

void CKXToolbar::ShowToolbar(bool popup)
{
    show();
    if (popup) {
        // Changing the flags of a visible window hides it, hence the second show(). A hidden
        // toolbar opened as a popup thus reports true, false and true again.
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        show();
    }
}

void CKXToolbar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit ToolbarIsShow(true);
}

void CKXToolbar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit ToolbarIsShow(false);
}
