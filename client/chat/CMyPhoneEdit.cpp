/*
 * Forwards the context menu event as a signal, whose event pointer is valid only during delivery.
 */
#include "chat/CMyPhoneEdit.h"

#include <QContextMenuEvent>

CMyPhoneEdit::CMyPhoneEdit(QWidget *parent)
    : CKxTextEdit(parent)
{
    setAcceptDrops(false);
}

CMyPhoneEdit::~CMyPhoneEdit() = default;

void CMyPhoneEdit::contextMenuEvent(QContextMenuEvent *event)
{
    emit showcontextMenu(event);
}
