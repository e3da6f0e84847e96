/*
 * Holds the state pictures, the overlay and the tip text of one small picture object, and works
 * out where they are drawn. setSkinImages takes the size from the normal picture, and size and
 * centre together give the box that HitTest and Draw read, so updateBox must follow a change of
 * either. The state picks the picture at draw time. The tip is registered with the dialog's tool
 * tip control under this object's address, which ties that entry to the object's lifetime.
 */
#include "updater/skin/CBaseObj.h"

#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawImageAttributes.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinDialog.h"
#include "updater/skin/CxSkinToolTip.h"
#include "updater/skin/SkinDraw.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinStrings.h"

namespace {

bool absent(const QString &path)
{
    return path.isEmpty() || path == QLatin1String("Null");
}

} // namespace

CBaseObj::~CBaseObj()
{
    // The tool tip control was given this pointer as its key, so the entry has to go before the
    // object does. An object that never had a tip text skips the lookup.
    if (!m_toolTip.isEmpty()) {
        if (CxSkinToolTip *tip = DialogToolTipOf(this))
            tip->DelTool(this, 0);
    }
}

bool CBaseObj::Create(CLayerWnd *parent, int id, int x, int y)
{
    // A new object is hidden, so Draw and HitTest do nothing until this or SetVisible(true).
    // Pictures are not loaded here.
    m_objVisible = true;
    m_objectId = id;
    SetCentre(x, y);
    m_parent = parent;
    return true;
}

void CBaseObj::updateBox()
{
    // Only the halves are rounded, never the size: a picture 25 wide centred on x 100 gets left
    // 100 - 12 = 88 and right 88 + 25 = 113.
    const int left = m_centre.x() - m_size.width() / 2;
    const int top = m_centre.y() - m_size.height() / 2;
    m_box = SkinRect { left, top, left + m_size.width(), top + m_size.height() };
}

void CBaseObj::SetCentre(int x, int y)
{
    // The box already fits an unchanged centre, because setSkinImages rebuilds it itself when the
    // size changes.
    if (QPoint(x, y) == m_centre)
        return;
    m_centre = QPoint(x, y);
    updateBox();
}

bool CBaseObj::setSkinImages(const QString &normal, const QString &image1, const QString &image2,
    const QString &image3, const QString &overlay, int overlayX, int overlayY)
{
    if (absent(normal))
        return false;
    m_paths = { normal, image1, image2, image3 };
    m_overlayPath = overlay;
    m_overlayX = overlayX;
    m_overlayY = overlayY;
    // Old pointers are dropped without being freed, as the cache owns the images. A state left out
    // of the new set then falls back to the normal picture in Draw instead of showing its former
    // one.
    m_images.fill(nullptr);
    m_images[0] = LoadSkinImage(normal, true);
    if (!m_images[0])
        throw CxSkinControlsException(FormatString(
            QStringLiteral("CBaseObj::setSkinImages: failed to load normal image (%s)!"), normal));
    for (int i = 1; i < 4; ++i) {
        if (absent(m_paths[size_t(i)]))
            continue;
        m_images[size_t(i)] = LoadSkinImage(m_paths[size_t(i)], true);
        if (!m_images[size_t(i)])
            throw CxSkinControlsException(FormatString(
                QStringLiteral("CBaseObj::setSkinImages: failed to load image(%d) (%s)!"), i,
                m_paths[size_t(i)]));
    }
    // Only the normal picture sets the size; the other states are stretched into the same box.
    m_size = QSize(m_images[0]->GetWidth(), m_images[0]->GetHeight());
    // One negative coordinate replaces both, which puts the box's corner at 0,0: a 40 x 30 picture
    // gets the centre 20,15 and the box 0,0 to 40,30.
    if (m_centre.x() < 0 || m_centre.y() < 0)
        m_centre = QPoint(m_size.width() / 2, m_size.height() / 2);
    if (!absent(overlay)) {
        m_overlay = LoadSkinImage(overlay, true);
        if (!m_overlay)
            throw CxSkinControlsException(overlay);
    }
    updateBox();
    return true;
}

bool CBaseObj::HitTest(int x, int y) const
{
    // The box alone decides, so a transparent part of the picture counts as a hit.
    return m_objVisible && m_state != 2 && RectContains(m_box, x, y);
}

void CBaseObj::Draw(CDrawGraphics *graphics)
{
    if (!graphics || !m_objVisible)
        return;
    // A state outside 0 to 3, or one without a picture, is drawn with the normal picture.
    CDrawImage *image = m_state >= 0 && m_state < 4 ? m_images[size_t(m_state)] : nullptr;
    if (!image)
        image = m_images[0];
    if (image)
        DrawImageStretched(
            graphics, image, m_box.left, m_box.top, m_box.right, m_box.bottom, 0, 0, m_state == 2);
    if (!m_overlay)
        return;
    const int w = m_overlay->GetWidth();
    const int h = m_overlay->GetHeight();
    // A negative offset centres the overlay on that axis, each axis by itself. With a box from 100
    // to 140 and an overlay 16 wide, -1 gives 100 + (40 - 16) / 2 = 112, while 5 gives 105.
    const int x = m_overlayX < 0 ? m_box.left + (m_box.right - w - m_box.left) / 2
                                 : m_box.left + m_overlayX;
    const int y
        = m_overlayY < 0 ? m_box.top + (m_box.bottom - h - m_box.top) / 2 : m_box.top + m_overlayY;
    if (m_state == 2) {
        CDrawImageAttributes grey;
        grey.SetColorMatrix(CDrawColorMatrix::Grey(1.0f));
        graphics->DrawImage(m_overlay, QRect(x, y, w, h), QRect(0, 0, w, h), &grey);
    } else {
        graphics->DrawImage(m_overlay, QPointF(x, y));
    }
}

void CBaseObj::SetToolTip(const QString &text)
{
    // An empty text is ignored, so a tip once set can be replaced but not cleared here.
    if (text.isEmpty() || text == m_toolTip)
        return;
    m_toolTip = text;
    CxSkinToolTip *tip = DialogToolTipOf(this);
    if (!tip)
        return;
    // The pair of this object and id 0 names one tool, so a second text updates that entry rather
    // than adding another.
    if (tip->HasTool(this, 0))
        tip->UpdateTipText(text, this);
    else
        tip->AddTool(this, text, 0);
}
