#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The application object of a dialog-based program: one static instance whose InitInstance
// runs the start-up (and any modal dialog of its own); when it returns false the program ends
// through ExitInstance, whose answer is the exit code.
class CWinApp
{
public:
    explicit CWinApp(const QString &appName);
    virtual ~CWinApp();
    CWinApp(const CWinApp &) = delete;
    CWinApp &operator=(const CWinApp &) = delete;

    // The program's entry: takes the argument vector as it stands, makes Qt's application
    // object (which is given the program name alone, so that no argument is taken for one of
    // Qt's own options), then InitInstance and Run or ExitInstance.
    int WinMain(int argc, char **argv);

    virtual bool InitInstance();
    // The message loop, then ExitInstance.
    virtual int Run();
    virtual int ExitInstance();

    // The arguments, the program's path first.
    QStringList Arguments() const { return m_arguments; }
    void SetArguments(const QStringList &arguments) { m_arguments = arguments; }
    QString AppName() const { return m_appName; }
    // The window the program's messages go to while it runs; not owned.
    QWidget *m_pMainWnd = nullptr;

private:
    QString m_appName;
    QStringList m_arguments;
};
