/*
 * Asks a modal Yes/No question and reports the answer. The box is entered in a dialog registry
 * before it runs and taken out afterwards.
 */
#include "mainwindow/ListConfirm.h"

#include "foundation/CDialogManager.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"
#include "mainwindow/IMainWindowOps.h"
#include "shell/CAppInstance.h"

#include <QPointer>

bool confirmListAction(IMainWindowOps *ops, const QString &textKey)
{
    const double f = CAppInstance::GetInstance()->getUIFactor();
    Localizer *localizer = Localizer::GetInstance();
    // exec() runs a nested event loop in which the box or the registry can be destroyed. The
    // guarded pointers then turn null, so removeDialog is called only while both still exist.
    QPointer<CKxMessageBoxEx> box
        = new CKxMessageBoxEx(localizer->Translate(QStringLiteral("IDS_SEND_NOFITY_DIALOG_TITLE")),
            localizer->Translate(textKey), ops ? ops->mainWindowWidget() : nullptr,
            KX_MESSAGEBOX_YESNO, 0, int(344 * f), int(178 * f), true);
    QPointer<CDialogManager> registry = KxClient::mainDialogRegistry(KxClient::HelperPageRegistry);
    if (registry)
        registry->registerMessageBox(box, QString());
    const int result = box->exec();
    if (registry && box)
        registry->removeDialog(box);
    return result == KX_MESSAGEBOX_YES;
}
