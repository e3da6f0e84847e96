/*
 * Paints a bar in one of two ways, chosen at each repaint by whether a picture name is set. The
 * setters store their values and call update(), so several calls in a row can share one repaint.
 * The colours are kept while a picture is shown.
 */
#include "controls/CKxTabBgWidget.h"

#include "controls/KxNineSlice.h"

#include <QPainter>
#include <QPixmap>

CKxTabBgWidget::CKxTabBgWidget(QWidget *parent)
    : QWidget(parent)
{
}

void CKxTabBgWidget::setFillColor(const QColor &color)
{
    m_fillColor = color;
    update();
}

void CKxTabBgWidget::setBorder(const QColor &color, int left, int top, int right, int bottom)
{
    m_borderColor = color;
    m_borderWidths = QMargins(left, top, right, bottom);
    update();
}

void CKxTabBgWidget::setBackgroundImage(
    const QString &image, int left, int top, int right, int bottom)
{
    m_strBgImage = image;
    m_sliceWidths = QMargins(left, top, right, bottom);
    update();
}

void CKxTabBgWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_strBgImage.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        KxControls::drawNineSlices(painter, rect(), QPixmap(m_strBgImage), m_sliceWidths.left(),
            m_sliceWidths.top(), m_sliceWidths.right(), m_sliceWidths.bottom());
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), m_fillColor);
    const QMargins &b = m_borderWidths;
    // The right and bottom bands start their own width in from the edge: in a bar 200 wide, a
    // right band of 2 starts at x 198.
    const QRect bands[] = {
        { 0, 0, b.left(), h },
        { w - b.right(), 0, b.right(), h },
        { 0, 0, w, b.top() },
        { 0, h - b.bottom(), w, b.bottom() },
    };
    // The default widths of -1 give empty rectangles, which are skipped.
    for (const QRect &band : bands)
        if (!band.isEmpty())
            painter.fillRect(band, m_borderColor);
}
