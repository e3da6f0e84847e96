/*
 * Paints the whole bar itself: paintEvent lays the track picture over the full width, the fill
 * picture over the value's share of it, and then the texts. Both pictures are fetched once from
 * the shared image cache in the constructor and are not deleted here; without either of them
 * nothing is painted. The text setters only store their string and schedule a repaint.
 */
#include "foundation/CKxProgressBar.h"

#include "controls/CKxControls.h"
#include "foundation/CImageCache.h"
#include "foundation/ClientServices.h"

#include <QFont>
#include <QImage>
#include <QPainter>

CKxProgressBar::CKxProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    CImageCache *cache = KxClient::imageCache();
    m_pTrackImage = cache->getImage(CImageCache::ProgressBarOff);
    m_pFillImage = cache->getImage(CImageCache::ProgressBarOn);
}

CKxProgressBar::~CKxProgressBar() = default;

void CKxProgressBar::setLeftText(const QString &text)
{
    m_strLeftText = text;
    update();
}

void CKxProgressBar::setCenterText(const QString &text)
{
    m_strCenterText = text;
    update();
}

void CKxProgressBar::setRightText(const QString &text)
{
    m_strRightText = text;
    update();
}

// c is the width to cover and k the cap width. With k = 6, c = 100 gives 6 + 88 + 6 pixels; c = 10
// gives the left cap and the picture's last 4 columns; c = 2 squeezes the left cap into 2 pixels.
void CKxProgressBar::drawStretched(QPainter &painter, const QImage &image, int x, int c, int k)
{
    const int iw = image.width();
    const int ih = image.height();
    if (c <= 0 || iw <= 0)
        return;
    if (c == iw) {
        painter.drawImage(x, 0, image);
        return;
    }
    painter.drawImage(QRect(x, 0, qMin(k, c), ih), image, QRect(0, 0, k, ih));
    if (c > 2 * k) {
        const int span = c - 2 * k;
        const int middle = iw - 2 * k;
        // A middle shorter than the picture's own is cropped; a longer one is stretched.
        if (span < middle)
            painter.drawImage(QRect(x + k, 0, span, ih), image, QRect(k, 0, span, ih));
        else
            painter.drawImage(QRect(x + k, 0, span, ih), image, QRect(k, 0, middle, ih));
    }
    if (c > k) {
        if (c < 2 * k) {
            const int part = c - k;
            painter.drawImage(QRect(x + k, 0, part, ih), image, QRect(iw - part, 0, part, ih));
        } else {
            painter.drawImage(QRect(x + c - k, 0, k, ih), image, QRect(iw - k, 0, k, ih));
        }
    }
}

void CKxProgressBar::paintEvent(QPaintEvent *)
{
    if (!m_pTrackImage || !m_pFillImage)
        return;
    QPainter painter(this);
    const int w = width();
    const int cap = int(6 * CKxControls::getUIFactor());
    drawStretched(painter, *m_pTrackImage, 0, w, cap);
    // The value counts as a percentage: 50 on a 200-pixel bar fills 100 pixels.
    if (value() > 0)
        drawStretched(painter, *m_pFillImage, 0, w * value() / 100, cap);

    const double factor = CKxControls::getUIFactor();
    QFont font(CKxControls::getFontName());
    font.setPixelSize(int(11 * factor));
    painter.setFont(font);
    const int margin = int(6 * factor);
    // The texts share this one rectangle, so long ones can overlap.
    const QRect area = rect().adjusted(margin, 0, -margin, 0);
    if (!m_strLeftText.isEmpty())
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, m_strLeftText);
    if (!m_strCenterText.isEmpty())
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignVCenter, m_strCenterText);
    if (!m_strRightText.isEmpty())
        painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, m_strRightText);
}
