/*
 * Fits a picture into the widget, lets the user place a box on it and hands the matching part of
 * the original to the listener. loadImage() sets up the picture, the dimmed background and the
 * first box; until it succeeds no drag or key step starts. A press picks a drag mode, moves apply
 * it to the selection, and the release or an arrow step reports the new crop. The box lives in
 * display pixels and is converted to source pixels in croppedImage().
 */
#include "tools/CHeadCapture.h"

#include "mainwindow/HeadPhotos.h"
#include "tools/CSelectionRect.h"
#include "tools/DimmedImage.h"
#include "tools/IHeadCapToolbar.h"
#include "tools/ToolsLog.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <cstdlib>

namespace {

const QColor kBoxColor(0, 174, 255, 200);

// The start and end of the first box on one axis: 120 pixels in the middle, or the whole
// picture when it is narrower (its last pixel, not one beyond).
void initialSpan(int size, int &from, int &to)
{
    // A size of 400 gives 140 to 260; at exactly 120 the end would be 120, one past the last
    // pixel, so it is held at 119.
    if (size >= CHeadCapture::kCropSize) {
        from = (size - CHeadCapture::kCropSize) / 2;
        to = qMin((size + CHeadCapture::kCropSize) / 2, size - 1);
    } else {
        from = 0;
        to = size - 1;
    }
}

} // namespace

CHeadCapture::CHeadCapture(IHeadCapToolbar *listener, QWidget *parent)
    : QWidget(parent)
    , m_pListener(listener)
    , m_nDragMode(CSelectionRect::None)
{
    // Moves must arrive without a button held, or the cursor would not change as the pointer
    // passes over the box and its corners.
    setMouseTracking(true);
}

// Defined here because the unique_ptr needs the full CSelectionRect, which the header only
// declares.
CHeadCapture::~CHeadCapture() = default;

bool CHeadCapture::loadImage(const QString &path)
{
    const QImage picture = loadImageFile(path);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        qCWarning(lcKxTools).noquote() << "head photo: no picture in" << path;
        return false;
    }
    // setFixedSize() below also overwrites the maximum size, so the owner must set the maximum
    // again before loading another picture into the full space.
    const QSize space = maximumSize();
    const double aspect = double(picture.width()) / picture.height();
    int width, height;
    // An 800 x 400 picture in a 400 x 400 space has aspect 2 against 1, so the width fills the
    // space and the height becomes 200.
    if (double(space.width()) / space.height() > aspect) {
        width = int(space.height() * aspect);
        height = space.height();
    } else {
        width = space.width();
        height = int(space.width() / aspect);
    }
    // A sliver of a picture still shows as one pixel.
    m_nDisplayWidth = qMax(width, 1);
    m_nDisplayHeight = qMax(height, 1);
    setFixedSize(m_nDisplayWidth, m_nDisplayHeight);

    m_source = picture;
    m_display = picture.scaled(
        m_nDisplayWidth, m_nDisplayHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_dimmed = dimmedImage(m_display);
    QPalette background = palette();
    background.setBrush(QPalette::All, QPalette::Window, QBrush(m_dimmed));
    setPalette(background);
    // Qt fills in the dimmed picture before paintEvent(), which therefore draws only the bright
    // box, its frame and its corners.
    setAutoFillBackground(true);

    m_pSelection
        = std::make_unique<CSelectionRect>(m_nDisplayWidth - 1, m_nDisplayHeight - 1, 0, 0);
    int left, right, top, bottom;
    initialSpan(m_nDisplayWidth, left, right);
    initialSpan(m_nDisplayHeight, top, bottom);
    m_pSelection->setAnchor(left, top);
    m_pSelection->setEnd(right, bottom);
    reportCrop();
    m_bLoaded = true;
    m_nDragMode = CSelectionRect::None;
    update();
    return true;
}

QImage CHeadCapture::croppedImage() const
{
    if (!m_pSelection || m_source.isNull())
        return QImage();
    const QRect box = m_pSelection->rect();
    const int sw = m_source.width();
    const int sh = m_source.height();
    // Cut from the source to keep its detail: with 1600 source pixels shown as 400, a box edge at
    // 140 maps to 560. The product is taken in 64 bits so that a large picture cannot overflow it.
    const QPoint topLeft(int(int64_t(box.left()) * sw / m_nDisplayWidth),
        int(int64_t(box.top()) * sh / m_nDisplayHeight));
    const QPoint bottomRight(int(int64_t(box.right()) * sw / m_nDisplayWidth),
        int(int64_t(box.bottom()) * sh / m_nDisplayHeight));
    return m_source.copy(QRect(topLeft, bottomRight))
        .scaled(kCropSize, kCropSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void CHeadCapture::reportCrop()
{
    if (!m_pListener)
        return;
    m_pListener->onImageCropped(croppedImage());
}

void CHeadCapture::paintEvent(QPaintEvent *)
{
    if (!m_bLoaded)
        return;
    QPainter painter(this);
    const QRect box = m_pSelection->rect();
    m_boxPicture = m_display.copy(box);
    painter.drawImage(box.topLeft(), m_boxPicture);
    painter.setPen(QPen(kBoxColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(box.left(), box.top(), m_pSelection->width(), m_pSelection->height()));
    for (const QPoint &corner : { m_pSelection->bottomRight(), m_pSelection->topRight(),
             m_pSelection->bottomLeft(), m_pSelection->topLeft() })
        painter.fillRect(QRect(corner - QPoint(2, 2), corner + QPoint(2, 2)), kBoxColor);
}

void CHeadCapture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_bLoaded)
        return;
    const int x = event->pos().x();
    const int y = event->pos().y();
    const int width = m_pSelection->width();
    const int height = m_pSelection->height();
    if (m_pSelection->contains(x, y)) {
        setCursor(Qt::SizeAllCursor);
        m_nDragMode = CSelectionRect::Inside;
        // While the box is moved, m_dragPoint is the last pointer position; while it is resized,
        // it is the fixed corner instead.
        m_dragPoint = event->pos();
        return;
    }
    if (!m_pSelection->isNearEdge(x, y)) {
        setCursor(Qt::ArrowCursor);
        m_nDragMode = CSelectionRect::None;
        return;
    }
    // Only the corners resize; the opposite corner becomes the anchor.
    const int kind = m_pSelection->hitTest(x, y);
    QPoint anchor;
    switch (kind) {
    case CSelectionRect::BottomRight:
        anchor = QPoint(x - width, y - height);
        break;
    case CSelectionRect::TopLeft:
        anchor = QPoint(x + width, y + height);
        break;
    case CSelectionRect::BottomLeft:
        anchor = QPoint(x + width, y - height);
        break;
    case CSelectionRect::TopRight:
        anchor = QPoint(x - width, y + height);
        break;
    default:
        return;
    }
    // A press up to two pixels off the corner must not put the opposite side off the picture.
    anchor = QPoint(qBound(0, anchor.x(), m_pSelection->limitX()),
        qBound(0, anchor.y(), m_pSelection->limitY()));
    setCursor(CSelectionRect::cursorFor(kind));
    m_dragPoint = anchor;
    m_pSelection->setAnchor(anchor.x(), anchor.y());
    m_nDragMode = kind;
}

void CHeadCapture::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_bLoaded)
        return;
    int x = event->pos().x();
    int y = event->pos().y();
    m_pSelection->setPointer(x, y);
    if (m_pSelection->contains(x, y)) {
        setCursor(Qt::SizeAllCursor);
    } else if (!m_pSelection->isNearEdge(x, y)) {
        setCursor(Qt::ArrowCursor);
    } else {
        const int kind = m_pSelection->hitTest(x, y);
        // The range test needs the four corner kinds to be consecutive, from BottomRight to
        // TopLeft; the resize branch below relies on it too.
        if (kind >= CSelectionRect::BottomRight && kind <= CSelectionRect::TopLeft)
            setCursor(CSelectionRect::cursorFor(kind));
    }

    if (m_nDragMode == CSelectionRect::Inside) {
        m_pSelection->moveBy(x - m_dragPoint.x(), y - m_dragPoint.y());
        m_dragPoint = event->pos();
    } else if (m_nDragMode >= CSelectionRect::BottomRight
        && m_nDragMode <= CSelectionRect::TopLeft) {
        // Inside the picture: up to its last column and row.
        x = qBound(0, x, m_pSelection->limitX());
        y = qBound(0, y, m_pSelection->limitY());
        setCursor(CSelectionRect::cursorFor(m_nDragMode));
        // The longer side is cut to the shorter to keep a square: anchor (140, 140) and pointer
        // (250, 220) give 110 and 80, so the end becomes (220, 220). Cutting only pulls the end
        // towards the anchor, so it stays in the picture.
        const int dx = std::abs(x - m_dragPoint.x());
        const int dy = std::abs(y - m_dragPoint.y());
        if (dy < dx)
            x = m_dragPoint.x() + (x < m_dragPoint.x() ? -dy : dy);
        else
            y = m_dragPoint.y() + (y < m_dragPoint.y() ? -dx : dx);
        m_pSelection->setEnd(x, y);
    }
    update();
}

void CHeadCapture::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_nDragMode = CSelectionRect::None;
    update();
    if (m_bLoaded)
        reportCrop();
}

void CHeadCapture::keyPressEvent(QKeyEvent *event)
{
    if (!m_bLoaded) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QPoint by = CSelectionRect::arrowKeyStep(event->key());
    // Keys that give no step go to the base class, which leaves them for the parent widget.
    if (by.isNull()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!m_pSelection->stepBy(by.x(), by.y()))
        return;
    update();
    reportCrop();
}
