#pragma once

#include "platform/draw/CDrawDC.h"
#include "updater/skin/CLayerWnd.h"
#include "updater/skin/CMemCanvas.h"
#include "updater/skin/CxCriticalSection.h"

#include <memory>

class CDrawImage;
class CDrawPath;

// The root of a layer tree, bound to one real window: it keeps the back buffer the tree is
// drawn into, the composed background behind it, and the one hovered layer, and pushes the
// buffer to its window as a layered picture with per-pixel alpha and the constant alpha of its
// transparency. A repaint asked from another thread is posted to the UI thread; every repaint
// runs under the repaint lock.
class CLayerDialog : public CLayerWnd
{
public:
    CLayerDialog();
    ~CLayerDialog() override;

    virtual void SetTransparency(int percent) { m_transparency = percent; }
    // 0 when the image loaded (the root then takes its size), 1 when it did not; an empty path
    // changes nothing.
    virtual int SetBackgroundImage(const QString &path);
    virtual void BuildBackground(
        int width, int height, const CDrawPath *clipPath, int borderWidth, Draw::Argb borderColor);

    void UpdateLayer(CLayerWnd *layer = nullptr) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void InvalidateRect(const SkinRect &rect, bool erase, bool markAll) override;

    // Binds the root to its window: layered style, the buffer's context.
    void BindWindow(CWnd *host);
    // Step two of a repaint alone: the whole tree (erase) or the rectangle's part of it drawn
    // into the back buffer, under the repaint lock.
    void RepaintBuffer(const SkinRect &rect, bool erase);
    // Step three alone: the back buffer to the window.
    void PushToScreen();

    int GetTransparency() const { return m_transparency; }
    // (100 - transparency) x 255 / 100.
    int GetConstantAlpha() const { return (100 - m_transparency) * 255 / 100; }
    CLayerWnd *GetHoveredLayer() const { return m_hovered; }
    CDrawDC *GetBufferDC() { return &m_bufferDC; }
    CDrawImage *GetBufferBitmap() const { return m_bufferBitmap; }
    CDrawImage *GetBackgroundImage() const { return m_backgroundImage; }
    CMemCanvas &GetBackgroundCache() { return m_backgroundCache; }
    int GetWindowWidth() const { return m_windowWidth; }
    int GetWindowHeight() const { return m_windowHeight; }
    void SetImageCorner(int width, int height)
    {
        m_cornerWidth = width;
        m_cornerHeight = height;
    }
    int GetImageCornerX() const { return m_cornerWidth; }
    int GetImageCornerY() const { return m_cornerHeight; }
    CxCriticalSection &GetRepaintLock() { return m_repaintLock; }
    void SetInputBlocked(bool blocked) { m_inputBlocked = blocked ? 1 : 0; }

protected:
    // The second half of BuildBackground for a picture composed by a derived window (taken
    // over): the cache and the buffer start from it, the window takes its size and is centred.
    void UseComposedBackground(CDrawImage *composed, int width, int height);
    void ForgetLayer(CLayerWnd *layer) override;
    void ForgetHovered() { m_hovered = nullptr; }

private:
    // Runs the call on the UI thread: at once there, posted from another thread (dropped when
    // the root is gone by then).
    template <class Call> bool onUiThread(Call call);

    CLayerWnd *m_hovered = nullptr;
    CDrawDC m_bufferDC;
    CDrawImage *m_bufferBitmap = nullptr;
    CDrawImage *m_bufferPrevious = nullptr;
    CDrawImage *m_backgroundImage = nullptr;
    CMemCanvas m_backgroundCache;
    CDrawImage *m_composed = nullptr;
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    int m_transparency = 0;
    CxCriticalSection m_repaintLock;
    int m_cornerWidth = 0;
    int m_cornerHeight = 0;
    std::shared_ptr<bool> m_alive;
};
