#pragma once

#include "updater/app/CAutoResetEvent.h"
#include "updater/app/IDownloadManager.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <string>

class CMainApp;
class IProgressDialog;
struct TransferOptions;

// The update engine: asks the update service for the newest client version, compares it with
// the client's, downloads the installer of a newer one into the per-user "Version" folder
// (resuming a partial file), accepts it only with the publisher's signature, and starts it
// silently. Only one thread works with it at a time (the main thread, or the waiting dialog's
// worker while the main thread waits for it), so it holds no lock.
class CAppVersion : public IDownloadManagerListener
{
public:
    // Starts a program with an argument vector, detached; false when it could not start.
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;

    static constexpr const char *kInstallerPrefix = "VelkaConnect_install_";
    static constexpr const char *kInstallerSuffix = ".exe";
    static constexpr const char *kSignatureSuffix = ".sig";
    static constexpr const char *kSilentSwitch = "/silent-update";
    static constexpr int kStartPauseMs = 50;
    // The signature's fetch: as long to connect as the download, a minute in all.
    static constexpr int kSignatureConnectMs = 10000;
    static constexpr int kSignatureTotalMs = 60000;

    // Makes the download folder, takes the client's version and registers with the download
    // manager. The application outlives the engine.
    explicit CAppVersion(CMainApp &app);
    ~CAppVersion() override;
    CAppVersion(const CAppVersion &) = delete;
    CAppVersion &operator=(const CAppVersion &) = delete;

    // One blocking check; Checked() afterwards.
    int CheckVersion();
    // Reads the service's JSON reply (UpdateReply); false (nothing changed) when it is not
    // JSON, a member has another type than the reply's, or the version is not a version.
    bool ParseReply(const std::string &text);
    // The check on this thread; the newest version it found. showUi: the visible part of the
    // check belongs to the main window, which this program does not open yet; the direct check
    // runs either way.
    QString Check(bool showUi);
    // Makes sure the installer is there, downloading it in the waiting dialog with a progress
    // bar (then WM_DOWNLOAD_DONE to the main window); 1 when it is there afterwards.
    int StartDownload();
    // Runs the routine on the waiting dialog's worker while the dialog shows the text over the
    // main window; the dialog's result (IDOK when the routine succeeded).
    int RunWithWaitingDialog(const QString &text, std::function<bool()> routine, bool showProgress);
    bool HasNewVersion(bool useLastResult, bool showUi);
    bool InstallerExists() const;

    // A dotted version as a base-100 number of at least four places (1.0.2 -> 1000200), in 64
    // bits; beyond them it stays at the largest number.
    static qint64 VersionToNumber(const QString &version);
    // One to six dot-separated runs of one to five digits.
    static bool IsVersionText(const QString &text);

    // "VelkaConnect_install_<version>.exe" and where it and its signature lie; empty without a
    // version.
    QString InstallerFileName() const;
    QString InstallerPath() const;
    QString SignaturePath() const;

    // Downloads the installer of ServerVersion and its signature and keeps both when the
    // signature is the publisher's; DownloadResult().
    int DownloadInstaller();
    // Checks the installer, tells a forced update's client to quit, starts the installer and
    // closes the updater; a refused installer leaves the client running. At most one start per
    // run.
    void Install();
    // Starts the installer when it is there and signed; false otherwise (a refused file is
    // deleted).
    bool RunInstaller();
    // Checks the installer as it lies now; a refused one is deleted with its signature.
    bool VerifyInstaller();
    // The download's progress for the waiting dialog.
    void PostProgress(qint64 position, qint64 total);

    void OnTaskFinished(int result, const QString &taskName) override;
    void OnProgress(qint64 position, qint64 total) override;
    void OnError(
        int result, const QString &url, const QString &folder, const QString &fileName) override;

    QString DownloadDir() const { return m_downloadDir; }
    QString ServerVersion() const { return m_serverVersion; }
    QString ReleaseNote() const { return m_releaseNote; }
    QString BundleUrl() const { return m_bundleUrl; }
    bool ForceUpdate() const { return m_forceUpdate; }
    qint64 ClientVersionNumber() const { return m_clientVersionNumber; }
    QString TaskName() const { return m_taskName; }
    CAutoResetEvent &CheckDoneEvent() { return m_checkDoneEvent; }
    CAutoResetEvent &DownloadDoneEvent() { return m_downloadDoneEvent; }
    int Checked() const { return m_checked; }
    int DownloadResult() const { return m_downloadResult; }
    IProgressDialog *ProgressDialog() const { return m_progressDialog; }
    // Set and cleared on the main thread around the waiting dialog's modal loop.
    void SetProgressDialog(IProgressDialog *dialog) { m_progressDialog = dialog; }
    int Downloading() const { return m_downloading; }
    void SetDownloading(int downloading) { m_downloading = downloading; }
    int ErrorCode() const { return m_errorCode; }
    bool InstallerStarted() const { return m_installerStarted; }

    // Time-outs of the check and of the downloads (0: the transfers' own) and the pauses after
    // a download (-1: the transfer's own) and after the installer's start.
    void SetCheckTimeouts(int connectMs, int totalMs);
    void SetDownloadTimeouts(int connectMs, int totalMs);
    void SetPauses(int afterDownloadMs, int afterStartMs);
    // How the installer is started (QProcess::startDetached by default).
    void SetStarter(Starter starter) { m_starter = std::move(starter); }

private:
    // The visible part of a check: the main window shows the first result, then the check runs
    // again in the waiting dialog.
    void checkInWaitingDialog();
    void fillCheckOptions(TransferOptions &options) const;
    void fillDownloadOptions(TransferOptions &options) const;
    // The publisher key of the installation; empty (with a warning) when none is named.
    QString publisherKey() const;
    void postToMainWindow(unsigned int message, quint64 wParam, qint64 lParam) const;

    CMainApp &m_app;
    QString m_downloadDir;
    QString m_serverVersion;
    QString m_releaseNote;
    QString m_bundleUrl;
    bool m_forceUpdate = true;
    qint64 m_clientVersionNumber = 0;
    QString m_taskName;
    CAutoResetEvent m_checkDoneEvent;
    CAutoResetEvent m_downloadDoneEvent;
    int m_checked = 0;
    int m_downloadResult = 0;
    std::atomic<IProgressDialog *> m_progressDialog { nullptr };
    int m_downloading = 0;
    int m_errorCode = 0;

    bool m_installerStarted = false;
    int m_checkConnectMs = 0;
    int m_checkTotalMs = 0;
    int m_downloadConnectMs = 0;
    int m_downloadTotalMs = 0;
    int m_downloadPauseMs = -1;
    int m_startPauseMs = kStartPauseMs;
    Starter m_starter;
};
