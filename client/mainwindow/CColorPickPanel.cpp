/*
 * Converts between colours and integer HSL co-ordinates (h 0 to 360, s and l 0 to 200), draws the
 * picker's panels from them and turns mouse positions back into them. The base panel holds the
 * co-ordinates, the pixmap and the mouse handling; subclasses supply the picture, the cursor place
 * and the inverse mapping. Red and blue are exchanged in every conversion here, so the three
 * colour functions must change together or the picture, the cursor and the reported colour would
 * disagree.
 */
#include "mainwindow/CColorPickPanel.h"

#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace KxColorPick {

QColor colorOf(int h, int s, int l)
{
    // The bounds keep fromHslF from getting values outside 0 to 1, for which it gives an invalid
    // colour. Example: h 0, s 200, l 100 is pure red in HSL and comes back as blue (0, 0, 255)
    // after the exchange.
    const QColor hsl = QColor::fromHslF(
        qBound(0.0, h / 360.0, 1.0), qBound(0.0, s / 200.0, 1.0), qBound(0.0, l / 200.0, 1.0));
    return QColor(hsl.blue(), hsl.green(), hsl.red(), 255);
}

void coordinatesOf(const QColor &color, int &h, int &s, int &l)
{
    const QColor swapped(color.blue(), color.green(), color.red());
    // Greys have no hue and Qt returns -1 for them; 0 is used instead. Blue (0, 0, 255) is swapped
    // to red and gives h 0, s 200, l 100, the reverse of colorOf.
    const double hue = swapped.hslHueF();
    h = hue < 0 ? 0 : int(hue * 360);
    s = int(swapped.hslSaturationF() * 200);
    l = int(swapped.lightnessF() * 200);
}

QRgb pixelOf(double h, double s, double l)
{
    // Takes fractions from 0 to 1. Without saturation the hue has no effect, and all channels
    // equal the lightness: 0.5 gives 127.
    if (s <= 0) {
        const int v = int(l * 255);
        return qRgb(v, v, v);
    }
    // q is the highest channel value and p the lowest. For h 0, s 1, l 0.5 they are 1 and 0: blue
    // samples 1/3 and gets q, 255, while green samples 0 and gets p, 0.
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    const auto channel = [p, q](double t) {
        // One wrap is enough, since the hue lies within 0 to 1 and is shifted by a third at most.
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (6 * t < 1)
            return p + (q - p) * 6 * t;
        if (2 * t < 1)
            return q;
        if (3 * t < 2)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    // What the standard conversion calls red goes to blue, and its blue to red.
    const int blue = int(channel(h + 1.0 / 3) * 255);
    const int green = int(channel(h) * 255);
    const int red = int(channel(h - 1.0 / 3) * 255);
    return qRgb(red, green, blue);
}

QImage fieldImage(int s)
{
    QImage image(360, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y) {
        // Writing whole QRgb values into the line works because this format stores 32 bits per
        // pixel.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // One column is one degree of hue. The top row has l = 199 and the bottom row 0, so
        // lightness grows upwards, as in pick.
        for (int x = 0; x < 360; ++x)
            line[x] = pixelOf(x / 360.0, s / 200.0, (199 - y) / 200.0);
    }
    return image;
}

QImage barImage(int h, int l)
{
    QImage image(200, 50, QImage::Format_RGB32);
    for (int x = 0; x < 200; ++x) {
        // Every row of the bar is the same, so the colour is worked out once per column, with
        // saturation running from 0 to 199.
        const QRgb pixel = pixelOf(h / 360.0, x / 200.0, l / 200.0);
        for (int y = 0; y < 50; ++y)
            image.setPixel(x, y, pixel);
    }
    return image;
}

} // namespace KxColorPick

CColorPanelBase::CColorPanelBase(QWidget *parent)
    : QLabel(parent)
{
    // No picture is made here: makeImage belongs to the subclass and cannot be reached from this
    // constructor. It comes with the first setHSL or resize.
    m_cursor = QPixmap(KxClient::skinPath(
        QStringLiteral(":/BaseDialog"), QStringLiteral("/BaseDialog/cursor.png")));
}

void CColorPanelBase::setHSL(int h, int s, int l)
{
    m_nH = h;
    m_nS = s;
    m_nL = l;
    redraw();
}

void CColorPanelBase::redraw()
{
    ++m_nRedraws;
    // A panel without an area has nothing to scale to; the co-ordinates are kept and resizeEvent
    // draws them later.
    if (width() > 0 && height() > 0)
        setPixmap(QPixmap::fromImage(
            makeImage().scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    update();
}

void CColorPanelBase::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // The picture is made again at the new size from the stored co-ordinates; m_nRedraws does not
    // count this.
    setPixmap(QPixmap::fromImage(
        makeImage().scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

void CColorPanelBase::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    // The cursor is drawn over the label's pixmap, not into it, so moving it needs a repaint but
    // no new picture.
    if (m_cursor.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(cursorPosition(), m_cursor);
}

void CColorPanelBase::mousePressEvent(QMouseEvent *event)
{
    m_bPressed = true;
    // pick must come before the signal, which carries the stored co-ordinates. The panel's own
    // picture does not depend on what it picks, so update alone moves the cursor.
    pick(event->pos());
    emit HSLChanged(m_nH, m_nS, m_nL);
    update();
}

void CColorPanelBase::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_bPressed)
        return;
    pick(event->pos());
    emit HSLChanged(m_nH, m_nS, m_nL);
    update();
}

void CColorPanelBase::mouseReleaseEvent(QMouseEvent *)
{
    m_bPressed = false;
}

CColorPickPanel::CColorPickPanel(QWidget *parent)
    : CColorPanelBase(parent)
{
}

QImage CColorPickPanel::makeImage() const
{
    return KxColorPick::fieldImage(m_nS);
}

QPoint CColorPickPanel::cursorPosition() const
{
    // Centres the cursor on the point: at width 570, hue 180 lies at x = 285, and l = 200 lies at
    // the top edge.
    return QPoint(width() * m_nH / 360 - m_cursor.width() / 2,
        height() * (200 - m_nL) / 200 - m_cursor.height() / 2);
}

void CColorPickPanel::pick(const QPoint &pos)
{
    if (width() <= 0 || height() <= 0)
        return;
    // A drag may leave the panel and give negative or too large positions, hence the clamps. In
    // 570 x 200, the point (285, 50) gives h = 285 * 360 / 570 = 180 and l = 200 - 50 = 150.
    m_nH = std::clamp(pos.x() * 360 / width(), 0, 360);
    m_nL = 200 - std::clamp(pos.y() * 200 / height(), 0, 200);
}

CColorBarPanel::CColorBarPanel(QWidget *parent)
    : CColorPanelBase(parent)
{
}

QImage CColorBarPanel::makeImage() const
{
    return KxColorPick::barImage(m_nH, m_nL);
}

QPoint CColorBarPanel::cursorPosition() const
{
    return QPoint(
        width() * m_nS / 200 - m_cursor.width() / 2, height() / 2 - m_cursor.height() / 2);
}

void CColorBarPanel::pick(const QPoint &pos)
{
    if (width() <= 0)
        return;
    // The height plays no part. x is limited to the panel first, so s stays within 0 to 200; 285
    // of 570 gives 100.
    m_nS = std::min(std::max(pos.x(), 0), width()) * 200 / width();
}

CColorSelPanel::CColorSelPanel(QWidget *parent)
    : QWidget(parent)
{
    using KxClient::scaled;
    const QVector<QColor> &palette = KxClient::colorPickerPalette();
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QString normal = KxClient::skinPath(QStringLiteral(":/ScreenCapture"),
        QStringLiteral("/ScreenCapture/ScreenCaptureColor_Normal.png"));
    const QString over = KxClient::skinPath(QStringLiteral(":/ScreenCapture"),
        QStringLiteral("/ScreenCapture/ScreenCaptureColor_Over.png"));
    const int side = scaled(60);
    QHBoxLayout *row = nullptr;
    for (int i = 0; i < palette.size(); ++i) {
        // Starts a new row after nine swatches: index 9 is the first of the second row.
        if (i % 9 == 0) {
            row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            rows->addLayout(row);
        }
        auto *swatch = new CKxPushButton(this);
        swatch->setFixedSize(side, side);
        swatch->SetButtonBGImage(VL_BTN_NORMAL, normal, 1);
        swatch->SetButtonBGImage(VL_BTN_HOVER, over, 1);
        swatch->SetButtonBGImage(VL_BTN_PRESSED, over, 1);
        swatch->SetStyleToControl();
        auto *inner = new QHBoxLayout(swatch);
        inner->setContentsMargins(1, 1, 1, 1);
        inner->setSpacing(0);
        auto *label = new CKxLabel(swatch);
        // The fill is two pixels smaller than the swatch, matching the margin of one, so the
        // button's frame picture stays visible around it.
        QPixmap fill(side - 2, side - 2);
        fill.fill(palette.at(i));
        label->setPixmap(fill);
        inner->addWidget(label);
        // The index, not the colour, is captured, so swatches must stay in palette order.
        connect(swatch, &QAbstractButton::clicked, this, [this, i] { slot_ColorClick(i); });
        row->addWidget(swatch);
        m_swatches.append(swatch);
    }
}

CKxPushButton *CColorSelPanel::swatch(int index) const
{
    // An index out of range gives a null pointer.
    return m_swatches.value(index);
}

void CColorSelPanel::slot_ColorClick(int index)
{
    // The palette is read again at the click, so the index is checked against its present size.
    const QVector<QColor> &palette = KxClient::colorPickerPalette();
    if (index < 0 || index >= palette.size())
        return;
    emit ColorSelected(palette.at(index));
}
