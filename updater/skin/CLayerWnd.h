#pragma once

#include "platform/window/WindowTypes.h"
#include "updater/skin/SkinRect.h"

#include <QPoint>
#include <QString>

#include <vector>

class CDrawDC;
class CWnd;
class CxSkinObject;

// A windowless layer: one node of the tree a skinned window is made of. Its rectangle lies in
// its parent's coordinates; children are kept bottom to top and drawn, hit and offered events
// in that order (top first for events). The tree's root is the layer bound to a real window
// (the host); operations that need the root walk up to it and do nothing without one. A parent
// deletes its children only through DestroyChildren; a layer that is deleted leaves its parent's
// children and tells the root, so that no pointer of the tree is left dangling. UI thread.
class CLayerWnd
{
public:
    CLayerWnd() = default;
    virtual ~CLayerWnd();
    CLayerWnd(const CLayerWnd &) = delete;
    CLayerWnd &operator=(const CLayerWnd &) = delete;

    // Redraws this layer alone into the root's back buffer and pushes the window (layer: the
    // root's argument, this layer when null).
    virtual void UpdateLayer(CLayerWnd *layer = nullptr);
    // Takes the rectangle and id, joins the parent (as its top child); 1.
    virtual int Create(const SkinRect &rect, CLayerWnd *parent, int id);
    virtual void DestroyChildren();
    // Draws the visible children that meet the clip rectangle (this layer's coordinates; null:
    // all), each through the device context's origin moved to its top-left.
    virtual void Draw(CDrawDC *dc, const SkinRect *clip);
    virtual void MoveWindow(const SkinRect &rect, bool redraw);
    virtual SkinRect GetClientRect();
    virtual SkinRect GetRect();
    virtual SkinRect GetDesignRect();
    // Mouse dispatch: the top child that is visible, enabled with its ancestors and hit gets the
    // call with the point made relative to it.
    virtual void OnLButtonDown(UINT flags, int x, int y);
    virtual void OnRButtonDown(UINT flags, int x, int y);
    // Hover dispatch (see the algorithm in the source).
    virtual void OnMouseMove(UINT flags, int x, int y);
    virtual void OnLButtonUp(UINT flags, int x, int y);
    virtual void OnLButtonDblClk(UINT flags, int x, int y);
    virtual void OnRButtonUp(UINT flags, int x, int y);
    // Files dropped on the window at (x, y): dispatched as a press is; true when a layer took
    // them.
    virtual bool OnDropFiles(const std::vector<QString> &files, int x, int y);
    virtual void LeaveHoveredChildren();
    virtual int OnMouseLeave(int x, int y);
    // (x, y) in screen coordinates, as the wheel message gives them.
    virtual bool OnMouseWheel(UINT flags, short delta, int x, int y);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual bool PreTranslateMessage(MSG *msg);
    virtual void OnKillFocus();
    // flag: the dialog only asks whether a press lands on a layer (IsOverAnyLayer).
    virtual bool HitTest(int x, int y, int flag);
    // Passes the area (this layer's coordinates) up to the root, which repaints at once.
    virtual void InvalidateRect(const SkinRect &rect, bool erase, bool markAll);
    virtual void SetFocus();
    virtual void KillFocus();
    virtual void ReleaseCapture();
    virtual void DrawToDC(CDrawDC *dc);
    virtual CLayerWnd *ChildFromPoint(const QPoint &point);
    virtual bool IsContainer();
    virtual void SetFocusLayer(CLayerWnd *layer);
    virtual CLayerWnd *GetFocusLayer();
    virtual void SetCaptureLayer(CLayerWnd *layer);
    virtual CLayerWnd *GetCaptureLayer();
    virtual bool IsCollected();
    // A kit notification this layer posted, back on the UI thread.
    virtual LRESULT OnPostedMessage(UINT message, LPARAM lParam, int reserved);
    virtual void SaveRect();
    // Whether the layer edits text: a dialog offers it the keyboard and input-method messages
    // before anything else looks at them.
    virtual bool IsEditControl() { return false; }

    void SetCapture();
    void Invalidate(bool erase);
    void SetVisible(bool visible, bool redraw);
    bool IsVisible() const { return m_visible != 0; }
    void ShowWindow(int command);
    bool IsEnabled(bool includeAncestors) const;
    bool GetHover() const { return m_hover != 0; }
    void SetHover(bool hover) { m_hover = hover ? 1 : 0; }
    void InsertChild(CLayerWnd *child, int index);
    int RemoveChild(CLayerWnd *child);
    void BringChildToTop(CLayerWnd *child);
    CLayerWnd *GetChildAt(int index) const;
    int GetChildCount() const { return int(m_children.size()); }
    CLayerWnd *GetFirstChild() const;
    CLayerWnd *GetNextChild(CLayerWnd *child) const;
    CLayerWnd *GetNextSibling() const;
    bool IsDescendant(CLayerWnd *layer);
    bool IsOverAnyLayer(int x, int y, bool deep);
    void ClearHover(bool keep);
    void CollectLayers(std::vector<CLayerWnd *> &layers);
    void SetDirty(bool dirty);
    bool IsDirty() const { return m_dirty != 0; }
    // The layer with a host window above this one (this one included); null without.
    CLayerWnd *FindRoot() const;
    CWnd *GetHostWnd() const;
    CDrawDC *GetDC() const;
    void ReleaseDC(CDrawDC *dc) const;
    // Posts the message to the host window with wParam = this layer (a kit notification comes
    // back through OnPostedMessage); false without a host. Any thread.
    bool PostMessage(UINT message, LPARAM lParam);
    void GetRectInHost(SkinRect *rect);
    SkinRect GetRectInHost()
    {
        SkinRect rect;
        GetRectInHost(&rect);
        return rect;
    }
    void ClientToScreen(QPoint *point);
    void ClientToScreen(SkinRect *rect);

    int GetId() const { return m_id; }
    QString GetLayerName() const { return m_name; }
    void SetLayerName(const QString &name) { m_name = name; }
    CLayerWnd *GetParentLayer() const { return m_parent; }
    CxSkinObject *GetParentSkinObject() const { return m_parentSkinObject; }
    bool IsCreated() const { return m_created != 0; }
    int GetStretchMode() const { return m_stretchMode; }
    void SetStretchMode(int mode) { m_stretchMode = mode; }
    bool IsInputBlocked() const { return m_inputBlocked != 0; }
    const SkinRect &GetSavedRect() const { return m_savedRect; }
    // Whether the layer lies anywhere below this one (containers or not).
    bool ContainsLayer(const CLayerWnd *layer) const;

protected:
    // Whether the layer is still one of the children (a handler may change them).
    bool hasChild(const CLayerWnd *child) const;
    // The root forgets the layer as hovered, focus and capture layer.
    virtual void ForgetLayer(CLayerWnd *layer);

    int m_id = 0;
    QString m_name;
    int m_hover = 0;
    int m_visible = 1;
    std::vector<CLayerWnd *> m_children;
    int m_created = 0;
    SkinRect m_rect;
    SkinRect m_savedRect;
    CLayerWnd *m_parent = nullptr;
    CxSkinObject *m_parentSkinObject = nullptr;
    CWnd *m_hostWnd = nullptr;
    int m_dirty = 1;
    int m_inputBlocked = 0;
    int m_stretchMode = 0;
    int m_enabled = 1;
};

// The point relative to a rectangle's top-left, and whether a rectangle holds a point (right and
// bottom outside).
inline QPoint RelativeTo(const SkinRect &rect, int x, int y)
{
    return QPoint(x - rect.left, y - rect.top);
}
inline bool RectContains(const SkinRect &rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}
inline bool RectsIntersect(const SkinRect &a, const SkinRect &b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
inline SkinRect RectIntersection(const SkinRect &a, const SkinRect &b)
{
    SkinRect r { qMax(a.left, b.left), qMax(a.top, b.top), qMin(a.right, b.right),
        qMin(a.bottom, b.bottom) };
    if (r.IsEmpty())
        return SkinRect();
    return r;
}
inline SkinRect RectOffset(const SkinRect &rect, int dx, int dy)
{
    return SkinRect { rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy };
}
