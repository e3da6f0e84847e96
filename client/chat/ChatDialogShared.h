#pragma once

// What the chat window's source files share; not for other files.

#include "chat/ChatLog.h"
#include "controls/CKxPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "store/CUserAccount.h"

#include <QSize>
#include <QString>

namespace chatwin {

// The translation of an IDS key, with the fallback text when it has none.
inline QString ids(const char *key, const QString &fallback = QString())
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key), fallback);
}

// The account while a user is signed in, else null.
inline CUserAccount *signedInAccount()
{
    CUserAccount *a = CIMModels::GetInstance()->getUserAccount();
    return a && a->getLogin() ? a : nullptr;
}

// A base size times the UI factor, truncated.
inline int px(double base)
{
    return KxClient::scaled(base);
}

// A chat window picture ("/ChatDialog/...") or one of another prefix.
inline QString skin(const QString &file, const char *prefix = ":/ChatDialog")
{
    return KxClient::skinPath(QString::fromLatin1(prefix), file);
}

// The template of the coloured frames.
inline QString frameSheet(const QString &name, const QString &colour)
{
    return QStringLiteral("QFrame#%1 { background-color: %2; }").arg(name, colour);
}

// A button drawn by its pictures for the normal, hover and pressed states (pressed also for
// checked), of a fixed size: the arrows and small tools of the chat windows.
inline CKxPushButton *pictureButton(const QString &normal, const QString &pressed,
    const QString &hover, const QString &toolTip, QSize size, bool checkable)
{
    auto *button = new CKxPushButton;
    button->setCheckable(checkable);
    button->SetButtonBGImage(VL_BTN_NORMAL, normal, 0);
    button->SetButtonBGImage(VL_BTN_HOVER, hover, 0);
    button->SetButtonBGImage(VL_BTN_PRESSED, pressed, 0);
    if (checkable)
        button->SetButtonBGImage(VL_BTN_CHECKED, pressed, 0);
    button->setToolTip(toolTip);
    button->setFixedSize(size);
    button->SetStyleToControl();
    return button;
}

} // namespace chatwin
