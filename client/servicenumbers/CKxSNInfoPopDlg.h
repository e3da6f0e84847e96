#pragma once

#include "controls/CKXBubblePopup.h"

class CSNListItemInfo;
class CUIPushButton;
class QLabel;

// The pop-up under the service-number chat window's title: the service number's picture, its
// summary and a button that opens the push history. GUI thread.
class CKxSNInfoPopDlg : public CKXBubblePopup
{
    Q_OBJECT
public:
    explicit CKxSNInfoPopDlg(QWidget *parent = nullptr);
    ~CKxSNInfoPopDlg() override;

    // The record is the chat window's, not copied; null changes nothing else.
    void SetInfo(CSNListItemInfo *info);

    CSNListItemInfo *info() const { return m_pInfo; }
    QLabel *pictureLabel() const { return m_pPicture; }
    QLabel *summaryLabel() const { return m_pSummary; }
    CUIPushButton *historyButton() const { return m_pHistoryButton; }

signals:
    void ViewHistoryClicked();

public slots:
    void SLOT_ViewHistoryClicked();

private:
    CSNListItemInfo *m_pInfo = nullptr;
    QLabel *m_pPicture = nullptr;
    QLabel *m_pSummary = nullptr;
    CUIPushButton *m_pHistoryButton = nullptr;
};
