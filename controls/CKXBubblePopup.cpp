/*
 * Shows a frameless popup made of a content frame and an optional arrow frame, with the arrow's
 * side against a given point. SetArrowDirect reads the arrow's size from a picture stored by
 * SetArrowImage; ShowPopup then lays out the frames and places the window from that size, the
 * offset and the window's current size. So the pictures come before the direction, and all of
 * these before ShowPopup.
 */
#include "controls/CKXBubblePopup.h"

#include "controls/KxDesktop.h"
#include "platform/KxPlatform.h"

#include <QFrame>
#include <QImageReader>
#include <QVBoxLayout>

namespace {

const QString kContentFrameName = QStringLiteral("toolbarcontentframe");
const QString kArrowFrameName = QStringLiteral("dialogarrowframe");

// Guards the picture array: only directions that pass may index it with direction - 1.
bool hasArrowPicture(POPUP_ARROW_DIRECT direction)
{
    return direction >= POPUP_ARROW_LEFT && direction <= POPUP_ARROW_BOTTOM;
}

// Positions are truncated toward zero, as the placements have always been.
QPoint truncated(qreal x, qreal y)
{
    return QPoint(int(x), int(y));
}

} // namespace

CKXBubblePopup::CKXBubblePopup(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_pContentFrame = new QFrame(this);
    m_pContentFrame->setObjectName(kContentFrameName);
    m_pOuterLayout = new QVBoxLayout(m_pContentFrame);
    m_pOuterLayout->setContentsMargins(0, 0, 0, 0);
    m_pContentLayout = new QVBoxLayout;
    m_pContentLayout->setContentsMargins(0, 0, 0, 0);
    m_pOuterLayout->addLayout(m_pContentLayout);
}

QVBoxLayout *CKXBubblePopup::GetContentLayout()
{
    return m_pContentLayout;
}

// The storage order follows the direction values, so direction - 1 finds the picture. The arrow's
// size is not read here: it stays as it is until SetArrowDirect gets a different direction. The
// offset goes back to 0, so SetArrowOffset has to follow this call.
void CKXBubblePopup::SetArrowImage(
    const QString &left, const QString &right, const QString &top, const QString &bottom)
{
    m_strArrowImages[0] = left;
    m_strArrowImages[1] = right;
    m_strArrowImages[2] = top;
    m_strArrowImages[3] = bottom;
    m_nArrowOffset = 0;
}

void CKXBubblePopup::SetArrowDirect(POPUP_ARROW_DIRECT direction)
{
    if (direction == m_eDirection)
        return;
    m_eDirection = direction;
    m_nArrowWidth = 0;
    m_nArrowHeight = 0;
    if (!hasArrowPicture(direction))
        return;
    const QString &picture = m_strArrowImages[direction - 1];
    if (picture.isEmpty())
        return;
    // The reader can often tell the size without decoding the picture. If it can't, the arrow
    // stays 0 x 0 and takes no room from the content.
    const QSize size = QImageReader(picture).size();
    if (size.isValid()) {
        m_nArrowWidth = size.width();
        m_nArrowHeight = size.height();
    }
}

void CKXBubblePopup::SetArrowOffset(int offset)
{
    m_nArrowOffset = offset;
}

void CKXBubblePopup::SetBackGround(const QString &image, const QString &color, int width)
{
    setContentSkin(QStringLiteral("QFrame#%3 { background-color: %4;}QFrame#%3 { "
                                  "border-image:url(%1); border-width: %2px;}"),
        image, color, width);
}

void CKXBubblePopup::SetBackColorGround(const QString &color, int width)
{
    setContentSkin(QStringLiteral("QFrame#%3 { background-color: %4;}QFrame#%3 { "
                                  "border-color:%1; border-width: %2px;}"),
        color, color, width);
}

void CKXBubblePopup::setContentSkin(
    const QString &sheet, const QString &border, const QString &color, int width)
{
    // One arg call with all four strings replaces the markers in a single pass, so a percent sign
    // inside an image path is not taken for another marker.
    m_pContentFrame->setStyleSheet(
        sheet.arg(border, QString::number(width), kContentFrameName, color));
    // Margins as wide as the border keep the content from covering it.
    m_pOuterLayout->setContentsMargins(width, width, width, width);
    m_nBorderWidth = width;
}

int CKXBubblePopup::ShowPopup(bool modal, QPointF pos)
{
    // Restored on every way out, also for a derived ShowPopup that calls this one.
    struct InShowPopup
    {
        bool &flag;
        const bool before;
        explicit InShowPopup(bool &f)
            : flag(f)
            , before(f)
        {
            flag = true;
        }
        // Puts back the earlier value rather than false, so a nested call leaves the flag set for
        // the outer one.
        ~InShowPopup() { flag = before; }
    } inShowPopup(m_bInShowPopup);

    // The requested point is kept, not the place the window ends up at, so ShowInLastPos works out
    // the placement anew with the size and arrow of that moment.
    m_lastPos = pos;
    preShowCaculate(modal, pos);
    // The modality takes effect only when the window is shown, so it is set before.
    setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    show();
    if (!modal) {
        // Changing the flags hides the window; it is shown again with them.
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        show();
    }
    // Comes after show because windowHandle is null until the native window has been created.
    KxPlatform::windowFacility()->bringToFront(windowHandle());
    // No event loop is run here, so the call returns at once even for a modal popup.
    return 0;
}

void CKXBubblePopup::ShowInLastPos()
{
    ShowPopup(false, m_lastPos);
}

// Gives the content the window's area less a strip for the arrow: with an arrow 10 high at the
// top, a 200 x 100 window has its content at (0, 10), 200 x 90.
void CKXBubblePopup::CalAllFramePos()
{
    const int w = width();
    const int h = height();
    switch (m_eDirection) {
    case POPUP_ARROW_LEFT:
        m_pContentFrame->setGeometry(m_nArrowWidth, 0, w - m_nArrowWidth, h);
        break;
    case POPUP_ARROW_RIGHT:
        m_pContentFrame->setGeometry(0, 0, w - m_nArrowWidth, h);
        break;
    case POPUP_ARROW_TOP:
        m_pContentFrame->setGeometry(0, m_nArrowHeight, w, h - m_nArrowHeight);
        break;
    case POPUP_ARROW_BOTTOM:
        m_pContentFrame->setGeometry(0, 0, w, h - m_nArrowHeight);
        break;
    default:
        m_pContentFrame->resize(w, h);
        break;
    }
}

void CKXBubblePopup::preShowCaculate(bool, QPointF pos)
{
    if (m_eDirection != POPUP_ARROW_NONE && !m_pArrowFrame)
        m_pArrowFrame = new QFrame(this);
    CalAllFramePos();
    const qreal px = pos.x();
    const qreal py = pos.y();
    if (m_eDirection == POPUP_ARROW_NONE) {
        move(truncated(px, py));
        return;
    }
    const int w = width();
    const int h = height();
    const int aw = m_nArrowWidth;
    const int ah = m_nArrowHeight;
    const int off = m_nArrowOffset;
    qreal x = px;
    qreal y = py;
    qreal arrowX = px;
    qreal arrowY = py;
    // x and y are where the window goes on the desktop, arrowX and arrowY where the arrow goes
    // inside the window. For a bottom arrow of 20 x 10 with offset 0, a 200 x 100 window and the
    // point (300, 400), the window goes to (200, 300) and the arrow to (90, 90), so its lower edge
    // is centred on the point.
    switch (m_eDirection) {
    case POPUP_ARROW_LEFT:
        x = px;
        y = py - h / 2;
        arrowX = -off;
        arrowY = (h - ah) / 2;
        break;
    case POPUP_ARROW_RIGHT:
        x = px - w;
        y = py - h / 2;
        arrowX = w - off - aw;
        arrowY = (h - ah) / 2;
        break;
    case POPUP_ARROW_TOP:
        x = px - w / 2;
        y = py;
        arrowX = (w - aw) / 2;
        arrowY = -off;
        break;
    case POPUP_ARROW_BOTTOM:
        x = px - w / 2;
        y = py - h;
        arrowX = (w - aw) / 2;
        arrowY = h - ah + off;
        break;
    default:
        break;
    }
    if (m_eDirection == POPUP_ARROW_TOP || m_eDirection == POPUP_ARROW_BOTTOM) {
        // Kept inside the desktop sideways; the arrow stays on its point.
        const int desktop = KxControls::desktopWidth();
        // With that window and the point at x 50, x is -50: the window moves to 0 and arrowX drops
        // from 90 to 40, which keeps the arrow's centre at 50. On the right, a desktop of 1000 and
        // a point at 950 move the window from 850 to 800 and arrowX from 90 to 140.
        if (x < 0) {
            arrowX += x;
            x = 0;
        } else if (x + w > desktop) {
            arrowX += x + w - desktop;
            x = desktop - w;
        }
    }
    const QString picture
        = hasArrowPicture(m_eDirection) ? m_strArrowImages[m_eDirection - 1] : QString();
    m_pArrowFrame->setObjectName(kArrowFrameName);
    m_pArrowFrame->setStyleSheet(QStringLiteral("QFrame#%2 { background-color: "
                                                "rgba(255,255,255,0);}QFrame#%2 { "
                                                "border-image:url(%1);}")
                                     .arg(picture, kArrowFrameName));
    m_pArrowFrame->resize(aw, ah);
    // A child made after its parent was first shown stays hidden until it is shown itself, as when
    // a direction is set after a popup without an arrow.
    m_pArrowFrame->show();
    move(truncated(x, y));
    m_pArrowFrame->move(truncated(arrowX, arrowY));
}

void CKXBubblePopup::closeEvent(QCloseEvent *event)
{
    // Sent before QDialog rejects and hides the popup, so receivers run ahead of the rejected
    // signal.
    emit PopupClosed(this);
    QDialog::closeEvent(event);
}
