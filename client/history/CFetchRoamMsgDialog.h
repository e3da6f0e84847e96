#pragma once

#include "foundation/CKxGeneralDialog.h"

class CUIPushButton;
class CUIRadioButton;

// Asks how many messages of the conversation's server-side history to fetch: 500, 1000, 2000 or
// all (0). It fetches nothing itself: its opener reads count() after exec returned 1024 and
// hands it to the roaming fetch. 4194304 cancelled, 0 closed by the title bar.
class CFetchRoamMsgDialog : public CKxGeneralDialog
{
    Q_OBJECT
public:
    enum { Confirmed = 1024, Cancelled = 4194304 };

    explicit CFetchRoamMsgDialog(QWidget *parent = nullptr);
    ~CFetchRoamMsgDialog() override;

    // The count confirmed: 500 until then; 0 stands for all.
    int count() const { return m_nCount; }
    CUIRadioButton *choice(int index) const;
    CUIPushButton *confirmButton() const { return m_pConfirmButton; }
    CUIPushButton *cancelButton() const { return m_pCancelButton; }

    // What the whole-history pane's roaming button asks: the count chosen, or -1 when the user
    // did not confirm.
    static int ask(QWidget *parent);

    void OnSkinChanged() override;

public slots:
    void OnButtonConfirm();
    void OnButtonClose();

private:
    CUIRadioButton *m_pChoices[4] = {};
    CUIPushButton *m_pConfirmButton = nullptr;
    CUIPushButton *m_pCancelButton = nullptr;
    int m_nCount = 500;
};
