/*
 * Makes one tab from a label that holds a checkable button and, once asked for, an arrow label
 * below it. A click on the button and a mouse release on the label around it both end in clicked
 * with the tab's index, so the owner has one signal to handle. The first setArrowImage rebuilds
 * the layout to fit the arrow; later calls only restyle it.
 */
#include "controls/CCustomTabButton.h"

#include "controls/CKxPushButtonEx.h"
#include "controls/KxToolTip.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor kMarkerColor(252, 178, 60, 255);
constexpr int kMarkerSize = 8;

} // namespace

CCustomTabButton::CCustomTabButton(QWidget *parent)
    : QLabel(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setContentsMargins(0, 0, 0, 0);
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pButton = new CKxPushButtonEx(this);
    m_pButton->setContentsMargins(0, 0, 0, 0);
    m_pButton->setCheckable(true);
    m_pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pLayout->addWidget(m_pButton);
    connect(m_pButton, &QPushButton::clicked, this, &CCustomTabButton::slot_ButtonClick);
    setStyleSheet(QStringLiteral("QLabel { background-color: rgba(0,0,0,0); }"));
}

void CCustomTabButton::setText(const QString &text)
{
    QLabel::setText(text);
}

void CCustomTabButton::setShowFlag(bool show)
{
    if (m_bShowFlag == show)
        return;
    m_bShowFlag = show;
    update();
}

void CCustomTabButton::setArrowVisible(bool visible)
{
    if (m_pArrow)
        m_pArrow->setVisible(visible);
}

void CCustomTabButton::setArrowImage(
    const QString &sideColor, const QString &arrowColor, QSize size, int bottomMargin)
{
    if (!m_pArrow) {
        m_pArrow = new QLabel(this);
        m_pArrow->setFixedSize(size);
        // Only the selected tab shows its arrow; the tab widget switches them from then on.
        m_pArrow->setVisible(m_pButton->isChecked());
        // Added again with an alignment, the button no longer fills the tab but takes its own
        // preferred size.
        m_pLayout->removeWidget(m_pButton);
        const QWidget *bar = parentWidget();
        // Centres the button in the parent's present height: a bar of 60 and a button of 40 give a
        // top margin of 10.
        const int top = bar ? (bar->height() - m_pButton->height()) / 2 : 0;
        m_pLayout->setContentsMargins(0, top, 0, bottomMargin);
        m_pLayout->addWidget(m_pButton, 0, Qt::AlignHCenter | Qt::AlignTop);
        m_pLayout->addWidget(m_pArrow, 0, Qt::AlignHCenter | Qt::AlignBottom);
    }
    // The borders fill the whole label: at 12 x 6, two side borders of 6 meet in the middle, and
    // the bottom border of 6 joins them along diagonals, which leaves the upward triangle.
    const QString borders = QStringLiteral("border-left: %1px solid %3;border-right: %1px solid %3;"
                                           "border-bottom: %2px solid %4; ")
                                .arg(QString::number(size.width() / 2),
                                    QString::number(size.height()), sideColor, arrowColor);
    m_pArrow->setStyleSheet(QStringLiteral("QLabel{%1}").arg(borders));
}

void CCustomTabButton::setCollapsed(bool collapsed)
{
    if (collapsed == m_bCollapsed)
        return;
    if (collapsed) {
        // Saved before setFixedSize overwrites both limits. The early return above keeps a
        // repeated collapse from saving 0 x 1 as the size to restore.
        m_savedMinimum = minimumSize();
        m_savedMaximum = maximumSize();
        setFixedSize(0, 1);
    } else {
        setMinimumSize(m_savedMinimum);
        setMaximumSize(m_savedMaximum);
    }
    m_bCollapsed = collapsed;
}

bool CCustomTabButton::event(QEvent *event)
{
    if (KxControls::showOwnToolTip(this, event))
        return true;
    return QLabel::event(event);
}

// The empty handler leaves the press accepted, so the label receives the release too; QLabel's own
// handler would ignore a press on plain text and pass it to the parent.
void CCustomTabButton::mousePressEvent(QMouseEvent *)
{
}

void CCustomTabButton::mouseReleaseEvent(QMouseEvent *)
{
    emit clicked(m_nIndex);
}

void CCustomTabButton::paintEvent(QPaintEvent *)
{
    if (!m_bShowFlag)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(kMarkerColor);
    painter.setBrush(kMarkerColor);
    // A button at (10, 6) and 40 wide puts the dot's square at (50, 2). Being wholly to the right
    // of the button, the dot is not covered by it, as children are painted over their parent.
    const QRect button = m_pButton->geometry();
    painter.drawEllipse(
        QRect(button.x() + button.width(), button.y() - 4, kMarkerSize, kMarkerSize));
}

void CCustomTabButton::slot_ButtonClick()
{
    emit clicked(m_nIndex);
}
