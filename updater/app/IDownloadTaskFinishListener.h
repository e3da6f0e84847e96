#pragma once

#include "updater/app/IDownloadManager.h"

class CDownloadTask;

// The download manager as its tasks see it: the listener calls, and the end of a task's run.
class IDownloadTaskFinishListener : public IDownloadManagerListener
{
public:
    // On the worker thread, after the task has run (it is released after this).
    virtual void OnTaskComplete(CDownloadTask *task) = 0;
};
