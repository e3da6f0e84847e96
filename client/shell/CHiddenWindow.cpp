#include "shell/CHiddenWindow.h"

#include "shell/FormLogin.h"

CHiddenWindow::CHiddenWindow(QWidget *parent)
    : QMainWindow(parent)
{
    m_loginForm = new FormLogin(this);
    m_loginForm->show();
    m_loginForm->raise();
    m_loginForm->activateWindow();
}

CHiddenWindow::~CHiddenWindow() = default;

bool CHiddenWindow::nativeEventFilter(const QByteArray &, void *, long *)
{
    // X11 has no query of the session's end among window events: it comes as the session
    // manager's commit request or as SIGTERM.
    return false;
}
