// The engine's download of the installer, its signature check and its start.
#include "updater/app/CAppVersion.h"

#include "updater/app/CInstallerSignature.h"
#include "updater/app/CMainApp.h"
#include "updater/app/CUpdateSettings.h"
#include "updater/app/HttpTransfer.h"
#include "updater/app/IProgressDialog.h"
#include "updater/app/UpdaterLog.h"
#include "updater/app/UpdaterMessages.h"

#include "platform/CSavedFile.h"
#include "platform/KxPlatform.h"

#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

// Both transfers of DownloadInstaller start from these values. Without settings the certificates
// keep the default of TransferOptions.
void CAppVersion::fillDownloadOptions(TransferOptions &options) const
{
    if (const CUpdateSettings *settings = m_app.Settings())
        options.CaCertificates = settings->CaCertificates();
    options.ConnectTimeoutMs = m_downloadConnectMs;
    options.TotalTimeoutMs = m_downloadTotalMs;
}

// Empty when there are no settings or they name no key. Both callers take an empty key as a
// refusal: DownloadInstaller then fetches nothing, and VerifyInstaller rejects the file. The
// warning is logged on each such call.
QString CAppVersion::publisherKey() const
{
    const CUpdateSettings *settings = m_app.Settings();
    const QString key = settings ? settings->PublisherKey() : QString();
    if (key.isEmpty())
        qCWarning(lcLiftgate,
            "the installation names no publisher key (PublisherKey in %s), "
            "so no installer is accepted",
            CUpdateSettings::kFileName);
    return key;
}

// Without a main window the message is dropped silently, so nothing may depend on its arrival.
void CAppVersion::postToMainWindow(unsigned int message, quint64 wParam, qint64 lParam) const
{
    if (m_app.m_pMainWnd)
        CUpdaterMessageEvent::Post(m_app.m_pMainWnd, message, wParam, lParam);
}

// Gates every use of the installer: after the download, before the client is asked to quit and
// right before the start. A missing file returns false and deletes nothing. A refused one is
// deleted along with its signature, so a later call finds no file to reconsider.
bool CAppVersion::VerifyInstaller()
{
    const QString path = InstallerPath();
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    const QString key = publisherKey();
    QString reason;
    // An empty key ends the test before Verify runs and leaves the reason empty, which is why the
    // warning below has its own text for that case.
    if (!key.isEmpty() && CInstallerSignature::Verify(path, SignaturePath(), key, &reason)) {
        qCInfo(lcLiftgate, "the installer %s is signed by the publisher", qPrintable(path));
        return true;
    }
    qCWarning(lcLiftgate, "the installer %s is refused (%s); it is deleted", qPrintable(path),
        qPrintable(key.isEmpty() ? QStringLiteral("no publisher key") : reason));
    if (!QFile::remove(path))
        qCWarning(lcLiftgate, "cannot delete the refused installer %s", qPrintable(path));
    // The signature goes even when the installer could not be deleted, and the result stays false
    // either way.
    QFile::remove(SignaturePath());
    return false;
}

// The result is 1 only when the signature was stored, the transfer completed and the file passed
// VerifyInstaller. Each failure on the way leaves it at 0 and still reaches the common end, which
// decides between telling an error and staying silent after a cancellation.
int CAppVersion::DownloadInstaller()
{
    m_downloadDoneEvent.Reset();
    m_downloadResult = 0;
    const QString path = InstallerPath();
    if (path.isEmpty() || m_bundleUrl.isEmpty()) {
        qCWarning(lcLiftgate, "there is no installer to download (no version, address or folder)");
    } else if (!publisherKey().isEmpty()) {
        // The signature first: a complete installer is never lost because its signature could
        // not be fetched after it.
        TransferOptions signatureOptions;
        fillDownloadOptions(signatureOptions);
        signatureOptions.MaxBodyBytes = CInstallerSignature::kMaxSignatureBytes;
        signatureOptions.FollowRedirects = true;
        // Only the signature's transfer replaces a timeout of zero or less with a default. The
        // installer's own transfer takes the configured values as they are.
        if (signatureOptions.ConnectTimeoutMs <= 0)
            signatureOptions.ConnectTimeoutMs = kSignatureConnectMs;
        if (signatureOptions.TotalTimeoutMs <= 0)
            signatureOptions.TotalTimeoutMs = kSignatureTotalMs;
        std::string signature;
        const QString signatureUrl = m_bundleUrl + QLatin1String(kSignatureSuffix);
        // Zero counts as success here. Any other result, like an empty body, leaves the signature
        // unkept, and the installer is not requested.
        const int fetched = HttpGet(signature, signatureOptions, WideToUtf8(signatureUrl));
        if (fetched == 0 && signature.empty())
            qCWarning(lcLiftgate, "the installer's signature is empty; nothing is downloaded");
        // Beside the installer before it comes: a signature that cannot be kept costs no
        // download.
        const bool kept = fetched == 0 && !signature.empty()
            && CSavedFile::write(
                SignaturePath(), QByteArray(signature.data(), int(signature.size())));
        if (kept) {
            QFile::setPermissions(SignaturePath(), QFile::ReadOwner | QFile::WriteOwner);
            TransferOptions options;
            fillDownloadOptions(options);
            options.PauseMs = m_downloadPauseMs;
            // This runs for the installer only; the signature's transfer reports no progress.
            options.Progress = [this](qint64 position, qint64 total) {
                PostProgress(position, total);
                // A waiting dialog that closes ends its download with it.
                IProgressDialog *dialog = m_progressDialog;
                return !(dialog && dialog->IsCancelling());
            };
            qCInfo(lcLiftgate, "downloading %s into %s",
                qPrintable(UpdaterLog::masked(m_bundleUrl)), qPrintable(path));
            // Only a result of 1 leads to the check. VerifyInstaller reads the signature stored
            // above, so that file must be in place before this line.
            if (DownloadToFile(m_bundleUrl, InstallerFileName(), m_downloadDir, options) == 1)
                m_downloadResult = VerifyInstaller() ? 1 : 0;
        }
    }
    // Read after the transfer, because the user may have cancelled during it. An accepted
    // installer still counts when the dialog is closing: the result is tested first, the
    // cancellation second.
    IProgressDialog *dialog = m_progressDialog;
    const bool cancelled = dialog && dialog->IsCancelling();
    if (m_downloadResult) {
        // Stored only for an accepted installer. Install later reads it through ForceUpdate() to
        // decide whether the client must quit.
        if (CUpdateSettings *settings = m_app.Settings())
            settings->SetForceUpdate(m_forceUpdate);
    } else if (cancelled) {
        // The user closed the waiting dialog: nothing failed that needs telling.
        qCInfo(lcLiftgate, "the download was cancelled");
    } else {
        postToMainWindow(WM_SHOW_ERROR, 0, m_errorCode);
    }
    m_downloading = 0;
    return m_downloadResult;
}

// Drops a report that has no visible dialog to go to, or that comes at the end of the transfer.
// Totals below 1000 are dropped too, as total / 1000 would be a division by zero.
void CAppVersion::PostProgress(qint64 position, qint64 total)
{
    IProgressDialog *dialog = m_progressDialog;
    if (!dialog || position >= total || total < 1000)
        return;
    QObject *window = dialog->ProgressWindow();
    if (!window || !dialog->ShowsProgress() || dialog->IsCancelling())
        return;
    // Both sides are cut to whole thousands first. 2,500,000 of 10,000,000 gives 2500 * 100 /
    // 10000 = 25. The rounding can reach 100 early: 50,400 of 50,500 gives 50 * 100 / 50.
    const qint64 percent = (position / 1000) * 100 / (total / 1000);
    CUpdaterMessageEvent::Post(window, WM_DOWNLOAD_PROGRESS, quint64(percent), 0);
}

// Checks the installer, asks the client to quit if the update is forced, starts the installer and
// then closes the updater. If a step before the start refuses, the updater's window stays open.
void CAppVersion::Install()
{
    if (m_installerStarted) {
        qCInfo(lcLiftgate, "the installer was started already");
        return;
    }
    // The client is asked to quit only for an installer that will start.
    if (!VerifyInstaller()) {
        qCWarning(lcLiftgate, "there is no accepted installer; the client keeps running");
        return;
    }
    const CUpdateSettings *settings = m_app.Settings();
    // A client that does not take the message is only logged; the installer is started all the
    // same.
    if (settings && settings->ForceUpdate() && m_app.ClientWindow() != 0) {
        qCInfo(lcLiftgate, "asking the client to quit for the forced update");
        if (!KxPlatform::windowMessages()->sendMessage(
                m_app.ClientWindow(), m_app.AppQuitMessage(), 0, 0))
            qCWarning(lcLiftgate, "the client window %u did not take %s", m_app.ClientWindow(),
                CMainApp::kAppQuit);
    }
    if (RunInstaller())
        postToMainWindow(WM_COMMAND, ID_CLOSE_UPDATER, 0);
}

// True only when this very call started the installer. A repeated call returns false, so Install
// does not post the close command a second time.
bool CAppVersion::RunInstaller()
{
    if (m_installerStarted) {
        qCInfo(lcLiftgate, "the installer was started already");
        return false;
    }
    // Held in a local so that the wait cursor is set and restored as a pair, whatever happens to
    // the main window's pointer in between.
    QWidget *window = m_app.m_pMainWnd;
    if (window)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool started = false;
    // Checked right before it starts, so what starts is what was checked.
    if (VerifyInstaller()) {
        const QString path = InstallerPath();
        // Runnable by its owner only, and only now that it is accepted.
        if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qCWarning(lcLiftgate, "cannot make %s runnable", qPrintable(path));
        // Every system version starts it the same way: the path and one argument, no shell.
        started = m_starter(path, QStringList { QLatin1String(kSilentSwitch) });
        // The flag is set only after a successful start, so a failed one can be tried again. The
        // pause blocks the calling thread, with the wait cursor still showing.
        if (started) {
            m_installerStarted = true;
            qCInfo(lcLiftgate, "the installer %s was started", qPrintable(path));
            if (m_startPauseMs > 0)
                QThread::msleep(ulong(m_startPauseMs));
        } else {
            qCWarning(lcLiftgate, "the installer %s could not be started", qPrintable(path));
        }
    }
    if (window)
        QGuiApplication::restoreOverrideCursor();
    return started;
}
