#pragma once

class CDrawDC;
class CDrawImage;
class QImage;

// A memory device context with a bitmap of its own selected into it: the root layer's
// background cache and each control's background snapshot. Releases what it holds when it goes.
class CMemCanvas
{
public:
    CMemCanvas() = default;
    ~CMemCanvas() { Release(); }
    CMemCanvas(const CMemCanvas &) = delete;
    CMemCanvas &operator=(const CMemCanvas &) = delete;

    // A context and a transparent bitmap of the size, made like dc's (false for a null dc or a
    // size the bitmap cannot have); whatever the canvas held before is released first.
    bool Create(CDrawDC *dc, int width, int height);
    // As above, with a bitmap that starts as these pixels (shared until either side paints).
    bool Create(CDrawDC *dc, const QImage &pixels);
    CDrawDC *GetDC() const { return m_dc; }
    CDrawImage *GetBitmap() const { return m_bitmap; }
    bool Release();

private:
    bool adopt(CDrawImage *bitmap);

    CDrawDC *m_dc = nullptr;
    CDrawImage *m_bitmap = nullptr;
    CDrawImage *m_previous = nullptr;
};
