/*
 * Carries the program from its entry to its exit code: WinMain stores the arguments, makes the
 * QApplication and lets InitInstance choose between Run and ExitInstance.
 */
#include "updater/app/CWinApp.h"

#include <QApplication>
#include <QFile>

CWinApp::CWinApp(const QString &appName)
    : m_appName(appName)
{
}

CWinApp::~CWinApp() = default;

bool CWinApp::InitInstance()
{
    return true;
}

int CWinApp::Run()
{
    const int code = QApplication::exec();
    const int exit = ExitInstance();
    // A non-zero answer from ExitInstance wins over the loop's code: 3 and 0 give 3, while 0 and 2
    // give 2.
    return exit ? exit : code;
}

int CWinApp::ExitInstance()
{
    return 0;
}

int CWinApp::WinMain(int argc, char **argv)
{
    m_arguments.clear();
    for (int i = 0; i < argc; ++i)
        m_arguments.append(QFile::decodeName(argv[i]));
    static char fallbackName[] = "Liftgate";
    static char *fallback[] = { fallbackName, nullptr };
    // QApplication keeps a reference to this count, so it must live as long as app.
    int qtArgc = 1;
    QApplication app(qtArgc, argc > 0 && argv[0] ? argv : fallback);
    QApplication::setApplicationName(m_appName);
    if (!InitInstance())
        return ExitInstance();
    return Run();
}
