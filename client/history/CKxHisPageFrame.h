#pragma once

#include "messageview/CKXCalendar.h"

#include <QDate>
#include <QWidget>

class CKxLineEdit;
class CKxPushButton;
class CUILabel;
class CUIPushButtonEx;

// The pager under a history page: the day picked in the shared date picker, and the page
// number with first, previous, next and last buttons and an edit for a typed number. It reads
// no store: the page tells it the count, the index shown and the conversation's first and last
// day after every read (setPageState); it tells the page the index (0-based) or the day asked
// for. The picked day survives page and conversation changes. GUI thread.
class CKxHisPageFrame : public QWidget, public IKXCalendarListener
{
    Q_OBJECT
public:
    explicit CKxHisPageFrame(QWidget *parent = nullptr);
    ~CKxHisPageFrame() override;

    // A negative count or index counts as 0.
    void setPageState(int count, int index, const QDate &first, const QDate &last);
    void OnDateSelected(const QDate &date) override;

    int pageCount() const { return m_nPageCount; }
    int currentIndex() const { return m_nCurrentIndex; }
    QDate selectedDate() const { return m_selectedDate; }
    QDate firstDate() const { return m_firstDate; }
    QDate lastDate() const { return m_lastDate; }
    CUIPushButtonEx *calendarButton() const { return m_pCalendarBtn; }
    CUILabel *dateLabel() const { return m_pDateLabel; }
    CUILabel *pageCountLabel() const { return m_pPageCountLabel; }
    CKxLineEdit *pageEdit() const { return m_pPageEdit; }
    CKxPushButton *firstButton() const { return m_pFirstBtn; }
    CKxPushButton *previousButton() const { return m_pPreviousBtn; }
    CKxPushButton *nextButton() const { return m_pNextBtn; }
    CKxPushButton *lastButton() const { return m_pLastBtn; }

signals:
    void GotoPage(int nIndex);
    void ChangeDate(QDate date);

public slots:
    void SLOT_CalendarBtnClick();
    void SLOT_PageBeginBtnClick();
    void SLOT_PagePreviousBtnClick();
    void SLOT_PageNextBtnClick();
    void SLOT_PageEndBtnClick();
    void SLOT_PageEditReturn();

private:
    void updatePageState();
    void moveTo(int index);

    CUIPushButtonEx *m_pCalendarBtn = nullptr;
    CUILabel *m_pDateLabel = nullptr;
    CUILabel *m_pPageCountLabel = nullptr;
    CKxLineEdit *m_pPageEdit = nullptr;
    CKxPushButton *m_pFirstBtn = nullptr;
    CKxPushButton *m_pPreviousBtn = nullptr;
    CKxPushButton *m_pNextBtn = nullptr;
    CKxPushButton *m_pLastBtn = nullptr;
    int m_nPageCount = 0;
    int m_nCurrentIndex = 0;
    QDate m_selectedDate;
    QDate m_firstDate;
    QDate m_lastDate;
    // The picker reports the selection it moves while it is set up: that is no pick.
    bool m_bOpeningCalendar = false;
};
