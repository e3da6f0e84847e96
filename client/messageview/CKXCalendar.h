#pragma once

#include "controls/CKXBubblePopup.h"

#include <QDate>
#include <QPointF>

class QCalendarWidget;

// A window that opens the date picker and hears the dates picked in it. A listener that is
// destroyed is forgotten by the picker, so it is never told of a later pick.
class IKXCalendarListener
{
public:
    virtual ~IKXCalendarListener();
    virtual void OnDateSelected(const QDate &date) = 0;
};

// The client's one date picker: a bubble popup with a month calendar under a window's date
// button. It tells the window that opened it last of every date picked; it does not close on a
// pick (the listener closes it). Created on first use, deleted when the login form goes.
// GUI thread.
class CKXCalendar : public CKXBubblePopup
{
    Q_OBJECT
public:
    static CKXCalendar *GetInstance();
    // The popup when it exists, else null (nothing is created).
    static CKXCalendar *existing();
    static void Release();

    // Sets the range (an invalid minimum keeps the one the calendar has, an invalid maximum is
    // today) and the selection, and pops the calendar up with its arrow at the anchor.
    void ShowCalendar(IKXCalendarListener *listener, const QPointF &anchor, const QDate &selected,
        const QDate &minimum, const QDate &maximum);

    QCalendarWidget *calendar() const { return m_pCalendar; }
    IKXCalendarListener *listener() const { return m_pListener; }

public slots:
    void selectedDateChanged();

private:
    explicit CKXCalendar(QWidget *parent = nullptr);
    ~CKXCalendar() override;
    friend class IKXCalendarListener;

    QCalendarWidget *m_pCalendar = nullptr;
    IKXCalendarListener *m_pListener = nullptr;
};
