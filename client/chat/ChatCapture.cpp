/*
 * Holds one replaceable runner for the whole process, created on first use. With an empty runner
 * set, a capture returns 0 without opening anything.
 */
#include "chat/ChatCapture.h"

#include "tools/CScreenCapture.h"

#include <QDialog>

#include <utility>

namespace KxChat {
namespace {

CaptureRunner &runner()
{
    static CaptureRunner run = [](QWidget *parent) {
        CScreenCapture capture(parent);
        return capture.exec() == QDialog::Accepted ? 1 : 0;
    };
    return run;
}

} // namespace

int runScreenCapture(QWidget *parent)
{
    return runner() ? runner()(parent) : 0;
}

void setScreenCaptureRunner(CaptureRunner runner_)
{
    runner() = std::move(runner_);
}

} // namespace KxChat
