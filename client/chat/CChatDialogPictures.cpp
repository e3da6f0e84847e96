// The chat window: pictures chosen or captured into the input, and drops.
#include "chat/CChatDialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>

void CChatDialog::SLOT_ImageBtnClick()
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_ScreenCaptureBtnClick()
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_ScreenCaptureMenuBtnClick()
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_DialogScreenCaptureHideAction()
{
    // Filled by the sending work.
}

void CChatDialog::dragEnterEvent(QDragEnterEvent *)
{
    // Filled by the sending work.
}

void CChatDialog::dropEvent(QDropEvent *)
{
    // Filled by the sending work.
}
