#pragma once

// What the remote-help windows take from the UI foundation: its window base, its skinned icon
// button and its message box.

#include "foundation/CKxGeneralDialog.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"

using CKxVncWindowBase = CKxGeneralDialog;
using CKxVncSkinButton = CUIPushButtonEx;

// The modal notice without parent: title the translation of "IDS_SEND_NOFITY_DIALOG_TITLE",
// 344 x 178 times the UI factor, the text as it stands, one OK button.
inline int ShowVncMessageBox(const QString &text)
{
    return ShowMessageBox(
        QString(), text, nullptr, 0, 0, KxClient::scaled(344), KxClient::scaled(178));
}
