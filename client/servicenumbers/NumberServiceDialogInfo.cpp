// The service-number chat window's information pop-up under its title, and the push history
// it opens.
#include "servicenumbers/NumberServiceDialog.h"

#include "controls/CKxPushButton.h"
#include "servicenumbers/CKXNumberServiceWebView.h"
#include "servicenumbers/CKxSNInfoPopDlg.h"
#include "servicenumbers/CSNHistoryViewDialog.h"
#include "shell/CAppInstance.h"

// Must have run before SLOT_BarcodeBtnClick, which uses m_pInfoPopup without a null test;
// SetInfoPopup does nothing until then.
void NumberServiceDialog::CreateInfoPopup()
{
    m_pInfoPopup = new CKxSNInfoPopDlg(this);
    connect(
        m_pInfoPopup, &CKXBubblePopup::PopupClosed, this, &NumberServiceDialog::SLOT_PopupClosed);
    connect(m_pInfoPopup, &CKxSNInfoPopDlg::ViewHistoryClicked, this,
        &NumberServiceDialog::SLOT_ViewHistoryClicked);
}

void NumberServiceDialog::SetInfoPopup()
{
    if (m_pInfoPopup)
        m_pInfoPopup->SetInfo(&m_snInfo);
}

// Toggles by m_bInfoPopupOpen: the first press shows the pop-up and sets the flag, and a press
// that finds it set only clears it.
void NumberServiceDialog::SLOT_BarcodeBtnClick()
{
    // The press that closed the pop-up does not open it again.
    if (m_bInfoPopupOpen) {
        m_bInfoPopupOpen = false;
        return;
    }
    // As wide as the view, with the height scaled and cut to whole pixels: at a factor of 1.5, 273
    // becomes 409.
    m_pInfoPopup->resize(m_pView->width(), int(273 * CAppInstance::GetInstance()->getUIFactor()));
    m_pInfoPopup->ShowPopup(false, m_pView->mapToGlobal(QPoint(0, 0)));
    SetArrowImage(QStringLiteral("/ComboBox/pack_Up.png"));
    m_bInfoPopupOpen = true;
}

void NumberServiceDialog::SLOT_PopupClosed(CKXBubblePopup *)
{
    SetArrowImage(QStringLiteral("/ComboBox/Expand.png"));
    // The flag stays set here, because the press that closed the pop-up may still be on its way to
    // SLOT_BarcodeBtnClick; SLOT_TimerSetInfoDlgCloseFlag clears it later.
    m_timerInfoClosed.start();
}

void NumberServiceDialog::SLOT_TimerSetInfoDlgCloseFlag()
{
    m_bInfoPopupOpen = false;
}

void NumberServiceDialog::SLOT_ViewHistoryClicked()
{
    CSNHistoryViewDialog::GetInstance()->ShowHistory(&m_snInfo);
}
