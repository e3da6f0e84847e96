/*
 * Runs one picker window that is made on first use and reused until it is deleted. What it adds to
 * picking is Transmit: an online check, the ids, the share target, and hiding once the target has
 * been called. If one of these is missing, the step ends early and the selection stays.
 */
#include "dialogs/SNRetransmissionDialog.h"

#include "dialogs/DialogsLog.h"
#include "dialogs/IMemberShareTarget.h"
#include "foundation/CUIPushButton.h"

SNRetransmissionDialog *SNRetransmissionDialog::s_pInstance = nullptr;

namespace {

CMemberPickerDialog::Behaviour forwardBehaviour()
{
    CMemberPickerDialog::Behaviour behaviour;
    behaviour.refuseOutsideUsers = false;
    behaviour.departmentCheckByPrivilege = false;
    behaviour.locateOnTab = false;
    return behaviour;
}

} // namespace

SNRetransmissionDialog *SNRetransmissionDialog::GetInstance()
{
    if (!s_pInstance)
        s_pInstance = new SNRetransmissionDialog;
    return s_pInstance;
}

SNRetransmissionDialog::SNRetransmissionDialog()
    : CMemberPickerDialog(nullptr, 0, false, QString(), forwardBehaviour())
{
    finishConstruction(nullptr, false);
    connect(m_pOkButton, &QPushButton::clicked, this, &SNRetransmissionDialog::OnclickTransmit);
}

SNRetransmissionDialog::~SNRetransmissionDialog()
{
    // Without this the next GetInstance would hand out a deleted window.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void SNRetransmissionDialog::RetranslateUi()
{
    SetTitle(translated("IDS_SN_MENU_SENDTOFRIEND"));
    setWindowTitle(translated("IDS_SN_MENU_SENDTOFRIEND"));
    m_pOkButton->setText(translated("IDS_NETDISK_TRANSFER"));
    m_pCloseButton->setText(translated("IDS_Button_Cancel"));
    CMemberPickerDialog::RetranslateUi();
}

void SNRetransmissionDialog::OnclickTransmit()
{
    if (!checkOnline())
        return;
    const QVector<QString> ids = selectedIds();
    // shareToMembers must not get an empty list, so this keeps its rule even if the button was
    // enabled.
    if (ids.isEmpty())
        return;
    IMemberShareTarget *target = IMemberShareTarget::installed();
    if (!target) {
        // Nothing was sent: the window stays with its selection.
        qCWarning(lcKxDialogs) << "no page window to share from: nothing is forwarded";
        return;
    }
    target->shareToMembers(ids);
    hide();
}
