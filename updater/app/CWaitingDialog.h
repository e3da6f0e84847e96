#pragma once

#include "updater/app/IProgressDialog.h"
#include "updater/skin/CxSkinDialog.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CxSkinSlider;
class CxSkinStatic2;

// The dialog shown while a routine of the update engine runs on a worker thread: a text with an
// animated picture, or with a progress bar fed by WM_DOWNLOAD_PROGRESS. It ends itself with
// IDOK or IDCANCEL when the routine returns; closed early, it cancels the routine (which the
// download notices in its progress callback) and waits for the worker before it goes.
class CWaitingDialog : public CxSkinDialog, public IProgressDialog
{
public:
    struct Job
    {
        HWND NotifyWindow = nullptr;
        void *Context = nullptr;
        std::atomic<bool> Running { false };
        std::atomic<bool> Cancel { false };
        std::function<bool(Job &)> Routine;
        bool ShowProgress = false;
        // Changed is signalled under Lock when Cancel is set and when the routine ends, so a
        // routine or the closing dialog waits for either instead of polling.
        std::mutex Lock;
        std::condition_variable Changed;
        void RequestCancel()
        {
            {
                std::lock_guard<std::mutex> hold(Lock);
                Cancel = true;
            }
            Changed.notify_all();
        }
    };

    explicit CWaitingDialog(CWnd *parent);
    ~CWaitingDialog() override;

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void Refresh();

    // IProgressDialog (any thread).
    QObject *ProgressWindow() const override;
    bool ShowsProgress() const override { return m_job.ShowProgress; }
    bool IsCancelling() const override { return m_job.Cancel.load(); }

    QString m_text;
    // How long the dialog waits for its worker when it closes before the routine ended; the
    // worker is joined in any case, as the routine's context must outlive it.
    int m_terminateWait = 500;
    Job m_job;

    CxSkinSlider *ProgressBar() const { return m_progressBar; }
    CxSkinStatic2 *PercentLabel() const { return m_percentLabel; }
    CxSkinStatic2 *TextLabel() const { return m_textLabel; }
    CxSkinStatic2 *Animation() const { return m_animation; }
    bool WorkerJoined() const { return !m_worker.joinable(); }

private:
    void onDestroy();

    std::thread m_worker;
    CxSkinSlider *m_progressBar = nullptr;
    CxSkinStatic2 *m_percentLabel = nullptr;
    CxSkinStatic2 *m_textLabel = nullptr;
    CxSkinStatic2 *m_animation = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::atomic<QObject *> m_progressWindow { nullptr };
};
