// The embedded browser as a module beside the program: the sign-in shell loads it after the
// login has shown, so QtWebEngine is not among what the program loads before. The module holds
// the browser's own code; what it uses of the client comes from the program, which exports it.
#include "shell/EmbeddedBrowser.h"
#include "shell/QCefWebView.h"

extern "C" {

__attribute__((visibility("default"))) int kxStartEmbeddedBrowser()
{
    return initEmbeddedBrowser();
}

// A view for the windows of the main window's module (KxShell::createWebView).
__attribute__((visibility("default"))) QWidget *kxCreateWebView(QWidget *parent)
{
    return new QCefWebView(parent);
}

__attribute__((visibility("default"))) int kxEndEmbeddedBrowser()
{
    shutdownEmbeddedBrowser();
    return 0;
}

} // extern "C"
