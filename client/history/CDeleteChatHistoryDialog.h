#pragma once

#include "foundation/CKxGeneralDialog.h"

#include <QString>

class CUIComboBox;
class CUILabel;
class CUIPushButton;
class CUIRadioButton;

// Asks whether to delete the locally stored messages of one conversation (all of them, or those
// older than a chosen period) and deletes them from the message store when confirmed. Local
// only: nothing goes to the server, and the conversation keeps its entry. Run with exec: 1024
// confirmed (deleted), 4194304 cancelled, 0 closed by the title bar.
class CDeleteChatHistoryDialog : public CKxGeneralDialog
{
    Q_OBJECT
public:
    enum { Confirmed = 1024, Cancelled = 4194304 };
    // The number of periods the combo box offers.
    static constexpr int PeriodCount = 6;

    CDeleteChatHistoryDialog(const QString &jid, QWidget *parent = nullptr);
    ~CDeleteChatHistoryDialog() override;

    // The days of a period entry: 7, 30, 90, 180, 365 and 730; 0 (everything) for another.
    static int periodDays(int entry);
    // What confirming now would delete: 0 everything, else the messages stamped at or before
    // now minus this many days.
    int chosenDays() const;

    QString jid() const { return m_strJid; }
    CUIRadioButton *allButton() const { return m_pAllRadio; }
    CUIRadioButton *olderButton() const { return m_pOlderRadio; }
    CUIComboBox *periodBox() const { return m_pPeriodBox; }
    CUIPushButton *deleteButton() const { return m_pDeleteButton; }
    CUIPushButton *cancelButton() const { return m_pCancelButton; }
    CUILabel *promptLabel() const { return m_pPromptLabel; }

    void OnSkinChanged() override;

public slots:
    void OnButtonConfirm();
    void OnButtonClose();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();

    CUILabel *m_pPromptLabel = nullptr;
    CUIRadioButton *m_pAllRadio = nullptr;
    CUIRadioButton *m_pOlderRadio = nullptr;
    CUIComboBox *m_pPeriodBox = nullptr;
    CUILabel *m_pPeriodLabel = nullptr;
    CUIPushButton *m_pDeleteButton = nullptr;
    CUIPushButton *m_pCancelButton = nullptr;
    QString m_strJid;
};
