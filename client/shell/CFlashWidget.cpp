/*
 * Sets up a panel without a title and the rectangle for the dialog that accompanies it, both 430 x
 * 178 before scaling.
 */
#include "shell/CFlashWidget.h"

#include "foundation/ClientServices.h"

CFlashWidget::CFlashWidget(QWidget *parent, const QString &moviePath)
    : CKxStickyDialog(0, parent, KxClient::scaled(430), KxClient::scaled(178), QString())
    , m_strMoviePath(moviePath)
{
    SetShowTitle(false);
    // 4 pixels right of and 8 below the login form's origin.
    m_companionRect = QRect(
        KxClient::scaled(4), KxClient::scaled(8), KxClient::scaled(430), KxClient::scaled(178));
}

CFlashWidget::~CFlashWidget() = default;

void CFlashWidget::setCompanion(CKxStickyDialog *companion)
{
    // Stores the pointer; this call itself neither moves nor shows the dialog.
    m_pCompanion = companion;
}
