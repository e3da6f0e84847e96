/*
 * Draws a tree of layers into a back buffer and shows that buffer in one real window as a layered
 * picture. BindWindow and BuildBackground come first: they give the window and the size without
 * which PushToScreen does nothing. A repaint draws the tree or a part of it into the buffer and
 * pushes the buffer out under m_repaintLock; both steps lock it again on the same thread, so it
 * has to be recursive. Mouse moves go to one layer at a time, remembered in m_hovered.
 */
#include "updater/skin/CLayerDialog.h"

#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawPath.h"
#include "platform/draw/CDrawPen.h"
#include "platform/window/CWnd.h"
#include "platform/window/KxWindowLayer.h"
#include "platform/window/WindowCursors.h"
#include "updater/skin/SkinDraw.h"
#include "updater/skin/SkinImageCache.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>
#include <new>

namespace {

QRect toQRect(const SkinRect &rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

} // namespace

CLayerDialog::CLayerDialog()
    : m_alive(std::make_shared<bool>(true))
{
}

CLayerDialog::~CLayerDialog()
{
    // The cache keeps the background image.
    m_backgroundImage = nullptr;
    delete m_composed;
    m_composed = nullptr;
    // The context gets its first bitmap back before the buffer is deleted, so it is not left with
    // a freed one.
    m_bufferDC.SelectBitmap(m_bufferPrevious);
    delete m_bufferBitmap;
    m_bufferBitmap = nullptr;
    m_backgroundCache.Release();
}

template <class Call> bool CLayerDialog::onUiThread(Call call)
{
    QCoreApplication *app = QCoreApplication::instance();
    // True tells the caller to do the work itself, now; without an application object there is no
    // thread to post to. False means the call was posted, and it will enter the same method again
    // on the UI thread.
    if (!app || QThread::currentThread() == app->thread())
        return true;
    // Qt paints on the UI thread only: the repaint goes there and runs if the root still lives.
    std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        app,
        [alive, call]() {
            if (alive.lock())
                call();
        },
        Qt::QueuedConnection);
    return false;
}

void CLayerDialog::ForgetLayer(CLayerWnd *layer)
{
    if (m_hovered == layer)
        m_hovered = nullptr;
    CLayerWnd::ForgetLayer(layer);
}

int CLayerDialog::SetBackgroundImage(const QString &path)
{
    if (path.isEmpty())
        return 1;
    CDrawImage *image = LoadSkinImage(path, true);
    if (!image)
        return 1;
    m_backgroundImage = image;
    m_rect = SkinRect { 0, 0, image->GetWidth(), image->GetHeight() };
    return 0;
}

void CLayerDialog::BuildBackground(
    int width, int height, const CDrawPath *clipPath, int borderWidth, Draw::Argb borderColor)
{
    delete m_composed;
    m_composed = nullptr;
    int w = width;
    int h = height;
    if (m_backgroundImage) {
        // A side given as 0 takes the picture's own: 0 x 300 over a picture of 400 x 200 gives 400
        // x 300.
        w = w == 0 ? m_backgroundImage->GetWidth() : w;
        h = h == 0 ? m_backgroundImage->GetHeight() : h;
        // A picture of the window's own size with no outline or corners would be drawn unscaled
        // over transparency, which gives its very pixels: share them instead.
        const bool asIs = !clipPath && m_cornerWidth == 0 && m_cornerHeight == 0
            && w == m_backgroundImage->GetWidth() && h == m_backgroundImage->GetHeight();
        m_composed = asIs ? new (std::nothrow) CDrawImage(m_backgroundImage->Pixels())
                          : new (std::nothrow) CDrawImage(w, h);
        if (!asIs && m_composed && !m_composed->IsNull()) {
            CDrawGraphics graphics(m_composed);
            graphics.SetInterpolationMode(Draw::InterpolationHighQualityBicubic);
            graphics.SetSmoothingMode(Draw::SmoothingAntiAlias);
            if (clipPath)
                graphics.SetClip(*clipPath);
            if (m_cornerWidth != 0 || m_cornerHeight != 0)
                DrawImageNineGrid(&graphics, m_backgroundImage, 0, 0, w, h, 0, false, m_cornerWidth,
                    m_cornerHeight);
            else
                DrawImageStretched(
                    &graphics, m_backgroundImage, 0, 0, w, h, m_stretchMode, 0, false);
            if (borderWidth > 0 && clipPath) {
                // The clip has to go before the border is drawn, or it would cut off the part of
                // the line that lies outside the outline.
                graphics.ResetClip();
                const CDrawPen pen(borderColor, borderWidth);
                graphics.DrawPath(&pen, clipPath);
            }
        }
    } else {
        m_composed = new (std::nothrow) CDrawImage(w, h);
        if (m_composed && !m_composed->IsNull()) {
            CDrawGraphics graphics(m_composed);
            graphics.Clear(0xFF808080);
        }
    }
    UseComposedBackground(m_composed, w, h);
}

void CLayerDialog::UseComposedBackground(CDrawImage *composed, int w, int h)
{
    // The picture is taken over: an earlier one is deleted unless it is the same object, as when
    // BuildBackground calls this.
    if (composed != m_composed)
        delete m_composed;
    m_composed = composed;
    if (m_composed && m_composed->IsNull()) {
        delete m_composed;
        m_composed = nullptr;
    }
    if (!m_composed) {
        qWarning("skin: no background of %d x %d for the window", w, h);
        return;
    }

    std::lock_guard<CxCriticalSection> guard(m_repaintLock);
    m_windowWidth = w;
    m_windowHeight = h;
    // The cache and the buffer start as the composed pixels; each copies them only when painted.
    m_backgroundCache.Create(&m_bufferDC, m_composed->Pixels());
    auto *buffer = new (std::nothrow) CDrawImage(m_composed->Pixels());
    if (buffer && !buffer->IsNull()) {
        CDrawImage *replaced = m_bufferDC.SelectBitmap(buffer);
        // Only the first swap yields the context's original bitmap, which the destructor puts
        // back; later swaps yield the old buffer, deleted below once it is no longer selected.
        if (!m_bufferBitmap)
            m_bufferPrevious = replaced;
        delete m_bufferBitmap;
        m_bufferBitmap = buffer;
    } else {
        delete buffer;
    }
    const QRegion whole(0, 0, w, h);
    m_bufferDC.SelectClipRgn(&whole);

    if (!m_hostWnd)
        return;
    QRect area;
    if (CWnd *parent = m_hostWnd->GetParent()) {
        parent->GetWindowRect(&area);
    } else {
        area = QRect(
            0, 0, KxWin::GetSystemMetrics(SM_CXSCREEN), KxWin::GetSystemMetrics(SM_CYSCREEN));
    }
    // Centred on the parent window or, without one, on the primary screen: a window 400 wide on a
    // screen of 1920 starts at (1920 - 400) / 2 = 760.
    m_hostWnd->MoveWindow(
        area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h, false);
}

void CLayerDialog::BindWindow(CWnd *host)
{
    m_hostWnd = host;
    if (host)
        host->ModifyStyleEx(0, WS_EX_LAYERED);
    m_bufferDC.SetBkMode(Draw::TRANSPARENT);
}

void CLayerDialog::RepaintBuffer(const SkinRect &rect, bool erase)
{
    std::lock_guard<CxCriticalSection> guard(m_repaintLock);
    if (erase) {
        Draw(&m_bufferDC, nullptr);
        return;
    }
    const QRegion clip(toQRect(rect));
    m_bufferDC.SelectClipRgn(&clip);
    Draw(&m_bufferDC, &rect);
    // The clip goes back to the whole window, because UpdateLayer draws into this context without
    // setting one.
    const QRegion whole(0, 0, m_windowWidth, m_windowHeight);
    m_bufferDC.SelectClipRgn(&whole);
}

void CLayerDialog::PushToScreen()
{
    if (!m_hostWnd || m_windowWidth <= 0 || m_windowHeight <= 0)
        return;
    std::lock_guard<CxCriticalSection> guard(m_repaintLock);
    QRect window;
    m_hostWnd->GetWindowRect(&window);
    const QPoint position = window.topLeft();
    const QSize size(m_windowWidth, m_windowHeight);
    const QPoint source(0, 0);
    BLENDFUNCTION blend;
    blend.BlendOp = AC_SRC_OVER;
    // The constant alpha multiplies the alpha of each pixel: a transparency of 25 gives 75 * 255 /
    // 100 = 191. The bound keeps the result within a byte when the percentage lies outside 0 to
    // 100.
    blend.SourceConstantAlpha = quint8(qBound(0, GetConstantAlpha(), 255));
    blend.AlphaFormat = AC_SRC_ALPHA;
    m_hostWnd->UpdateLayeredWindow(
        nullptr, &position, &size, &m_bufferDC, &source, 0, &blend, ULW_ALPHA);
}

void CLayerDialog::InvalidateRect(const SkinRect &rect, bool erase, bool markAll)
{
    if (!onUiThread([this, rect, erase, markAll] { InvalidateRect(rect, erase, markAll); }))
        return;
    if (markAll)
        SetDirty(true);
    {
        // Held across both steps, so that no other repaint changes the buffer between drawing and
        // pushing.
        std::lock_guard<CxCriticalSection> guard(m_repaintLock);
        RepaintBuffer(rect, erase);
        PushToScreen();
    }
    SetDirty(false);
}

void CLayerDialog::UpdateLayer(CLayerWnd *layer)
{
    // The layer may be gone by the time the posted repaint runs.
    if (!onUiThread([this, layer] {
            // ContainsLayer only compares addresses, so a layer that has been deleted is looked up
            // without being touched.
            if (!layer || layer == this || ContainsLayer(layer))
                UpdateLayer(layer);
        }))
        return;
    CLayerWnd *target = layer ? layer : this;
    std::lock_guard<CxCriticalSection> guard(m_repaintLock);
    target->DrawToDC(&m_bufferDC);
    PushToScreen();
}

void CLayerDialog::OnMouseMove(UINT flags, int x, int y)
{
    // ChildFromPoint also finds disabled layers; they make the hovered layer leave but do not
    // become hovered themselves.
    CLayerWnd *layer = ChildFromPoint(QPoint(x, y));
    if (!layer || layer->IsContainer()) {
        if (m_hovered) {
            CLayerWnd *left = m_hovered;
            // Cleared before the call, so code that runs during OnMouseLeave no longer finds this
            // layer as the hovered one.
            m_hovered = nullptr;
            left->OnMouseLeave(0, 0);
        } else if (m_hostWnd) {
            // The arrow is set on a move over empty space when nothing was hovered before; the
            // first move off a layer only makes that layer leave.
            const HCURSOR arrow = KxWin::LoadCursor(true, IDC_ARROW);
            m_hostWnd->SetClassCursor(arrow);
            KxWin::SetCursor(arrow);
        }
        return;
    }
    if (layer == m_hovered) {
        // The layer gets the point in its own coordinates: with its corner at 40, 30 in the
        // window, a move at 50, 35 arrives as 10, 5.
        const SkinRect inHost = layer->GetRectInHost();
        layer->OnMouseMove(flags, x - inHost.left, y - inHost.top);
        return;
    }
    if (m_hovered) {
        CLayerWnd *left = m_hovered;
        m_hovered = nullptr;
        left->OnMouseLeave(0, 0);
        // Leaving may have changed the tree.
        if (!ContainsLayer(layer))
            return;
    }
    if (layer->IsEnabled(true)) {
        layer->SetHover(true);
        m_hovered = layer;
        const SkinRect inHost = layer->GetRectInHost();
        layer->OnMouseMove(flags, x - inHost.left, y - inHost.top);
    }
}
