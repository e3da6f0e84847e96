/*
 * Asks a modal Yes/No question and reduces the answer to a bool, and puts the product's title on a
 * dialog; both look up their texts in the localizer by key.
 */
#include "chat/QuestionBox.h"

#include "controls/CKxDialog.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"

bool ShowQuestionBox(QWidget *parent, const QString &question)
{
    using KxClient::scaled;
    const QString title
        = Localizer::GetInstance()->Translate(QStringLiteral("IDS_SEND_NOFITY_DIALOG_TITLE"));
    // Deleted when its loop ends, also when there is no registry to delete it.
    auto *box = new CKxMessageBoxEx(
        title, question, parent, KX_MESSAGEBOX_YESNO, 0, scaled(344), scaled(178), true);
    return KxClient::execDialog(box) == KX_MESSAGEBOX_YES;
}

void setProductWindowTitle(CKxDialog *dialog)
{
    // A null dialog is accepted and nothing is looked up or set.
    if (!dialog)
        return;
    const QString title = Localizer::GetInstance()->Translate(QStringLiteral("IDS_TRAY_TOOLTIP"));
    dialog->setWindowTitle(title);
    dialog->SetTitle(title);
}
