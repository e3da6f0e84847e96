#pragma once

#include "foundation/CKxTextEdit.h"

class QContextMenuEvent;

// The own-phone window's plain input: it refuses drops, so that they reach the window, and
// leaves its context menu to the window.
class CMyPhoneEdit : public CKxTextEdit
{
    Q_OBJECT
public:
    explicit CMyPhoneEdit(QWidget *parent = nullptr);
    ~CMyPhoneEdit() override;

signals:
    void showcontextMenu(QContextMenuEvent *event);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};
