// The signed-in half of the program as a module beside it: the main window, its window factory
// and what only they open (the message view on QtWebKit, the chat and history windows). The
// sign-in shell loads it at the first login (MainWindowModuleLoader.h), so none of it is loaded
// before the login shows. What it uses of the sign-in shell is the program's own copy, which the
// program exports; the module holds only what the program does not.
#include "CProgramWindowFactory.h"

#include "chat/MyPhoneDialog.h"
#include "history/CFetchRoamMsgDialog.h"
#include "input/CKXEmotionToolbar.h"
#include "messageview/CKXAllHistory.h"
#include "servicenumbers/NumberServiceDialog.h"
#include "shell/CAppInstance.h"
#include "shell/IMainDialog.h"

extern "C" {

// The chat side's parts that the sign-in shell does not know: the roaming choice of the
// whole-history pane and the emotion picker's hold on the chat input's pictures.
__attribute__((visibility("default"))) int kxInstallMainWindowModule()
{
    CKXAllHistory::setRoamingChooser(&CFetchRoamMsgDialog::ask);
    CKXEmotionToolbar::attachToChatInput();
    CAppInstance::setChatInputRelease(&CKXEmotionToolbar::detachFromChatInput);
    CAppInstance::addSignOutRelease(&MyPhoneDialog::Release);
    CAppInstance::addSignOutRelease(&NumberServiceDialog::Release);
    return 0;
}

__attribute__((visibility("default"))) IMainDialog *kxCreateMainDialog(QWidget *parent)
{
    return createProgramMainDialog(parent);
}

} // extern "C"
