#pragma once

#include "dialogs/CMemberPickerDialog.h"

// The forward-to-members dialog of the service-number web page window: the member picker
// without a name area whose Transmit hands the chosen ids to the installed share target
// (IMemberShareTarget). One instance at most; Transmit hides it with its selection kept, Cancel
// deletes it. GUI thread.
class SNRetransmissionDialog : public CMemberPickerDialog
{
    Q_OBJECT
public:
    // The living instance, or a new one (no parent).
    static SNRetransmissionDialog *GetInstance();
    // The living instance or null, without making one.
    static SNRetransmissionDialog *existingInstance() { return s_pInstance; }
    ~SNRetransmissionDialog() override;

public slots:
    void OnclickTransmit();

protected:
    void RetranslateUi() override;

private:
    SNRetransmissionDialog();

    static SNRetransmissionDialog *s_pInstance;
};
