/*
 * Runs a dialog window either modally, with its owner disabled, or modelessly, over one creation
 * path that sends WM_INITDIALOG before showing anything. Commands and close requests reach OnOK or
 * OnCancel, which call EndDialog: a modal dialog leaves its loop with the result, a modeless one
 * is just hidden. Return and Escape are posted as the same commands, so keys and buttons take one
 * route.
 */
#include "platform/window/CDialog.h"

int CDialog::DoModal()
{
    // The loop state and m_modal are set before creation, so an EndDialog inside OnInitDialog
    // already counts as modal; ContinueModal is then asked before the dialog is shown.
    PrepareModalLoop();
    m_modal = true;
    if (!createDialog()) {
        m_modal = false;
        return -1;
    }
    CWnd *owner = GetParent();
    const bool ownerWasEnabled = owner && owner->IsWindowEnabled();
    const HWND ownerHandle = owner ? owner->GetSafeHwnd() : nullptr;
    if (ContinueModal()) {
        if (ownerWasEnabled)
            owner->EnableWindow(false);
        ShowWindow(SW_SHOW);
        RunModalLoop();
    }
    if (ownerWasEnabled) {
        // The owner may have been destroyed during the loop, so it is looked up again by handle.
        // One that was disabled beforehand stays disabled.
        if (CWnd *stillThere = CWnd::FromHandle(ownerHandle))
            stillThere->EnableWindow(true);
    }
    m_modal = false;
    const int result = m_modalResult;
    if (GetSafeHwnd()) {
        SetWindowPos(nullptr, 0, 0, 0, 0,
            SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        DestroyWindow();
    }
    return result;
}

bool CDialog::Create(UINT templateId, CWnd *parent)
{
    m_templateId = templateId;
    m_parentWnd = parent;
    m_modal = false;
    return createDialog();
}

bool CDialog::createDialog()
{
    if (!CreateEx(m_dialogExStyle, QString(), m_dialogStyle & ~DWORD(WS_VISIBLE), m_dialogRect,
            m_parentWnd, m_templateId))
        return false;
    SendMessage(WM_INITDIALOG);
    // The WM_INITDIALOG handler may have destroyed the window.
    if (!GetSafeHwnd())
        return false;
    if (!m_modal && (m_dialogStyle & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    return true;
}

void CDialog::EndDialog(int result)
{
    if (m_modal) {
        EndModalLoop(result);
        return;
    }
    m_modalResult = result;
    ShowWindow(SW_HIDE);
}

bool CDialog::OnInitDialog()
{
    return true;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog() ? 1 : 0;
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
            return 0;
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return 0;
        }
        return DefWindowProc(message, wParam, lParam);
    case WM_CLOSE:
        OnCancel();
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

bool CDialog::PreTranslateMessage(MSG *msg)
{
    // The dialog's own keys: Enter is OK and Escape Cancel unless the window wants every key.
    if (!msg || msg->hwnd != GetSafeHwnd() || msg->message != WM_KEYDOWN)
        return CWnd::PreTranslateMessage(msg);
    if (msg->wParam != VK_RETURN && msg->wParam != VK_ESCAPE)
        return false;
    if (SendMessage(WM_GETDLGCODE, msg->wParam, LPARAM(msg)) & DLGC_WANTALLKEYS)
        return false;
    PostMessage(WM_COMMAND, msg->wParam == VK_RETURN ? IDOK : IDCANCEL, 0);
    return true;
}
