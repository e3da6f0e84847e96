/*
 * Decides what the main window shows and does during an update. StartCheck compares versions and
 * begins the download, the engine's messages come back through OnCheckStarted and OnDownloadDone,
 * and OnClick turns buttons into an install or a close. The engine, settings and texts are fetched
 * from the application object on each call, and most paths do nothing without them. Window actions
 * are posted to the host window as commands, which CMainDlg carries out.
 */
#include "updater/app/CMainHandler.h"

#include "platform/KxPlatform.h"
#include "updater/app/CAppVersion.h"
#include "updater/app/CMainApp.h"
#include "updater/app/CUpdateSettings.h"
#include "updater/app/UpdaterLog.h"
#include "updater/app/UpdaterMessages.h"
#include "updater/skin/CxSkinButton2.h"
#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/CxSkinDialog.h"

#include "platform/IMessageBox.h"
#include "platform/IWindowMessages.h"

#include <QThread>
#include <QWidget>

#include <atomic>

// CMainDlg::OnInitDialog asks CreateHandler for this same name, so the two must change together.
KX_REGISTER_DYNAMIC_CLASS(CMainHandler, QStringLiteral("MainWindow"))

namespace {

// Shared by all handlers; a value of 0 or less leaves the pause out.
std::atomic<int> g_quitPauseMs { CMainHandler::kQuitPauseMs };

} // namespace

CMainHandler::CMainHandler()
{
    m_name = QStringLiteral("MainWindow");
}

void CMainHandler::SetQuitPause(int ms)
{
    g_quitPauseMs = ms;
}

QString CMainHandler::ReplaceAll(QString text, const QString &from, const QString &to)
{
    // An empty search text matches at every position, so the loop below would never end.
    if (from.isEmpty())
        return text;
    int at = 0;
    while ((at = text.indexOf(from, at)) >= 0) {
        text.replace(at, from.size(), to);
        // Steps over the inserted text, so a replacement that contains the search text is not
        // replaced again: "a" to "aa" turns "aa" into "aaaa" and stops.
        at += to.size();
    }
    return text;
}

void CMainHandler::RestoreWindow()
{
    if (CWnd *host = m_root ? m_root->GetHostWnd() : nullptr)
        host->PostMessage(WM_COMMAND, ID_RESTORE_WINDOW, 0);
}

void CMainHandler::MinimizeWindow()
{
    if (CWnd *host = m_root ? m_root->GetHostWnd() : nullptr)
        host->PostMessage(WM_COMMAND, ID_MINIMIZE_WINDOW, 0);
}

void CMainHandler::CloseWindow()
{
    // Posted, so the click that asked for it returns before the window starts to close. Without a
    // root control or host window nothing happens.
    if (CWnd *host = m_root ? m_root->GetHostWnd() : nullptr)
        host->PostMessage(WM_COMMAND, ID_CLOSE_UPDATER, 0);
}

void CMainHandler::Update(bool redraw)
{
    CBaseHandler::Update(redraw);
    if (m_root)
        m_root->Invalidate(false);
}

void CMainHandler::UpdateUI()
{
    CMainApp *app = CMainApp::GetApp();
    // In mode 0 no update has been found yet, so both buttons stay hidden until StartCheck shows
    // them. OnClick relies on this.
    if (app && app->Mode() == 0) {
        setShown(QStringLiteral("BtnOK"), false);
        setShown(QStringLiteral("BtnCancel"), false);
    }
    if (auto *box = dynamic_cast<CxSkinButton2 *>(FindControl(QStringLiteral("chkIgnore"))))
        box->SetCheck(true, true);
}

QString CMainHandler::versionLabel(const QString &version) const
{
    CMainApp *app = CMainApp::GetApp();
    const QString label
        = app ? app->GetLanguageString(QStringLiteral("ml_Main_Version_New")) : QString();
    return label + QLatin1Char(':') + version;
}

void CMainHandler::setText(const QString &control, const QString &text)
{
    if (CxSkinCtrl *ctrl = FindControl(control)) {
        ctrl->SetText(text);
        ctrl->Redraw(true);
    }
}

void CMainHandler::setShown(const QString &control, bool shown)
{
    if (CxSkinCtrl *ctrl = FindControl(control))
        ctrl->SetVisible(shown, true);
}

bool CMainHandler::isIgnoreChecked() const
{
    auto *box = dynamic_cast<CxSkinButton2 *>(FindControl(QStringLiteral("chkIgnore")));
    // A skin without the check box counts as checked, so the client is then told 1.
    return box ? box->GetCheck() : true;
}

void CMainHandler::StartCheck(bool useLastResult)
{
    CMainApp *app = CMainApp::GetApp();
    CAppVersion *engine = app ? app->Engine() : nullptr;
    if (!engine)
        return;
    // A check already made is not repeated. With useLastResult none is made here, even if the
    // engine has no result.
    if (!useLastResult && engine->Checked() == 0)
        engine->Check(true);
    const QString server = engine->ServerVersion();
    // No server version, or one not newer than the client's, ends here with the client's own
    // version shown and no download.
    if (server.isEmpty() || engine->ClientVersionNumber() >= CAppVersion::VersionToNumber(server)) {
        setText(QStringLiteral("ActiveVersion"), versionLabel(app->ClientVersion()));
        setText(QStringLiteral("txtMessage"),
            app->GetLanguageString(QStringLiteral("ml_Main_Version_New_Prompt")));
        return;
    }
    // Any answer but 1 leaves the texts and buttons as they are.
    if (engine->StartDownload() != 1)
        return;
    setShown(QStringLiteral("BtnOK"), true);
    setShown(QStringLiteral("BtnCancel"), true);
    setShown(QStringLiteral("BtnClose"), true);
    CUpdateSettings *settings = app->Settings();
    if (engine->ForceUpdate()) {
        if (settings)
            settings->SetForceUpdate(true);
        // The 0 does not read as a failure here: the forced flag was just stored in the settings,
        // and OnDownloadDone then goes by that flag and ignores the value.
        if (app->m_pMainWnd)
            CUpdaterMessageEvent::Post(app->m_pMainWnd, WM_DOWNLOAD_DONE, 0, 0);
        return;
    }
    if (settings)
        settings->SetForceUpdate(false);
    setText(QStringLiteral("ActiveVersion"), versionLabel(server));
    // The note carries line breaks as a backslash and an "n", two characters that become one real
    // line feed.
    setText(QStringLiteral("txtMessage"),
        ReplaceAll(engine->ReleaseNote(), QStringLiteral("\\n"), QStringLiteral("\n")));
}

void CMainHandler::OnCheckStarted()
{
    CMainApp *app = CMainApp::GetApp();
    CAppVersion *engine = app ? app->Engine() : nullptr;
    if (!engine)
        return;
    setText(QStringLiteral("ActiveVersion"), versionLabel(engine->ServerVersion()));
    setText(QStringLiteral("txtMessage"),
        ReplaceAll(engine->ReleaseNote(), QStringLiteral("\\n"), QStringLiteral("\n")));
}

void CMainHandler::OnDownloadDone(bool succeeded)
{
    CMainApp *app = CMainApp::GetApp();
    CAppVersion *engine = app ? app->Engine() : nullptr;
    const CUpdateSettings *settings = app ? app->Settings() : nullptr;
    // Only an update the user need not accept starts here; any other waits for "BtnOK".
    if (engine && settings && settings->ForceUpdate()) {
        engine->Install();
        // For a forced update the result shown is whether the installer started, not what the
        // message reported.
        OnDownloadFinished(engine->InstallerStarted());
        return;
    }
    OnDownloadFinished(succeeded);
}

void CMainHandler::OnDownloadFinished(bool succeeded)
{
    CMainApp *app = CMainApp::GetApp();
    if (!app || !FindControl(QStringLiteral("txtMessage")))
        return;
    const CUpdateSettings *settings = app->Settings();
    QString text;
    // A forced success shows the install text and takes away OK and Close. A failure shows the
    // error and hides only OK, so the window can still be closed. A success that is not forced
    // changes nothing: the release note stays and OK waits for the user.
    if (succeeded && settings && settings->ForceUpdate()) {
        text = app->GetLanguageString(QStringLiteral("ml_Main_Version_Install"));
        setShown(QStringLiteral("BtnOK"), false);
        setShown(QStringLiteral("BtnClose"), false);
    } else if (!succeeded) {
        text = app->GetLanguageString(QStringLiteral("ml_Main_Version_File_Error"));
        setShown(QStringLiteral("BtnOK"), false);
    }
    if (!text.isEmpty())
        setText(QStringLiteral("txtMessage"), text);
}

void CMainHandler::tellClient(bool checked)
{
    CMainApp *app = CMainApp::GetApp();
    if (!app || app->ClientWindow() == 0)
        return;
    // lParam is 1 to keep checking and 0 to stop. A failed send is only logged, and the caller
    // goes on.
    if (!KxPlatform::windowMessages()->sendMessage(
            app->ClientWindow(), app->CheckUpdateMessage(), 0, checked ? 1 : 0))
        qCWarning(lcLiftgate, "the client window %u did not take %s", app->ClientWindow(),
            CMainApp::kCheckUpdate);
}

// The order matters: verify, tell the client the check box's state, ask it to quit, wait, then
// install. A failed verification stops before the client hears anything, so it keeps running.
void CMainHandler::installNow(bool checked)
{
    CMainApp *app = CMainApp::GetApp();
    CAppVersion *engine = app ? app->Engine() : nullptr;
    if (!engine)
        return;
    // The client hears nothing before the installer is known to be the publisher's.
    if (!engine->VerifyInstaller()) {
        OnDownloadFinished(false);
        return;
    }
    tellClient(checked);
    if (app->ClientWindow() != 0) {
        KxPlatform::windowMessages()->postMessage(app->ClientWindow(), app->AppQuitMessage(), 0, 0);
        // The sleep blocks the calling thread, so the window does not respond meanwhile. Without a
        // client window there is neither a quit message nor a pause.
        if (g_quitPauseMs > 0)
            QThread::msleep(ulong(g_quitPauseMs.load()));
    }
    engine->Install();
    if (!engine->InstallerStarted())
        OnDownloadFinished(false);
}

int CMainHandler::OnClick(const QString &name)
{
    const bool checked = isIgnoreChecked();
    CMainApp *app = CMainApp::GetApp();
    if (name == QLatin1String("chkIgnore")) {
        // Only the unchecked state brings the warning; the box keeps its state whatever the user
        // does with the message.
        if (!checked && app) {
            CxSkinDialog *host = HostDialog();
            KxPlatform::messageBox()->show(host ? host->GetHostWidget() : nullptr,
                app->GetLanguageString(QStringLiteral("ml_check_update_warning")),
                app->GetLanguageString(QStringLiteral("ml_DialogMsgBox_Warning")), IMessageBox::Ok);
        }
    } else if (name == QLatin1String("BtnClose") || name == QLatin1String("BtnCancel")) {
        tellClient(checked);
        CloseWindow();
    } else if (name == QLatin1String("BtnMinimize")) {
        MinimizeWindow();
    } else if (name == QLatin1String("BtnOK")) {
        CxSkinCtrl *cancel = FindControl(QStringLiteral("BtnCancel"));
        // A visible Cancel button means an update is on offer, so OK installs it. When it is
        // hidden or not in the skin, OK only reports the check box and closes.
        if (cancel && cancel->IsVisible()) {
            installNow(checked);
        } else {
            tellClient(checked);
            CloseWindow();
        }
    }
    return 1;
}
