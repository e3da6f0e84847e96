/*
 * Draws a head photo, a border picture and an optional badge over a push button, and decides who
 * deletes them. The setters swap raw image pointers and ask for a repaint; paintEvent then draws
 * whichever are set. Images the cache knows are borrowed, while others go through release when
 * they are replaced or the button is destroyed. SetGrey feeds the stored path, size and overlay
 * back into SetHeadPhoto, so the photo is composed anew.
 */
#include "foundation/CKxHeadPhoto.h"

#include "foundation/CImageCache.h"
#include "foundation/ClientServices.h"

#include <QFileInfo>
#include <QPainter>

namespace {

bool isCached(const QImage *image)
{
    return KxClient::imageCache()->isCachedImage(image);
}

} // namespace

CKxHeadPhoto::CKxHeadPhoto(QWidget *parent)
    : CKxPushButton(parent)
{
    setFixedSize(KxClient::scaled(80), KxClient::scaled(80));
    CImageCache *cache = KxClient::imageCache();
    m_pPhoto = cache->getImage(CImageCache::OnlineHeadPhoto);
    m_pOverlay = cache->getImage(CImageCache::PortraitBorder);
    m_pBadge = cache->getImage(CImageCache::PhoneBadge);
    // A border of its own keeps the style from drawing a button's bevel around the photo.
    SetButtonBorderColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 0);
    SetStyleToControl();
    setFocusPolicy(Qt::NoFocus);
}

CKxHeadPhoto::~CKxHeadPhoto()
{
    release(m_pPhoto);
    release(m_pOverlay);
    release(m_pBadge);
}

// Clears the pointer in every case, but deletes the image only if it is neither cached nor the one
// to keep. Callers can therefore pass in a picture the button already holds.
void CKxHeadPhoto::release(QImage *&image, const QImage *keep)
{
    if (image && image != keep && !isCached(image))
        delete image;
    image = nullptr;
}

void CKxHeadPhoto::SetHeadPhoto(
    const QString &path, int width, int height, QImage *overlay, bool grey)
{
    QImage *const previousOverlay = m_pOverlay;
    // Looked up before release: an overlay outside the cache may be deleted there, so only a
    // cached one can be shown again below.
    const bool previousOverlayCached = previousOverlay && isCached(previousOverlay);
    release(m_pPhoto, overlay);
    release(m_pOverlay, overlay);
    m_strPhotoPath = path;
    m_strPhotoPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A missing file also empties the stored path, so a later SetGrey picks a default photo
    // without looking for the file again.
    if (!m_strPhotoPath.isEmpty() && !QFileInfo::exists(m_strPhotoPath))
        m_strPhotoPath.clear();
    m_nPhotoWidth = width;
    m_nPhotoHeight = height;
    m_bGrey = grey;
    CImageCache *cache = KxClient::imageCache();
    if (!m_strPhotoPath.isEmpty()) {
        m_pPhoto
            = KxClient::composeHeadImage(QImage(m_strPhotoPath), QSize(width, height), true, grey);
        m_pOverlay = overlay;
    } else {
        m_pPhoto
            = cache->getImage(grey ? CImageCache::OfflineHeadPhoto : CImageCache::OnlineHeadPhoto);
        if (overlay)
            m_pOverlay = overlay;
        else if (previousOverlayCached)
            m_pOverlay = previousOverlay;
    }
    update();
}

void CKxHeadPhoto::SetGrey(bool grey)
{
    if (grey == m_bGrey)
        return;
    SetHeadPhoto(m_strPhotoPath, m_nPhotoWidth, m_nPhotoHeight, m_pOverlay, grey);
}

void CKxHeadPhoto::SetBadgeVisible(bool visible)
{
    m_bBadgeVisible = visible;
    update();
}

void CKxHeadPhoto::SetImages(QImage *photo, QImage *overlay)
{
    // Keeping the other incoming picture allows a swap: with A as photo and B as overlay,
    // SetImages(B, A) deletes neither.
    if (photo != m_pPhoto)
        release(m_pPhoto, overlay);
    if (overlay != m_pOverlay)
        release(m_pOverlay, photo);
    m_pPhoto = photo;
    m_pOverlay = overlay;
    update();
}

void CKxHeadPhoto::paintEvent(QPaintEvent *event)
{
    CKxPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // In a button of 80 x 80 the photo is stretched to 78 x 78.
    if (m_pPhoto && !m_pPhoto->isNull())
        painter.drawImage(rect().adjusted(1, 1, -1, -1), *m_pPhoto);
    if (m_pOverlay && !m_pOverlay->isNull())
        painter.drawImage(rect(), *m_pOverlay);
    if (m_bBadgeVisible && m_pBadge && !m_pBadge->isNull())
        painter.drawImage(width() - m_pBadge->width(), height() - m_pBadge->height(), *m_pBadge);
}
