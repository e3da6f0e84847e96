// Liftgate: started by the client with its eight arguments (update name, company word, client
// version, language switch, the client window's id, mode, update server, access token or "-"
// for the token on standard input).
#include "updater/app/CMainApp.h"
#include "updater/app/UpdaterLog.h"

namespace {

CMainApp theApp;

} // namespace

int main(int argc, char **argv)
{
    UpdaterLog::install();
    return theApp.WinMain(argc, argv);
}
