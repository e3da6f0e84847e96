/*
 * Runs the updater's main window from its opening to its single closing. OnInitDialog installs the
 * handler, loads the markup and opens an endpoint for other starts of the updater, then either
 * starts the check itself or leaves it to a timer. WindowProc passes timer and engine messages to
 * the handler and turns command ids into window actions. Closing goes through destroyOnce, guarded
 * by the application's closing flag.
 */
#include "updater/app/CMainDlg.h"

#include "platform/KxPlatform.h"
#include "platform/window/CDialog.h"
#include "updater/app/CDownloaderManager.h"
#include "updater/app/CMainApp.h"
#include "updater/app/CMainHandler.h"
#include "updater/app/CUpdateSettings.h"
#include "updater/app/UpdaterLog.h"
#include "updater/app/UpdaterMessages.h"
#include "updater/skin/CDynamicClass.h"
#include "updater/skin/ICmlController.h"

#include <QEvent>
#include <QWidget>

namespace {

// Says once when the main window's widget is first painted (what a start is timed to).
class FirstPaintMarker : public QObject
{
public:
    // The widget is the parent, so Qt deletes the filter together with it.
    explicit FirstPaintMarker(QObject *widget)
        : QObject(widget)
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Later paints pass unlogged, and the base class's answer lets the event go on to the
        // widget.
        if (event->type() == QEvent::Paint && !m_told) {
            m_told = true;
            qCInfo(lcLiftgate, "the main window is painted");
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_told = false;
};

} // namespace

CMainDlg::CMainDlg()
    : CUIDialog(102, nullptr)
{
}

CMainDlg::~CMainDlg() = default;

CMainHandler *CMainDlg::Handler() const
{
    // Null before a handler is set, and also when the dialog's handler is of another type; callers
    // must test it.
    return dynamic_cast<CMainHandler *>(GetHandler());
}

void CMainDlg::AddChildDialog(CxSkinDialog *dialog)
{
    if (dialog && dialog != this)
        m_childDialogs.push_back(dialog);
}

void CMainDlg::RemoveChildDialog(CxSkinDialog *dialog)
{
    m_childDialogs.erase(
        std::remove(m_childDialogs.begin(), m_childDialogs.end(), dialog), m_childDialogs.end());
}

bool CMainDlg::OnInitDialog()
{
    // The base class runs first, since the steps below need the created window and its host
    // widget.
    CUIDialog::OnInitDialog();
    CMainApp *app = CMainApp::GetApp();
    // The engine's messages go to the window's widget, which exists from now on.
    if (app)
        app->SetMainDialog(this);
    if (QWidget *widget = GetHostWidget())
        widget->installEventFilter(new FirstPaintMarker(widget));
    ModifyStyle(0, WS_SYSMENU | WS_MINIMIZEBOX);
    const int transparency = app && app->Settings() ? app->Settings()->Transparency() : 0;
    SetTransparency(transparency, false);
    IHandler *handler = CreateHandler(QStringLiteral("MainWindow"));
    if (handler) {
        handler->SetRootCtrl(this);
        SetHandler(handler);
    }
    ICmlController *controller = app ? app->Controller() : nullptr;
    const QString file = (app ? app->SkinDir() : QString()) + QStringLiteral("MainWindow.cml");
    if (handler && controller && controller->LoadWindow(file, this, nullptr) == 1) {
        // Loading the markup can change the transparency, so the value from the settings is put
        // back when it differs.
        if (GetTransparency() != transparency)
            SetTransparency(transparency, false);
        // The markup's window name may have given the dialog a handler of its own.
        if (IHandler *loaded = GetHandler())
            loaded->OnInit();
        CLayerWnd::Invalidate(false);
    } else {
        qCWarning(lcLiftgate, "the main window's markup %s did not load; the updater ends",
            qPrintable(file));
        // Posted, not called, so the window is destroyed from a later message and not in the
        // middle of its own initialisation. The early return also leaves out the endpoint, the
        // timer and the check.
        PostMessage(WM_COMMAND, ID_DESTROY_WINDOW, 0);
        return true;
    }
    if (app) {
        // Another start of the updater asks this window to come forward (or to close).
        const HWND self = GetSafeHwnd();
        const UINT activated = app->SelfActivatedMessage();
        // The callback captures the window handle and the message number by value, not the dialog.
        // It only posts the message on, so the work happens in WindowProc and the other start gets
        // its 0 without waiting for it.
        m_endpoint = KxPlatform::windowMessages()->openEndpoint(
            app->UpdateName(), [self, activated](const WindowMessage &message) -> qint64 {
                if (message.message == activated) {
                    qCInfo(lcLiftgate, "another start asks the window to %s",
                        message.wParam & 8 ? "close" : "come forward");
                    CWnd::PostMessageTo(self, activated, WPARAM(message.wParam), 0);
                }
                return 0;
            });
    }
    // In the automatic modes the check ran before any window, so its result is used at once. In
    // mode 0 the check waits for the timer, which lets the window open first.
    if (app && app->Mode() != 0) {
        if (CMainHandler *main = Handler())
            main->StartCheck(true);
    } else {
        m_timerId = SetTimer(TIMER_START_CHECK, 300);
    }
    SetForegroundWindow();
    return true;
}

void CMainDlg::onSelfActivated(WPARAM wParam)
{
    // Bit 8 asks for closing, so a wParam of 8 or 9 closes the updater while 0 or 1 brings the
    // window forward.
    if (wParam & 8) {
        PostMessage(WM_COMMAND, ID_CLOSE_UPDATER, 0);
        return;
    }
    if (IHandler *handler = GetHandler())
        handler->OnInit();
    ShowWindow(SW_RESTORE);
    SetForegroundWindow();
}

void CMainDlg::destroyOnce()
{
    CMainApp *app = CMainApp::GetApp();
    if (app && app->Closing())
        return;
    // Set before Stop and DestroyWindow, so that a close request arriving during either one
    // returns at the test above.
    if (app)
        app->SetClosing(1);
    ++m_destroyCount;
    if (app)
        CDownloaderManager::GetInstance(app->DataDir(), 20, 3)->Stop();
    DestroyWindow();
}

void CMainDlg::CloseChildDialogs()
{
    // Works on a copy, because a dialog that closes may call RemoveChildDialog and so change the
    // list during the loop. Of dialogs opened as A, then B, B is closed first.
    const std::vector<CxSkinDialog *> open = m_childDialogs;
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        CxSkinDialog *dialog = *it;
        if (IHandler *handler = dialog->GetHandler())
            handler->OnUnload();
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
    m_childDialogs.clear();
}

void CMainDlg::Refresh()
{
    for (auto it = m_childDialogs.rbegin(); it != m_childDialogs.rend(); ++it) {
        if (auto *dialog = dynamic_cast<CUIDialog *>(*it))
            dialog->Refresh();
    }
    CUIDialog::Refresh();
}

void CMainDlg::OnOK()
{
    CDialog::OnOK();
}

void CMainDlg::OnCancel()
{
    destroyOnce();
}

LRESULT CMainDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CMainApp *app = CMainApp::GetApp();
    CMainHandler *handler = Handler();
    switch (message) {
    case WM_SYSCOMMAND:
        // The low four bits of an SC_ command are used by the system and must be masked off before
        // comparing. A system close reaches only the dialog opened last; the main window itself
        // stays, as WM_CLOSE is swallowed too.
        if ((wParam & 0xFFF0) == SC_CLOSE && !m_childDialogs.empty()) {
            CxSkinDialog *last = m_childDialogs.back();
            if (IHandler *child = last->GetHandler())
                child->OnUnload();
            last->SendMessage(WM_COMMAND, IDCANCEL, 0);
        }
        if ((wParam & 0xFFF0) == SC_CLOSE)
            return 0;
        return CxSkinDialog::WindowProc(message, wParam, lParam);
    case WM_CLOSE:
        return 0;
    case WM_TIMER:
        if (wParam == TIMER_START_CHECK) {
            // SetTimer repeats, so the timer is stopped before the check to make it run once.
            KillTimer(TIMER_START_CHECK);
            m_timerId = 0;
            if (handler)
                handler->StartCheck(false);
            return 0;
        }
        break;
    case WM_DOWNLOAD_DONE:
        if (handler)
            handler->OnDownloadDone(wParam != 0);
        return 0;
    case WM_CHECK_STARTED:
        if (handler)
            handler->OnCheckStarted();
        return 0;
    case WM_DESTROY:
        // The handler is unloaded while the window still exists, then the endpoint is dropped so
        // that no further start is relayed to a dying window. The base class still gets the
        // message.
        if (IHandler *own = GetHandler())
            own->OnUnload();
        m_endpoint.reset();
        break;
    case WM_ACTIVATE:
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_MINIMIZE_WINDOW:
            // With a dialog open over it the window is not minimised, yet the command counts as
            // handled.
            if (m_childDialogs.empty())
                ShowWindow(SW_MINIMIZE);
            return 0;
        case ID_RESTORE_WINDOW:
            if (IHandler *own = GetHandler())
                own->OnInit();
            ShowWindow(SW_RESTORE);
            return 0;
        case ID_CLOSE_UPDATER:
            // The child dialogs go first; the window follows through a posted command, after this
            // one has returned.
            CloseChildDialogs();
            PostMessage(WM_COMMAND, ID_DESTROY_WINDOW, 0);
            return 0;
        case ID_NO_OPERATION:
            return 0;
        case ID_DESTROY_WINDOW:
            destroyOnce();
            return 0;
        default:
            break;
        }
        break;
    default:
        // This number is known only at run time and cannot be a case label. It is 0 until it has
        // been set, and the test against 0 keeps WM_NULL from being taken for it.
        if (app && message == app->SelfActivatedMessage() && message != 0) {
            onSelfActivated(wParam);
            return 0;
        }
        break;
    }
    return CUIDialog::WindowProc(message, wParam, lParam);
}
