#pragma once

class QObject;

// The waiting dialog as the update engine sees it while a download shows its progress there.
// The engine asks it from the download's thread, so its answers come from state that thread may
// read (atomic flags), and its window stays a valid receiver of posted events while it is set.
class IProgressDialog
{
public:
    virtual ~IProgressDialog() = default;
    // The dialog's window, which WM_DOWNLOAD_PROGRESS is posted to; null once it is gone.
    virtual QObject *ProgressWindow() const = 0;
    // Whether the dialog shows a progress bar.
    virtual bool ShowsProgress() const = 0;
    // Whether the dialog is closing and wants its routine to end.
    virtual bool IsCancelling() const = 0;
};
