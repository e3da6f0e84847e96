#pragma once

#include "updater/app/CBaseHandler.h"

// What the main window's handler asks of its window: each posts a command to it.
class IMainHandler
{
public:
    virtual void RestoreWindow() = 0;
    virtual void MinimizeWindow() = 0;
    virtual void CloseWindow() = 0;

protected:
    virtual ~IMainHandler() = default;
};

// The handler of "MainWindow": starts the check, shows the client's version or the new one
// with its release note, has the installer downloaded, and answers the buttons (install, cancel
// or close, minimise) and the check box that tells the client whether to keep checking.
class CMainHandler : public CBaseHandler, public IMainHandler
{
public:
    // How long the client is given to quit before the installer starts.
    static constexpr int kQuitPauseMs = 2000;

    CMainHandler();

    void Update(bool redraw) override;
    void UpdateUI() override;
    int OnClick(const QString &name) override;

    void RestoreWindow() override;
    void MinimizeWindow() override;
    void CloseWindow() override;

    void StartCheck(bool useLastResult);
    void OnCheckStarted();
    // WM_DOWNLOAD_DONE: a forced update starts its installer (once); then OnDownloadFinished.
    void OnDownloadDone(bool succeeded);
    void OnDownloadFinished(bool succeeded);

    // Every occurrence of from, scanning on after each replacement.
    static QString ReplaceAll(QString text, const QString &from, const QString &to);
    // Tests shorten the pause before the installer starts.
    static void SetQuitPause(int ms);

private:
    QString versionLabel(const QString &version) const;
    void setText(const QString &control, const QString &text);
    void setShown(const QString &control, bool shown);
    bool isIgnoreChecked() const;
    void tellClient(bool checked);
    void installNow(bool checked);
};
