// The engine's visible part: the check and the download in the waiting dialog.
#include "updater/app/CAppVersion.h"

#include "updater/app/CMainApp.h"
#include "updater/app/CMainDlg.h"
#include "updater/app/CWaitingDialog.h"
#include "updater/app/UpdaterLog.h"
#include "updater/app/UpdaterMessages.h"

// The main dialog hears of the check before the waiting dialog opens. The result of the check is
// not passed on from here.
void CAppVersion::checkInWaitingDialog()
{
    CMainDlg *main = m_app.MainDialog();
    if (!main)
        return;
    main->SendMessage(WM_CHECK_STARTED, 0, 0);
    RunWithWaitingDialog(
        m_app.GetLanguageString(QStringLiteral("ml_About_GetWebVersion")),
        [this]() { return CheckVersion() == 1; }, false);
}

// Blocks until the dialog ends. The dialog lives on this stack frame, so the progress pointer must
// be cleared before the return or PostProgress would use a dead object.
int CAppVersion::RunWithWaitingDialog(
    const QString &text, std::function<bool()> routine, bool showProgress)
{
    CWaitingDialog dialog(m_app.MainDialog());
    dialog.m_text = text;
    dialog.m_job.Context = this;
    dialog.m_job.ShowProgress = showProgress;
    dialog.m_job.Routine = [routine = std::move(routine)](
                               CWaitingDialog::Job &) { return routine ? routine() : false; };
    if (showProgress)
        SetProgressDialog(&dialog);
    const int result = dialog.DoModal();
    SetProgressDialog(nullptr);
    return result;
}

// Returns 1 at once, without WM_DOWNLOAD_DONE, when the installer is already there, and 0 while a
// download runs. Otherwise the outcome is read from m_downloadResult, not from the dialog's own
// result.
int CAppVersion::StartDownload()
{
    if (InstallerExists())
        return 1;
    if (m_downloading)
        return 0;
    m_downloading = 1;
    RunWithWaitingDialog(
        m_app.GetLanguageString(QStringLiteral("ml_About_DownloadVersion")),
        [this]() { return DownloadInstaller() == 1; }, true);
    // A dialog closed early has joined its worker, which may not have reset this.
    m_downloading = 0;
    postToMainWindow(WM_DOWNLOAD_DONE, quint64(m_downloadResult), 0);
    return m_downloadResult;
}
