#pragma once

#include "platform/IMessageBox.h"
#include "platform/KxPlatformGlobal.h"

#include <QStringList>

// The message box on QMessageBox. As the system's box, it copies its title, text and buttons
// to the clipboard on the copy key.
class KXPLATFORM_EXPORT CMessageBox : public IMessageBox
{
public:
    int show(
        QWidget *parent, const QString &text, const QString &title, unsigned int style) override;

    // What the copy key puts on the clipboard.
    static QString copiedText(
        const QString &title, const QString &text, const QStringList &buttons);
};
