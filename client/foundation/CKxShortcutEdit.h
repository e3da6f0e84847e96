#pragma once

#include "foundation/CKxLineEdit.h"

// A field that captures a hot-key combination: the next key with the held Shift, Control and
// Alt becomes its text in the portable form ("Ctrl+Shift+Z"); modifiers alone change nothing.
class CKxShortcutEdit : public CKxLineEdit
{
    Q_OBJECT
public:
    explicit CKxShortcutEdit(QWidget *parent = nullptr);
    ~CKxShortcutEdit() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
