/*
 * Implements a tree of lightweight layers that share one real window. A layer's rectangle is in
 * its parent's coordinates, and the order of m_children is the stacking order: the last child is
 * drawn last and is tried first for the mouse. Input passes down the tree, while repaint requests
 * climb to the root, the nearest layer upwards with a host window. Focus and capture are kept by
 * that root too, so such calls do nothing in a tree without one. Handlers may change the tree, so
 * several loops walk a copy of the list and ask hasChild first.
 */
#include "updater/skin/CLayerWnd.h"

#include "platform/draw/CDrawDC.h"
#include "platform/window/CWnd.h"

#include <algorithm>

CLayerWnd::~CLayerWnd()
{
    // The root drops its references first, while the parent link still leads to it. The children
    // are only detached below, not deleted; DestroyChildren is what deletes them.
    if (CLayerWnd *root = FindRoot(); root && root != this)
        root->ForgetLayer(this);
    if (m_parent) {
        auto &siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (CLayerWnd *child : m_children)
        child->m_parent = nullptr;
}

bool CLayerWnd::hasChild(const CLayerWnd *child) const
{
    return std::find(m_children.begin(), m_children.end(), child) != m_children.end();
}

void CLayerWnd::ForgetLayer(CLayerWnd *layer)
{
    if (GetFocusLayer() == layer)
        SetFocusLayer(nullptr);
    if (GetCaptureLayer() == layer)
        SetCaptureLayer(nullptr);
}

void CLayerWnd::UpdateLayer(CLayerWnd *layer)
{
    CLayerWnd *root = FindRoot();
    if (root && root != this)
        root->UpdateLayer(layer ? layer : this);
}

int CLayerWnd::Create(const SkinRect &rect, CLayerWnd *parent, int id)
{
    m_rect = rect;
    m_id = id;
    m_parent = parent;
    // A second Create under the same parent does not add the layer twice; a new layer goes on top
    // of its siblings.
    if (parent && std::find(parent->m_children.begin(), parent->m_children.end(), this)
            == parent->m_children.end())
        parent->m_children.push_back(this);
    m_created = 1;
    return 1;
}

void CLayerWnd::DestroyChildren()
{
    // Taken out first: a child that goes leaves the vector, which is then already empty.
    std::vector<CLayerWnd *> children;
    children.swap(m_children);
    for (CLayerWnd *child : children) {
        // The grandchildren go first, because the destructor of a child only detaches those it
        // still has. Children are deleted here, so they have to come from new.
        child->DestroyChildren();
        delete child;
    }
}

void CLayerWnd::Draw(CDrawDC *dc, const SkinRect *clip)
{
    if (!dc)
        return;
    for (size_t i = 0; i < m_children.size(); ++i) {
        CLayerWnd *child = m_children[i];
        if (!child->m_visible)
            continue;
        const SkinRect &r = child->m_rect;
        if (clip && !RectsIntersect(*clip, r))
            continue;
        // The origin moves to the child's corner, so a layer draws from 0, 0; it is put back
        // before the next sibling.
        const QPoint saved = dc->OffsetViewportOrg(r.left, r.top);
        if (clip) {
            // The clip moves into the child's coordinates: 10, 10 to 60, 60 becomes -30, -10 to
            // 20, 40 for a child at 40, 20.
            const SkinRect inner = RectOffset(*clip, -r.left, -r.top);
            child->Draw(dc, &inner);
        } else {
            child->Draw(dc, nullptr);
        }
        dc->SetViewportOrg(saved);
    }
}

void CLayerWnd::MoveWindow(const SkinRect &rect, bool redraw)
{
    m_rect = rect;
    // When this request reaches the root, erase makes it redraw the whole tree, so the place the
    // layer has left is drawn anew as well.
    if (redraw)
        Invalidate(true);
}

SkinRect CLayerWnd::GetClientRect()
{
    return SkinRect { 0, 0, m_rect.Width(), m_rect.Height() };
}

SkinRect CLayerWnd::GetRect()
{
    return m_rect;
}

SkinRect CLayerWnd::GetDesignRect()
{
    return GetRect();
}

namespace {

// The top child that is visible, enabled with its ancestors and hit at the point; null for none.
CLayerWnd *mouseTarget(const std::vector<CLayerWnd *> &children, int x, int y)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CLayerWnd *child = *it;
        // HitTest takes the point in the parent's coordinates, unlike the button handlers, which
        // get it in the layer's own.
        if (child->IsVisible() && child->IsEnabled(true) && child->HitTest(x, y, 0))
            return child;
    }
    return nullptr;
}

} // namespace

void CLayerWnd::OnLButtonDown(UINT flags, int x, int y)
{
    // Only the topmost hit child gets the click; one below it gets nothing, even if the upper one
    // ignores it. The other button handlers work in the same way.
    if (CLayerWnd *child = mouseTarget(m_children, x, y)) {
        const QPoint p = RelativeTo(child->GetRect(), x, y);
        child->OnLButtonDown(flags, p.x(), p.y());
    }
}

void CLayerWnd::OnRButtonDown(UINT flags, int x, int y)
{
    if (CLayerWnd *child = mouseTarget(m_children, x, y)) {
        const QPoint p = RelativeTo(child->GetRect(), x, y);
        child->OnRButtonDown(flags, p.x(), p.y());
    }
}

void CLayerWnd::OnLButtonUp(UINT flags, int x, int y)
{
    if (CLayerWnd *child = mouseTarget(m_children, x, y)) {
        const QPoint p = RelativeTo(child->GetRect(), x, y);
        child->OnLButtonUp(flags, p.x(), p.y());
    }
}

void CLayerWnd::OnLButtonDblClk(UINT flags, int x, int y)
{
    if (CLayerWnd *child = mouseTarget(m_children, x, y)) {
        const QPoint p = RelativeTo(child->GetRect(), x, y);
        child->OnLButtonDblClk(flags, p.x(), p.y());
    }
}

void CLayerWnd::OnRButtonUp(UINT flags, int x, int y)
{
    if (CLayerWnd *child = mouseTarget(m_children, x, y)) {
        const QPoint p = RelativeTo(child->GetRect(), x, y);
        child->OnRButtonUp(flags, p.x(), p.y());
    }
}

bool CLayerWnd::OnDropFiles(const std::vector<QString> &files, int x, int y)
{
    if (CLayerWnd *child = mouseTarget(m_children, x, y)) {
        const QPoint p = RelativeTo(child->GetRect(), x, y);
        return child->OnDropFiles(files, p.x(), p.y());
    }
    return false;
}

void CLayerWnd::OnMouseMove(UINT flags, int x, int y)
{
    // A copy: a child may change the tree while it handles the move.
    const std::vector<CLayerWnd *> children = m_children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CLayerWnd *child = *it;
        // hasChild comes first in the test, since a child removed by an earlier handler may be
        // deleted already.
        if (!hasChild(child) || !child->IsVisible() || !child->IsEnabled(true))
            continue;
        const QPoint p = RelativeTo(child->GetRect(), x, y);
        // Containers also get moves that lie outside them, so that they can tell their own
        // children that the mouse has left.
        if (child->IsContainer()) {
            child->OnMouseMove(flags, p.x(), p.y());
        } else if (child->HitTest(x, y, 0)) {
            child->SetHover(true);
            child->OnMouseMove(flags, p.x(), p.y());
        } else if (child->GetHover()) {
            child->OnMouseLeave(0, 0);
        }
    }
}

void CLayerWnd::LeaveHoveredChildren()
{
    const std::vector<CLayerWnd *> children = m_children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CLayerWnd *child = *it;
        if (hasChild(child) && child->GetHover() && child->IsVisible()
            && child->IsEnabled(true))
            child->OnMouseLeave(0, 0);
    }
}

int CLayerWnd::OnMouseLeave(int, int)
{
    m_hover = 0;
    return 0;
}

bool CLayerWnd::OnMouseWheel(UINT flags, short delta, int x, int y)
{
    if (!m_visible || !IsEnabled(true))
        return false;
    const std::vector<CLayerWnd *> children = m_children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // The first child to take the wheel ends the search. The point is handed down unchanged,
        // not turned into the child's coordinates.
        if (hasChild(*it) && (*it)->OnMouseWheel(flags, delta, x, y))
            return true;
    }
    return false;
}

void CLayerWnd::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    const std::vector<CLayerWnd *> children = m_children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CLayerWnd *child = *it;
        // Keys are not routed by focus here: every visible, enabled child that is still in the
        // list gets them.
        if (hasChild(child) && child->IsVisible() && child->IsEnabled(true))
            child->OnKeyDown(key, repeat, flags);
    }
}

bool CLayerWnd::PreTranslateMessage(MSG *msg)
{
    const std::vector<CLayerWnd *> children = m_children;
    for (CLayerWnd *child : children) {
        // The children's answers are not used: one child's answer does not keep the message from
        // the next, and the result here is false.
        if (hasChild(child) && child->IsVisible() && child->IsEnabled(true))
            child->PreTranslateMessage(msg);
    }
    return false;
}

void CLayerWnd::OnKillFocus()
{
}

bool CLayerWnd::HitTest(int x, int y, int)
{
    return RectContains(GetRect(), x, y);
}

void CLayerWnd::InvalidateRect(const SkinRect &rect, bool erase, bool markAll)
{
    // Each step up looks at the parent's visibility, so a request stops below the first hidden
    // ancestor. A layer without a parent stops too; the root dialog has its own override.
    if (!m_parent || !m_parent->m_visible)
        return;
    m_dirty = 1;
    // A rectangle 0, 0 to 50, 20 in a layer at 30, 10 becomes 30, 10 to 80, 30 in the parent and
    // is then cut to the parent's area; if nothing is left, the request ends.
    const SkinRect inParent = RectOffset(rect, m_rect.left, m_rect.top);
    const SkinRect clipped = RectIntersection(inParent, m_parent->GetClientRect());
    if (!clipped.IsEmpty())
        m_parent->InvalidateRect(clipped, erase, markAll);
}

void CLayerWnd::SetFocus()
{
    if (CLayerWnd *root = FindRoot())
        root->SetFocusLayer(this);
}

void CLayerWnd::KillFocus()
{
    if (CLayerWnd *root = FindRoot())
        root->SetFocusLayer(nullptr);
}

void CLayerWnd::ReleaseCapture()
{
    if (CLayerWnd *root = FindRoot())
        root->SetCaptureLayer(nullptr);
}

void CLayerWnd::DrawToDC(CDrawDC *dc)
{
    if (!dc)
        return;
    const SkinRect inHost = GetRectInHost();
    // The origin is set outright from the layer's place in the window, not shifted, because this
    // drawing starts in the middle of the tree with no parent having moved it.
    const QPoint saved = dc->SetViewportOrg(inHost.left, inHost.top);
    // The layer's own area in its own coordinates, so its children meet the clip where they lie.
    const SkinRect own = GetClientRect();
    Draw(dc, &own);
    dc->SetViewportOrg(saved);
}

CLayerWnd *CLayerWnd::ChildFromPoint(const QPoint &point)
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        CLayerWnd *child = *it;
        // Unlike mouseTarget, this does not ask whether the child is enabled.
        if (!child->IsVisible() || !child->HitTest(point.x(), point.y(), 0))
            continue;
        if (!child->IsContainer())
            return child;
        const SkinRect r = child->GetRect();
        // A container is never the answer itself: when nothing in it is hit, the search goes on
        // with the siblings below it.
        if (CLayerWnd *inner = child->ChildFromPoint(point - QPoint(r.left, r.top)))
            return inner;
    }
    return nullptr;
}

bool CLayerWnd::IsContainer()
{
    return true;
}

void CLayerWnd::SetFocusLayer(CLayerWnd *)
{
}

CLayerWnd *CLayerWnd::GetFocusLayer()
{
    return nullptr;
}

void CLayerWnd::SetCaptureLayer(CLayerWnd *)
{
}

CLayerWnd *CLayerWnd::GetCaptureLayer()
{
    return nullptr;
}

bool CLayerWnd::IsCollected()
{
    return false;
}

LRESULT CLayerWnd::OnPostedMessage(UINT, LPARAM, int)
{
    return 0;
}

void CLayerWnd::SaveRect()
{
    m_savedRect = m_rect;
    for (CLayerWnd *child : m_children)
        child->SaveRect();
}

void CLayerWnd::SetCapture()
{
    if (CLayerWnd *root = FindRoot())
        root->SetCaptureLayer(this);
}

void CLayerWnd::Invalidate(bool erase)
{
    if (!m_visible)
        return;
    SetDirty(true);
    InvalidateRect(GetClientRect(), erase, false);
}

void CLayerWnd::SetVisible(bool visible, bool redraw)
{
    const int value = visible ? 1 : 0;
    if (value == m_visible)
        return;
    m_visible = value;
    if (redraw)
        Invalidate(false);
}

void CLayerWnd::ShowWindow(int command)
{
    // Any command other than SW_SHOW counts as not visible.
    const bool visible = command == SW_SHOW;
    if (visible != IsVisible())
        SetVisible(visible, true);
}

bool CLayerWnd::IsEnabled(bool includeAncestors) const
{
    if (!m_enabled)
        return false;
    if (includeAncestors) {
        // One disabled ancestor is enough to disable the layer, though its own flag stays set.
        for (const CLayerWnd *p = m_parent; p; p = p->m_parent) {
            if (!p->m_enabled)
                return false;
        }
    }
    return true;
}

void CLayerWnd::InsertChild(CLayerWnd *child, int index)
{
    if (!child || child == this)
        return;
    // A child that is already here is taken out first, so index counts without it: moving the
    // first of A, B, C to 1 gives B, A, C. An index that is negative or too large puts the child
    // on top.
    if (child->m_parent && child->m_parent != this)
        child->m_parent->RemoveChild(child);
    else
        m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    child->m_parent = this;
    if (index < 0 || index >= int(m_children.size()))
        m_children.push_back(child);
    else
        m_children.insert(m_children.begin() + index, child);
}

int CLayerWnd::RemoveChild(CLayerWnd *child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return -1;
    const int index = int(it - m_children.begin());
    m_children.erase(it);
    return index;
}

void CLayerWnd::BringChildToTop(CLayerWnd *child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    m_children.erase(it);
    m_children.push_back(child);
}

CLayerWnd *CLayerWnd::GetChildAt(int index) const
{
    if (index < 0 || index >= int(m_children.size()))
        return nullptr;
    return m_children[size_t(index)];
}

CLayerWnd *CLayerWnd::GetFirstChild() const
{
    return m_children.empty() ? nullptr : m_children.front();
}

CLayerWnd *CLayerWnd::GetNextChild(CLayerWnd *child) const
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end() || it + 1 == m_children.end())
        return nullptr;
    return *(it + 1);
}

CLayerWnd *CLayerWnd::GetNextSibling() const
{
    return m_parent ? m_parent->GetNextChild(const_cast<CLayerWnd *>(this)) : nullptr;
}

bool CLayerWnd::IsDescendant(CLayerWnd *layer)
{
    for (CLayerWnd *child : m_children) {
        if (child == layer)
            return true;
        // Layers under a non-container are not found here; ContainsLayer looks below every child.
        if (child->IsContainer() && child->IsDescendant(layer))
            return true;
    }
    return false;
}

bool CLayerWnd::ContainsLayer(const CLayerWnd *layer) const
{
    // The argument is compared but never dereferenced, so the address of a deleted layer may be
    // asked about.
    for (const CLayerWnd *child : m_children) {
        if (child == layer || child->ContainsLayer(layer))
            return true;
    }
    return false;
}

bool CLayerWnd::IsOverAnyLayer(int x, int y, bool deep)
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        CLayerWnd *child = *it;
        if (!child->IsVisible())
            continue;
        // At the first level a container does not count by itself, only what lies in it; from
        // there on deep is true and a container counts like any other child.
        if (!deep && child->IsContainer()) {
            const SkinRect r = child->GetRect();
            if (child->IsOverAnyLayer(x - r.left, y - r.top, true))
                return true;
        } else if (child->HitTest(x, y, 1)) {
            return true;
        }
    }
    return false;
}

void CLayerWnd::ClearHover(bool keep)
{
    if (keep)
        return;
    const std::vector<CLayerWnd *> children = m_children;
    for (CLayerWnd *child : children) {
        if (!hasChild(child) || !child->IsVisible())
            continue;
        // Visible children are told to leave whether they were hovered or not.
        child->SetHover(false);
        child->OnMouseLeave(0, 0);
        if (child->IsContainer())
            child->ClearHover(false);
    }
}

void CLayerWnd::CollectLayers(std::vector<CLayerWnd *> &layers)
{
    for (CLayerWnd *child : m_children) {
        // A collected layer ends its branch: what lies inside it is not looked at.
        if (child->IsCollected())
            layers.push_back(child);
        else if (child->IsContainer())
            child->CollectLayers(layers);
    }
}

void CLayerWnd::SetDirty(bool dirty)
{
    m_dirty = dirty ? 1 : 0;
    for (CLayerWnd *child : m_children)
        child->SetDirty(dirty);
}

CLayerWnd *CLayerWnd::FindRoot() const
{
    // The search starts with the layer itself, so a root finds itself. Null means the layer is not
    // attached to a window, which callers must expect.
    for (const CLayerWnd *layer = this; layer; layer = layer->m_parent) {
        if (layer->m_hostWnd)
            return const_cast<CLayerWnd *>(layer);
    }
    return nullptr;
}

CWnd *CLayerWnd::GetHostWnd() const
{
    const CLayerWnd *root = FindRoot();
    return root ? root->m_hostWnd : nullptr;
}

CDrawDC *CLayerWnd::GetDC() const
{
    CWnd *host = GetHostWnd();
    return host ? host->GetDC() : nullptr;
}

void CLayerWnd::ReleaseDC(CDrawDC *dc) const
{
    // The context goes back to the host found now, so the layer must stay in the same tree between
    // GetDC and ReleaseDC.
    if (CWnd *host = GetHostWnd())
        host->ReleaseDC(dc);
}

bool CLayerWnd::PostMessage(UINT message, LPARAM lParam)
{
    CWnd *host = GetHostWnd();
    // wParam carries this layer's address, to tell the receiver which layer the message is for.
    return host && host->PostMessage(message, reinterpret_cast<WPARAM>(this), lParam);
}

void CLayerWnd::GetRectInHost(SkinRect *rect)
{
    if (!rect)
        return;
    // The root counts from 0, 0 whatever its own rectangle says, since it fills the window; this
    // also ends the recursion.
    if (m_hostWnd) {
        *rect = GetClientRect();
        return;
    }
    SkinRect offset;
    if (m_parent)
        m_parent->GetRectInHost(&offset);
    // The corners of the parents add up: a layer at 10, 20 in a container at 100, 50 comes to 110,
    // 70.
    const SkinRect r = GetRect();
    *rect = RectOffset(r, offset.left, offset.top);
}

void CLayerWnd::ClientToScreen(QPoint *point)
{
    if (!point)
        return;
    const SkinRect inHost = GetRectInHost();
    *point += QPoint(inHost.left, inHost.top);
    if (CWnd *host = GetHostWnd())
        host->ClientToScreen(point);
}

void CLayerWnd::ClientToScreen(SkinRect *rect)
{
    if (!rect)
        return;
    // The corner 0, 0 is converted and the rectangle shifted by the result, so its size does not
    // change.
    QPoint origin;
    ClientToScreen(&origin);
    *rect = RectOffset(*rect, origin.x(), origin.y());
}
