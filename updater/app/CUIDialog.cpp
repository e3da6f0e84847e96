/*
 * Common behaviour of the updater's dialogs from creation to destruction. OnInitDialog enters the
 * dialog in the main dialog's child list, loads its markup and then places the window; WindowProc
 * takes it off the list at WM_DESTROY. Messages that handleShared does not take go on to
 * CxSkinDialog.
 */
#include "updater/app/CUIDialog.h"

#include "updater/app/CBaseHandler.h"
#include "updater/app/CMainApp.h"
#include "updater/app/CMainDlg.h"
#include "updater/app/UpdaterMessageRelay.h"
#include "updater/app/UpdaterMessages.h"
#include "updater/skin/ICmlController.h"

CUIDialog::CUIDialog(UINT templateId, CWnd *parent)
    : CxSkinDialog(templateId, parent)
{
}

CMainDlg *CUIDialog::MainDialog()
{
    CMainApp *app = CMainApp::GetApp();
    return app ? app->MainDialog() : nullptr;
}

bool CUIDialog::OnInitDialog()
{
    CxSkinDialog::OnInitDialog();
    UpdaterMessageRelay::Install(this);
    CMainDlg *main = MainDialog();
    // The main dialog is not entered in its own list; WM_DESTROY makes the same test, so adding
    // and removing stay paired.
    if (main && main != this)
        main->AddChildDialog(this);
    // m_markupFile has to be set before the dialog initialises; while it is empty, nothing is
    // loaded and the dialog stays open.
    if (!m_markupFile.isEmpty()) {
        CMainApp *app = CMainApp::GetApp();
        ICmlController *controller = app ? app->Controller() : nullptr;
        const bool loaded = controller && controller->LoadWindow(m_markupFile, this, nullptr) == 1;
        // The cancel is posted, not sent, so the dialog closes from the message loop once this
        // initialisation has returned.
        if (loaded && GetHandler())
            GetHandler()->OnInit();
        else
            PostMessage(WM_COMMAND, IDCANCEL, 0);
    }
    // Both coordinates must be above 0 to be used: the default -1 centres the dialog, and so does
    // a position of 0 and 50.
    if (m_posX <= 0 || m_posY <= 0)
        CenterWindow();
    else
        SetWindowPos(nullptr, m_posX, m_posY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CLayerWnd::Invalidate(true);
    return true;
}

bool CUIDialog::handleShared(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    switch (message) {
    case WM_REDRAW_CONTROL:
        // The control may be gone by the time the message arrives.
        if (wParam && ContainsLayer(reinterpret_cast<CLayerWnd *>(wParam)))
            reinterpret_cast<CLayerWnd *>(wParam)->Invalidate(false);
        *result = 0;
        return true;
    case WM_SHOW_ERROR: {
        // A non-zero wParam is the handler that shows the error itself, so it must still exist
        // when the message arrives; with 0 the texts come from ErrorKeys.
        if (wParam) {
            reinterpret_cast<IHandler *>(wParam)->ShowError(int(lParam));
        } else if (CMainApp *app = CMainApp::GetApp()) {
            QString titleKey;
            QString textKey;
            CBaseHandler::ErrorKeys(int(lParam), &titleKey, &textKey);
            const QString title = app->GetLanguageString(titleKey);
            const QString text = textKey.isEmpty() ? QString() : app->GetLanguageString(textKey);
            // Without a title text no box appears; without a body text the box shows the title
            // alone.
            if (!title.isEmpty())
                app->ShowMessageBox(-1, title, MainDialog(), text.isEmpty() ? 3 : 1,
                    text.isEmpty() ? nullptr : &text, -1);
        }
        *result = 0;
        return true;
    }
    default:
        return false;
    }
}

LRESULT CUIDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The system uses the low four bits of wParam itself, so they are masked off: 0xF063 still
    // counts as SC_CLOSE, 0xF060.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)
        return 0;
    if (message == WM_DESTROY) {
        CMainDlg *main = MainDialog();
        if (main && main != this)
            main->RemoveChildDialog(this);
    }
    LRESULT result = 0;
    if (handleShared(message, wParam, lParam, &result))
        return result;
    if (message == WM_SHOWWINDOW && wParam) {
        // Drawn while it was hidden, its picture was never shown: it is pushed now.
        result = CxSkinDialog::WindowProc(message, wParam, lParam);
        CLayerWnd::Invalidate(true);
        return result;
    }
    return CxSkinDialog::WindowProc(message, wParam, lParam);
}

void CUIDialog::Refresh()
{
    RefreshInPlace(this);
}

void CUIDialog::RefreshInPlace(CxSkinDialog *dialog)
{
    // A hidden dialog has to return here, or the second SetWindowPos below would make it visible.
    if (!dialog || !dialog->IsWindowVisible())
        return;
    const UINT flags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    dialog->SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_HIDEWINDOW);
    dialog->SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_SHOWWINDOW);
    dialog->CLayerWnd::Invalidate(true);
}
