#pragma once

#include <QAbstractNativeEventFilter>
#include <QMainWindow>

class FormLogin;

// The one hidden window of the program: the login form's parent, and the application-wide
// native event filter. The end of the desktop session reaches the tray's exit through the
// session manager's commit request and SIGTERM (see main). GUI thread.
class CHiddenWindow : public QMainWindow, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit CHiddenWindow(QWidget *parent = nullptr);
    ~CHiddenWindow() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

    FormLogin *loginForm() const { return m_loginForm; }

private:
    FormLogin *m_loginForm = nullptr;
};
