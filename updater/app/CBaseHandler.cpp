/*
 * Works on the layer tree below m_root, and most methods do nothing until SetRootCtrl has supplied
 * it. While markup loads, OnCreateElement adds further frames, and the element FrameContent brings
 * in the first page through LoadPage. Later ShowPage swaps pages: those whose handler wants to be
 * kept alive wait in m_pages outside the tree, the others are deleted. The edit menu takes two
 * calls, OnContextMenu recording the text box's name and OnMenuItem using it to find the box
 * again.
 */
#include "updater/app/CBaseHandler.h"

#include "updater/app/CMainApp.h"
#include "updater/app/CUpdateSettings.h"
#include "updater/app/UpdaterMessages.h"
#include "updater/skin/CCmlCanvas.h"
#include "updater/skin/CCmlWindow.h"
#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/CxSkinDialog.h"
#include "updater/skin/CxSkinMenu.h"
#include "updater/skin/CxSkinMenuItem.h"
#include "updater/skin/CxSkinTextBox.h"
#include "updater/skin/ICmlController.h"
#include "updater/skin/ICmlObject.h"
#include "updater/skin/SkinStrings.h"

#include <algorithm>

// The order matters: OnContextMenu removes items by index, 0 and 1 for cut and copy, 2 for paste.
const QString CBaseHandler::kCommandKeys[5] = {
    QStringLiteral("TextBox_Cut"),
    QStringLiteral("TextBox_Copy"),
    QStringLiteral("TextBox_Paste"),
    QStringLiteral("TextBox_Delete"),
    QStringLiteral("TextBox_SelectAll"),
};

namespace {

QString skinFile(const QString &name)
{
    CMainApp *app = CMainApp::GetApp();
    return (app ? app->SkinDir() : QString()) + name + QStringLiteral(".cml");
}

ICmlController *controller()
{
    CMainApp *app = CMainApp::GetApp();
    return app ? app->Controller() : nullptr;
}

IHandler *handlerOf(CLayerWnd *layer)
{
    CxSkinObject *object = SkinObjectOf(layer);
    return object ? object->GetHandler() : nullptr;
}

} // namespace

CBaseHandler::CBaseHandler() = default;

// ShowPage has taken the cached pages out of the tree, so they are deleted here. The current page
// may be listed in m_pages too, but it is skipped because it hangs below the root again.
CBaseHandler::~CBaseHandler()
{
    destroyContextMenu();
    m_contextMenuTarget.clear();
    for (Page &page : m_pages) {
        if (page.page && page.page != m_currentPage) {
            page.page->DestroyChildren();
            delete page.page;
        }
    }
    m_pages.clear();
}

void CBaseHandler::destroyContextMenu()
{
    if (!m_contextMenu)
        return;
    CxSkinMenu *menu = m_contextMenu;
    // Cleared before the window is destroyed, so a call that comes back here meanwhile finds no
    // menu and cannot delete it twice.
    m_contextMenu = nullptr;
    if (menu->GetSafeHwnd())
        menu->DestroyWindow();
    delete menu;
}

// The parent itself is not tested. A child that is no CxSkinCtrl is skipped with everything below
// it, and only containers are searched further.
CxSkinCtrl *CBaseHandler::FindControlWhere(
    CLayerWnd *parent, const std::function<bool(CxSkinCtrl *)> &accepts)
{
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->GetChildCount(); ++i) {
        auto *child = dynamic_cast<CxSkinCtrl *>(parent->GetChildAt(i));
        if (!child)
            continue;
        if (accepts(child))
            return child;
        if (child->IsContainer()) {
            if (CxSkinCtrl *found = FindControlWhere(child, accepts))
                return found;
        }
    }
    return nullptr;
}

CxSkinCtrl *CBaseHandler::FindControlIn(CLayerWnd *parent, const QString &name)
{
    return FindControlWhere(parent, [&name](CxSkinCtrl *ctrl) { return ctrl->GetName() == name; });
}

CxSkinCtrl *CBaseHandler::FindControl(const QString &name) const
{
    return FindControlIn(m_root, name);
}

CxSkinDialog *CBaseHandler::HostDialog() const
{
    CLayerWnd *top = m_root ? m_root->FindRoot() : nullptr;
    return dynamic_cast<CxSkinDialog *>(top);
}

// Children are updated without a redraw, since the one Invalidate of the outermost call follows
// them. Only direct children are visited; each handler passes the call on to its own.
void CBaseHandler::Update(bool redraw)
{
    if (!m_root)
        return;
    for (int i = 0; i < m_root->GetChildCount(); ++i) {
        CLayerWnd *child = m_root->GetChildAt(i);
        if (child && child->IsContainer()) {
            if (IHandler *handler = handlerOf(child))
                handler->Update(false);
        }
    }
    if (redraw)
        m_root->Invalidate(true);
}

// Looks at direct container children only. When several handler names contain the text, the last
// one wins, as the loop does not stop at a match.
IHandler *CBaseHandler::FindChildHandler(const QString &text)
{
    IHandler *found = nullptr;
    if (!m_root)
        return nullptr;
    for (int i = 0; i < m_root->GetChildCount(); ++i) {
        CLayerWnd *child = m_root->GetChildAt(i);
        if (!child || !child->IsContainer())
            continue;
        IHandler *handler = handlerOf(child);
        if (handler && handler->GetName().contains(text))
            found = handler;
    }
    return found;
}

// The base only hands the value down; acting on it is left to overrides. A child whose handler is
// not a CBaseHandler ends its branch.
void CBaseHandler::BroadcastToChildren(int value)
{
    if (!m_root)
        return;
    for (int i = 0; i < m_root->GetChildCount(); ++i) {
        CLayerWnd *child = m_root->GetChildAt(i);
        if (!child || !child->IsContainer())
            continue;
        if (auto *handler = dynamic_cast<CBaseHandler *>(handlerOf(child)))
            handler->BroadcastToChildren(value);
    }
}

void CBaseHandler::RefreshChildrenLanguage(CLayerWnd *control, bool byKey)
{
    if (!control)
        return;
    for (int i = 0; i < control->GetChildCount(); ++i) {
        if (auto *child = dynamic_cast<CxSkinCtrl *>(control->GetChildAt(i)))
            child->RefreshLanguage(byKey);
    }
}

bool CBaseHandler::IsVisible()
{
    return m_root && m_root->IsVisible();
}

// A root of type Dialog gets a window object, any other a canvas laid over it. The leading ::
// picks the free function, as the method's own name would hide it.
ICmlObject *CBaseHandler::CreateCmlWindow()
{
    if (!m_root)
        return nullptr;
    CxSkinObject *object = SkinObjectOf(m_root);
    if (!object)
        return nullptr;
    if (object->GetTypeName() == QLatin1String("Dialog"))
        return ::CreateCmlWindow(object);
    return CCmlCanvas::CreateOver(object);
}

// Any name but FrameContent is taken as a markup file to load below the parent, and false means no
// control came of it. FrameContent returns true even if its page did not load; that outcome is
// kept in m_pageLoadResult.
bool CBaseHandler::OnCreateElement(
    const QString &name, ICmlObject *parent, const SkinRect &rect, bool visible)
{
    if (name != QLatin1String("FrameContent")) {
        ICmlController *loader = controller();
        IxSkinObject *made = loader ? loader->LoadFrame(skinFile(name), parent, &rect) : nullptr;
        auto *control = dynamic_cast<CxSkinCtrl *>(made);
        if (!control)
            return false;
        control->SetVisible(visible, true);
        return true;
    }
    m_currentPageName.clear();
    if (m_currentPageName.isEmpty())
        m_currentPageName = GetDefaultPageName();
    OnPagesChanged(true);
    // An empty rectangle keeps the one set earlier, for example by SetPageRect. ShowPage loads
    // later pages into the same rectangle.
    if (!rect.IsEmpty())
        m_pageRect = rect;
    m_pageLoadResult = LoadPage(m_pageRect, false, m_currentPageName) ? 1 : 0;
    return true;
}

// The current page and its name change only when the markup yields a control. OnShow runs before
// OnInit, and skipInit leaves out OnInit alone.
bool CBaseHandler::LoadPage(const SkinRect &rect, bool skipInit, const QString &name)
{
    ICmlObject *host = CreateCmlWindow();
    if (!host)
        return false;
    bool result = false;
    ICmlController *loader = controller();
    IxSkinObject *made = loader ? loader->LoadFrame(skinFile(name), host, &rect) : nullptr;
    if (auto *page = dynamic_cast<CxSkinCtrl *>(made)) {
        m_currentPage = page;
        IHandler *handler = page->GetHandler();
        if (auto *base = dynamic_cast<CBaseHandler *>(handler))
            base->OnShow();
        m_currentPageName = name;
        if (!skipInit && handler)
            handler->OnInit();
        result = true;
    } else if (m_root) {
        m_root->Invalidate(true);
    }
    // CreateCmlWindow leaves the release to its caller, so this must be reached whether or not the
    // page was loaded.
    host->Release();
    if (m_root)
        m_root->MoveWindow(SkinRect(), false);
    return result;
}

// Retires the current page, then brings the requested one back from m_pages or loads it.
// keepCurrent does not preserve the page: it forces the current one to be destroyed rather than
// cached. With page A showing, ShowPage(A, false) only calls OnReselect and returns false, while
// ShowPage(A, true) deletes A and loads it anew. A true result says the switch was carried out,
// not that loading succeeded.
bool CBaseHandler::ShowPage(const QString &name, bool keepCurrent)
{
    IHandler *current = m_currentPage ? m_currentPage->GetHandler() : nullptr;
    if (name.isEmpty() || (!keepCurrent && name == m_currentPageName)) {
        if (current)
            current->OnReselect();
        return false;
    }
    std::lock_guard<CxCriticalSection> guard(m_lock);
    if (m_currentPage && m_root) {
        m_root->RemoveChild(m_currentPage);
        if (!keepCurrent && current && current->KeepAlive()) {
            // A page brought back from the cache keeps its entry, so it may be listed already. A
            // second entry would make the destructor delete it twice.
            const bool cached = std::any_of(m_pages.begin(), m_pages.end(),
                [&](const Page &p) { return p.name == m_currentPageName; });
            if (!cached)
                m_pages.push_back(Page { m_currentPageName, m_currentPage });
            m_currentPage->SetVisible(false, false);
            if (auto *base = dynamic_cast<CBaseHandler *>(current))
                base->OnClose();
        } else {
            // The handler is told while its controls still exist; they are destroyed a few lines
            // below.
            if (current)
                current->OnUnload();
            // The entry has to go before the page is deleted, or m_pages would keep a dangling
            // pointer.
            m_pages.erase(std::remove_if(m_pages.begin(), m_pages.end(),
                              [&](const Page &p) { return p.page == m_currentPage; }),
                m_pages.end());
            m_currentPage->DestroyChildren();
            delete m_currentPage;
            m_currentPage = nullptr;
        }
    }
    const auto cached = std::find_if(
        m_pages.begin(), m_pages.end(), [&](const Page &p) { return p.name == name; });
    if (cached != m_pages.end() && m_root) {
        m_currentPage = cached->page;
        IHandler *handler = m_currentPage->GetHandler();
        if (auto *base = dynamic_cast<CBaseHandler *>(handler))
            base->OnShow();
        m_currentPage->SetVisible(true, false);
        m_currentPageName = name;
        // The child count as index appends the page as the last child. OnInit then runs on every
        // return from the cache, so handlers must bear repeated calls.
        m_root->InsertChild(m_currentPage, m_root->GetChildCount());
        if (handler)
            handler->OnInit();
    } else {
        LoadPage(m_pageRect, false, name);
    }
    OnPagesChanged(false);
    return true;
}

// Both pointers must be valid. The text key is cleared for codes without a text, so a string the
// caller reuses keeps nothing from an earlier code.
void CBaseHandler::ErrorKeys(int code, QString *titleKey, QString *textKey)
{
    switch (code) {
    case 1:
        *titleKey = QStringLiteral("ml_Error_Network_Disconnect_Title");
        *textKey = QStringLiteral("ml_Error_Network_Disconnect_Text");
        break;
    case 2:
        *titleKey = QStringLiteral("ml_Error_Network_Busy_Title");
        *textKey = QStringLiteral("ml_Error_Network_Busy_Text");
        break;
    case 6:
        *titleKey = QStringLiteral("ml_Error_File_Hash");
        textKey->clear();
        break;
    default:
        *titleKey = QStringLiteral("ml_Error_Network_Unknown");
        textKey->clear();
        break;
    }
}

// Returns 0 without showing anything when there is no application or the title has no translation.
// Code 2 with both strings translated opens box type 1 with its text; code 6 has no text key and
// opens type 3. A missing text translation leads to type 3 as well.
int CBaseHandler::ShowError(int code)
{
    CMainApp *app = CMainApp::GetApp();
    if (!app)
        return 0;
    QString titleKey;
    QString textKey;
    ErrorKeys(code, &titleKey, &textKey);
    const QString title = app->GetLanguageString(titleKey);
    const QString text = textKey.isEmpty() ? QString() : app->GetLanguageString(textKey);
    if (title.isEmpty())
        return 0;
    const bool withText = !text.isEmpty();
    return app->ShowMessageBox(m_errorBoxX, title, HostDialog(), withText ? 1 : 3,
        withText ? &text : nullptr, m_errorBoxY);
}

int CBaseHandler::FocusControl(const QString &name)
{
    CxSkinCtrl *control = FindControl(name);
    if (!control || !m_root)
        return 0;
    CWnd *host = m_root->GetHostWnd();
    if (!host)
        return 0;
    // The pointer travels as a plain number, so it is cast to CLayerWnd first: the receiver must
    // turn it back into that same type. Posting leaves the work to the host window's own thread.
    host->PostMessage(WM_REDRAW_CONTROL, WPARAM(static_cast<CLayerWnd *>(control)), 0);
    return 1;
}

// Builds a fresh menu each time, after destroying the previous one. It returns 0 whether or not a
// menu appeared; the choice arrives separately in OnMenuItem.
int CBaseHandler::OnContextMenu(const QString &name)
{
    destroyContextMenu();
    auto *box = dynamic_cast<CxSkinTextBox *>(FindControl(name));
    if (!box || !m_root)
        return 0;
    box->SetFocus();
    box->KillFocus();
    auto *menu = new CxSkinMenu();
    m_contextMenu = menu;
    menu->SetListener(this);
    menu->SetDestroyAgain(true);
    if (!menu->Create(201, m_root->GetHostWnd())) {
        destroyContextMenu();
        return 0;
    }
    if (ICmlController *loader = controller())
        loader->LoadWindow(skinFile(QStringLiteral("MenuTextBox")), menu, nullptr);
    if (CMainApp *app = CMainApp::GetApp()) {
        if (CUpdateSettings *settings = app->Settings())
            menu->SetTransparency(settings->Transparency(), false);
    }
    const bool paste = box->CanPaste();
    const bool selection = box->HasSelection();
    box->HasText();
    const auto remove = [menu](const QString &item) {
        // Runs backwards because a removal shifts the items behind it, which a forward loop would
        // then skip.
        for (int i = menu->GetItemCount() - 1; i >= 0; --i) {
            if (menu->ItemAt(i)->GetName() == item)
                menu->RemoveItem(unsigned(i));
        }
    };
    if (!paste)
        remove(kCommandKeys[2]);
    // Without a selection cut and copy go. Delete and select all stay in the menu in every case.
    if (!selection) {
        remove(kCommandKeys[0]);
        remove(kCommandKeys[1]);
    }
    // A box at (40, 100) in the host with a menu point of (10, 5) gives (50, 105), which is then
    // converted from client to screen coordinates.
    const SkinRect inHost = box->GetRectInHost();
    QPoint at = QPoint(inHost.left, inHost.top) + box->GetContextMenuPoint();
    if (CWnd *host = m_root->GetHostWnd())
        host->ClientToScreen(&at);
    // Set before the menu opens, because OnMenuItem ignores a menu whose name differs from this
    // target.
    m_contextMenuTarget = name;
    menu->SetName(name);
    menu->TrackPopup(at.x(), at.y());
    return 0;
}

// The box is looked up again by name rather than kept as a pointer, so one that has vanished
// meanwhile is simply not found.
void CBaseHandler::OnMenuItem(const QString &menuName, int itemId, const QString &itemName)
{
    if (menuName != m_contextMenuTarget)
        return;
    auto *box = dynamic_cast<CxSkinTextBox *>(FindControl(m_contextMenuTarget));
    if (box) {
        // Item 0 without a name is no command; the box is then told that it lost the focus.
        if (itemId != 0 || !itemName.isEmpty()) {
            for (const QString &key : kCommandKeys) {
                if (itemName == key) {
                    box->DoCommand(key);
                    break;
                }
            }
        } else {
            box->OnKillFocus();
        }
    }
    m_contextMenuTarget.clear();
}
