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
    m_nBorderLeft = left;
    m_nBorderTop = top;
    m_nBorderRight = right;
    m_nBorderBottom = bottom;
    update();
}

void CKxTabBgWidget::setBackgroundImage(
    const QString &image, int left, int top, int right, int bottom)
{
    m_strBgImage = image;
    m_nSliceLeft = left;
    m_nSliceTop = top;
    m_nSliceRight = right;
    m_nSliceBottom = bottom;
    update();
}

void CKxTabBgWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_strBgImage.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        KxControls::drawNineSlices(painter, rect(), QPixmap(m_strBgImage), m_nSliceLeft,
            m_nSliceTop, m_nSliceRight, m_nSliceBottom);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), m_fillColor);
    const QRect bands[] = {
        { 0, 0, m_nBorderLeft, h },
        { w - m_nBorderRight, 0, m_nBorderRight, h },
        { 0, 0, w, m_nBorderTop },
        { 0, h - m_nBorderBottom, w, m_nBorderBottom },
    };
    for (const QRect &band : bands)
        if (!band.isEmpty())
            painter.fillRect(band, m_borderColor);
}
