/*
 * Lays out a skinned window around one background job and runs that job on its own thread.
 * OnInitDialog builds the controls, hands the window to the job and starts the worker, whose
 * result comes back as a posted WM_COMMAND carrying IDOK or IDCANCEL. WindowProc turns progress
 * messages into bar and percentage updates and sends WM_DESTROY through onDestroy, which cancels
 * the job and joins the thread. The caller fills m_text and the job's Routine and ShowProgress
 * before the window is created, because they are read during the start.
 */
#include "updater/app/CWaitingDialog.h"

#include "platform/draw/CDrawImage.h"
#include "updater/app/CMainApp.h"
#include "updater/app/CMainDlg.h"
#include "updater/app/CUIDialog.h"
#include "updater/app/UpdaterMessageRelay.h"
#include "updater/app/UpdaterMessages.h"
#include "updater/skin/CxSkinSlider.h"
#include "updater/skin/CxSkinStatic2.h"
#include "updater/skin/SkinImageCache.h"

#include <QWidget>

#include <chrono>

namespace {

// All properties are set before CreateObject. The caller keeps the pointer, and this class never
// deletes it.
CxSkinStatic2 *label(CxSkinDialog *dialog, const SkinRect &box, Draw::Argb colour, double size,
    int hAlign, const QString &text)
{
    auto *made = new CxSkinStatic2();
    made->SetLeft(box.left);
    made->SetTop(box.top);
    made->SetWidth(box.Width());
    made->SetHeight(box.Height());
    made->SetForeground(colour);
    made->SetFontSize(size);
    made->SetFontStyle(1);
    made->SetTextHAlign(hAlign);
    made->SetTextVAlign(1);
    made->SetText(text);
    made->SetParentObject(dialog);
    made->CreateObject();
    return made;
}

} // namespace

CWaitingDialog::CWaitingDialog(CWnd *parent)
    : CxSkinDialog(200, parent)
{
}

CWaitingDialog::~CWaitingDialog()
{
    // A dialog that never ran its window still owns a worker to join.
    m_job.RequestCancel();
    // After onDestroy the thread is already joined and this is skipped; destroying a std::thread
    // that is still joinable would end the program.
    if (m_worker.joinable())
        m_worker.join();
}

// Atomic, as the worker may ask at any moment; null before OnInitDialog has set it and again once
// onDestroy has begun, so callers must expect null.
QObject *CWaitingDialog::ProgressWindow() const
{
    return m_progressWindow.load();
}

bool CWaitingDialog::OnInitDialog()
{
    CxSkinDialog::OnInitDialog();
    UpdaterMessageRelay::Install(this);
    CMainApp *app = CMainApp::GetApp();
    CMainDlg *main = app ? app->MainDialog() : nullptr;
    if (main && main != static_cast<CWnd *>(this))
        main->AddChildDialog(this);
    const QString skin = app ? app->SkinDir() : QString();

    SetBackgroundImage(skin + QStringLiteral("DialogWaiting/bg.png"));
    SetTransparency(30, false);
    if (CDrawImage *background = GetBackgroundImage()) {
        m_width = background->GetWidth();
        m_height = background->GetHeight();
        BuildBackground(m_width, m_height, nullptr, 2, 0);
    }
    const bool progress = m_job.ShowProgress;
    CDrawImage *gif = nullptr;
    if (!progress)
        gif = LoadSkinImageFile(skin + QStringLiteral("Main/Waiting.gif"), true);
    // The picture stands at 100, so the text starts 5 beyond its right edge: a picture 48 wide
    // gives 153.
    int x = 100;
    if (!progress)
        x = gif ? gif->GetWidth() + 105 : 140;
    // With a bar the text keeps the upper two thirds: a height of 150 leaves it 100, and the bar
    // starts at 94.
    m_textLabel = label(this, SkinRect { x, 0, m_width, progress ? m_height * 2 / 3 : m_height },
        0xFFFFFFFF, 16.0, 0, m_text);
    if (progress) {
        // Loaded here only for its size. Without it there is neither bar nor percentage, and
        // WM_DOWNLOAD_PROGRESS then changes nothing.
        CDrawImage *bar = LoadSkinImage(skin + QStringLiteral("DialogWaiting/pb_no.png"), true);
        if (bar) {
            const int pw = bar->GetWidth();
            const int ph = bar->GetHeight();
            const SkinRect box { (m_width - pw) / 2, m_height * 2 / 3 - 6, (m_width - pw) / 2 + pw,
                m_height * 2 / 3 - 6 + ph };
            m_progressBar = new CxSkinSlider();
            m_progressBar->SetLeft(box.left);
            m_progressBar->SetTop(box.top);
            m_progressBar->SetWidth(pw);
            m_progressBar->SetHeight(ph);
            m_progressBar->SetOrientation(1);
            m_progressBar->SetType(1);
            m_progressBar->SetBarImage(skin + QStringLiteral("DialogWaiting/pb_no.png"));
            m_progressBar->SetBarColorImage(skin + QStringLiteral("DialogWaiting/pb_color_no.png"));
            m_progressBar->SetRange(0, 100);
            m_progressBar->SetParentObject(this);
            m_progressBar->CreateObject();
            m_progressBar->SetPos(0, false);
            m_percentLabel = label(this, box, 0xFFFFFF00, 14.0, 1, QStringLiteral("0%"));
        }
    } else if (gif) {
        m_animation = new CxSkinStatic2();
        m_animation->SetImage(skin + QStringLiteral("Main/Waiting.gif"), false);
        m_animation->SetLeft(100);
        m_animation->SetTop((m_height - gif->GetHeight()) / 2);
        m_animation->SetParentObject(this);
        m_animation->CreateObject();
        PostMessage(WM_START_ANIMATION, 0, 0);
    }
    // Both windows are set before the thread starts, since the worker reads NotifyWindow without
    // taking the lock.
    m_job.NotifyWindow = GetSafeHwnd();
    m_progressWindow = GetHostWidget();
    // The worker holds a plain pointer into this dialog, which is why both onDestroy and the
    // destructor join it.
    m_worker = std::thread([job = &m_job]() {
        job->Running = true;
        int result = IDCANCEL;
        if (!job->Cancel && job->Routine)
            result = job->Routine(*job) ? IDOK : IDCANCEL;
        {
            // Cleared under the lock, so that a waiter cannot test Running, miss the notification
            // and then sleep.
            std::lock_guard<std::mutex> hold(job->Lock);
            job->Running = false;
        }
        job->Changed.notify_all();
        // The dialog hears the end only while it waits for it; a closing dialog joins instead.
        if (!job->Cancel)
            CWnd::PostMessageTo(job->NotifyWindow, WM_COMMAND, WPARAM(result), 0);
    });
    CenterWindow();
    CLayerWnd::Invalidate(true);
    return true;
}

void CWaitingDialog::onDestroy()
{
    CMainApp *app = CMainApp::GetApp();
    if (CMainDlg *main = app ? app->MainDialog() : nullptr)
        main->RemoveChildDialog(this);
    if (m_animation)
        m_animation->StopAnimation();
    // Cleared before the wait, so a routine still running no longer finds a window to report to.
    m_progressWindow = nullptr;
    // Takes Lock itself, so it has to come before this function locks the same non-recursive
    // mutex.
    m_job.RequestCancel();
    if (m_worker.joinable()) {
        std::unique_lock<std::mutex> hold(m_job.Lock);
        // The time limit decides only whether the warning is logged; the join below waits without
        // one.
        const bool ended = m_job.Changed.wait_for(
            hold, std::chrono::milliseconds(m_terminateWait), [this] { return !m_job.Running; });
        // The worker needs this lock to clear Running; joining while holding it would deadlock.
        hold.unlock();
        if (!ended)
            qWarning("the waiting dialog's routine still runs; waiting until it has ended");
        // The routine works on the engine: it must have ended before anything else may.
        m_worker.join();
    }
    m_job.Running = false;
    m_job.NotifyWindow = nullptr;
}

LRESULT CWaitingDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_START_ANIMATION:
        if (m_animation)
            m_animation->StartAnimation();
        return 0;
    case WM_DOWNLOAD_PROGRESS:
        // A repeated percentage is dropped, which spares a redraw for each block of a large
        // download.
        if (m_progressBar && int(wParam) != int(m_progressBar->GetPos())) {
            if (m_percentLabel) {
                m_percentLabel->SetText(QStringLiteral("%1%").arg(int(wParam)));
                m_percentLabel->Redraw(true);
            }
            m_progressBar->SetPos(float(wParam), true);
        }
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command itself, so they are masked off: 0xF063
        // still counts as SC_CLOSE, 0xF060. Swallowing it keeps the dialog open while the routine
        // runs.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            return 0;
        break;
    case WM_DESTROY:
        // Runs before the base class handles the message, so the worker has ended before the
        // window is taken down.
        onDestroy();
        break;
    case WM_SHOWWINDOW:
        if (wParam) {
            // Drawn while it was hidden, its picture was never shown: it is pushed now.
            const LRESULT result = CxSkinDialog::WindowProc(message, wParam, lParam);
            CLayerWnd::Invalidate(true);
            return result;
        }
        break;
    default:
        break;
    }
    return CxSkinDialog::WindowProc(message, wParam, lParam);
}

void CWaitingDialog::Refresh()
{
    CUIDialog::RefreshInPlace(this);
}
