#include "history/CKXBaseHistoryDialog.h"

#include "foundation/ClientServices.h"

CKXBaseHistoryDialog::CKXBaseHistoryDialog(int width, int height, QWidget *parent)
    : CKxGeneralDialog(
        KX_SYSTEM_BUTTON_CLOSE | KX_SYSTEM_BUTTON_MAXIMIZE | KX_SYSTEM_BUTTON_MINIMIZE, parent,
        width, height, QString(), true, KxClient::scaled(74), 0, 0, true)
{
    SetTitleBarHeight(KxClient::scaled(30));
    SetBackgroundColor(QColor(255, 255, 255, 231));
}

CKXBaseHistoryDialog::~CKXBaseHistoryDialog() = default;

void CKXBaseHistoryDialog::changeEvent(QEvent *event)
{
    CKxGeneralDialog::changeEvent(event);
}
