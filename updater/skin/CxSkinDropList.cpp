/*
 * Keeps one popup window and its list box for reuse, showing and hiding them instead of building
 * them each time. List events come in through the listener methods and go on to the owner, if one
 * is set. The list box belongs to this object and not to the layer tree, so it has to leave the
 * tree before the base's teardown destroys the children.
 */
#include "updater/skin/CxSkinDropList.h"

#include "updater/skin/CxSkinListBox.h"

CxSkinDropList::CxSkinDropList()
    : m_list(new CxSkinListBox(1))
{
}

CxSkinDropList::~CxSkinDropList()
{
    // The window must go while this class's WindowProc still runs, because its WM_DESTROY case
    // detaches the list; only then is the list deleted.
    if (GetSafeHwnd())
        DestroyWindow();
    m_list->DestroyChildren();
    delete m_list;
    m_list = nullptr;
}

bool CxSkinDropList::CreateWindowUnder(CWnd *host, int width, int height)
{
    if (GetSafeHwnd())
        return true;
    SetDestroyAgain(true);
    m_dialogExStyle = WS_EX_TOOLWINDOW;
    m_dialogStyle = WS_POPUP;
    // OnInitDialog reads this size for the list, so it is set before Create.
    m_dialogRect = QRect(0, 0, width, height);
    return Create(0, host);
}

bool CxSkinDropList::OnInitDialog()
{
    CxSkinDialog::OnInitDialog();
    if (!m_list->IsCreated()) {
        m_list->SetParentObject(this);
        m_list->SetLeft(0);
        m_list->SetTop(0);
        m_list->SetWidth(m_dialogRect.width());
        m_list->SetHeight(m_dialogRect.height());
        m_list->CreateObject();
        m_list->SetListener(this);
    }
    return true;
}

int CxSkinDropList::OnSelChanged(const QString &, int index)
{
    // A negative index means no row was chosen: the owner hears nothing, but the window still
    // hides.
    if (index >= 0 && m_owner)
        m_owner->OnSelChanged(QString(), index);
    CWnd::ShowWindow(SW_HIDE);
    return 1;
}

int CxSkinDropList::OnHoverChanged(const QString &name, int index)
{
    if (index >= 0 && m_owner)
        m_owner->OnHoverChanged(name, index);
    return 1;
}

LRESULT CxSkinDropList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SHOWWINDOW:
        if (wParam) {
            CWnd::SetFocus();
            m_list->ResetForDropDown();
            CLayerWnd::Invalidate(true);
        }
        break;
    case WM_KILLFOCUS:
        CWnd::ShowWindow(SW_HIDE);
        break;
    case WM_ACTIVATE:
        // Another window took the activation: a click elsewhere closes the list.
        if (LOWORD(wParam) == WA_INACTIVE && IsWindowVisible())
            CWnd::ShowWindow(SW_HIDE);
        break;
    case WM_KEYDOWN:
        if (m_list->IsCreated())
            m_list->OnKeyDown(UINT(wParam), LOWORD(quintptr(lParam)), HIWORD(quintptr(lParam)));
        // Keys end at the list and do not reach the base's focus layer.
        return 0;
    case WM_DESTROY:
        // The list is the drop list's own: it must outlive the tree's teardown.
        RemoveChild(m_list);
        break;
    default:
        break;
    }
    return CxSkinDialog::WindowProc(message, wParam, lParam);
}
