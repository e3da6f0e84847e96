#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QString>

class QWidget;

// The system's own message box: a text, a title, buttons and an icon, shown modally.
class KXPLATFORM_EXPORT IMessageBox
{
public:
    // The style bits: one button set, optionally one icon.
    enum Style : unsigned int {
        Ok = 0x0,
        OkCancel = 0x1,
        YesNo = 0x4,
        IconError = 0x10,
        IconQuestion = 0x20,
        IconWarning = 0x30,
        IconInformation = 0x40,
    };
    static constexpr unsigned int ButtonMask = 0x0f;
    static constexpr unsigned int IconMask = 0xf0;
    // What the user chose; closing the box counts as Cancel (as No without Cancel, as Ok with Ok
    // alone).
    enum Result { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

    virtual ~IMessageBox();
    // Shows the box until the user answers; parent may be null. GUI thread.
    virtual int show(QWidget *parent, const QString &text, const QString &title, unsigned int style)
        = 0;
};
