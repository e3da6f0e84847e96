/*
 * Shows one fixed skin picture in a frameless tool-tip window of constant scaled size; the event
 * handler is empty, so events change nothing.
 */
#include "chat/CKxApkBarcode.h"

#include "chat/ChatDialogShared.h"

CKxApkBarcode::CKxApkBarcode(QWidget *parent)
    : CKXBubblePopup(parent)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    SetBackGround(chatwin::skin(QStringLiteral("/ChatDialog/barcode.png")),
        QStringLiteral("rgba(255,255,255,0)"), 4);
    setFixedSize(chatwin::px(163), chatwin::px(163));
}

CKxApkBarcode::~CKxApkBarcode() = default;

void CKxApkBarcode::HandleEvent(CIMEvent *)
{
}
