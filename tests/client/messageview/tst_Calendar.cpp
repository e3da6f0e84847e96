// The date picker: the window that opened it last hears the picks, its range by the bounds
// given (an invalid minimum keeps the last, an invalid maximum is today), Release and a new
// popup, and a listener destroyed while it is the listener.
#include "KxClientTestSupport.h"
#include "KxTestSupport.h"
#include "messageview/CKXCalendar.h"
#include "resources/KxClientResources.h"
#include "shell/CAppInstance.h"

#include <QCalendarWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Listener : public IKXCalendarListener
{
public:
    void OnDateSelected(const QDate &date) override { heard << date; }
    QList<QDate> heard;
};

class CalendarTest : public ::testing::Test
{
protected:
    void SetUp() override { KxInitClientResources(); }
    void TearDown() override
    {
        CKXCalendar::Release();
        CAppInstance::Release();
    }
};

} // namespace

TEST_F(CalendarTest, TheLastWindowToShowItHearsThePicks)
{
    CKXCalendar *popup = CKXCalendar::GetInstance();
    EXPECT_EQ(CKXCalendar::GetInstance(), popup) << "one popup for the client";
    EXPECT_EQ(popup->size(), QSize(228, 276));
    EXPECT_TRUE(popup->calendar()->isGridVisible());
    EXPECT_EQ(popup->calendar()->font().pixelSize(), 12);
    EXPECT_EQ(popup->calendar()->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    Listener first;
    Listener second;
    const QDate min(2023, 3, 1);
    const QDate max(2024, 6, 30);
    popup->ShowCalendar(&first, QPointF(300, 300), QDate(2024, 1, 10), min, max);
    // Today lies past the range, so the new maximum moves the selection; then the selection
    // given moves it again: the listener hears both.
    EXPECT_EQ(first.heard, (QList<QDate> { max, QDate(2024, 1, 10) }));
    popup->calendar()->setSelectedDate(QDate(2024, 1, 11));
    EXPECT_EQ(first.heard.last(), QDate(2024, 1, 11));

    popup->ShowCalendar(&second, QPointF(300, 300), QDate(2024, 2, 1), min, max);
    const int firstHeard = first.heard.size();
    popup->calendar()->setSelectedDate(QDate(2024, 2, 2));
    EXPECT_EQ(first.heard.size(), firstHeard);
    EXPECT_EQ(second.heard, (QList<QDate> { QDate(2024, 2, 1), QDate(2024, 2, 2) }));
    // The calendar keeps picks inside the range.
    popup->calendar()->setSelectedDate(QDate(2030, 1, 1));
    EXPECT_LE(popup->calendar()->selectedDate(), max);
    popup->close();
}

TEST_F(CalendarTest, InvalidBounds)
{
    kxtest::FakeClock clock(QDateTime(QDate(2025, 8, 15), QTime(9, 0)));
    CKXCalendar *popup = CKXCalendar::GetInstance();
    QCalendarWidget *calendar = popup->calendar();
    EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    Listener listener;
    popup->ShowCalendar(&listener, QPointF(), QDate(2024, 1, 1), QDate(2023, 3, 1), QDate());
    EXPECT_EQ(calendar->maximumDate(), QDate(2025, 8, 15)) << "an invalid maximum is today";
    popup->ShowCalendar(&listener, QPointF(), QDate(2024, 1, 1), QDate(), QDate(2024, 12, 31));
    EXPECT_EQ(calendar->minimumDate(), QDate(2023, 3, 1)) << "an invalid minimum keeps the last";
    EXPECT_EQ(calendar->maximumDate(), QDate(2024, 12, 31));
    // A range that moves the selection tells the listener.
    listener.heard.clear();
    popup->ShowCalendar(&listener, QPointF(), QDate(), QDate(2024, 5, 1), QDate(2024, 5, 31));
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 5, 1));
    EXPECT_EQ(listener.heard, QList<QDate> { QDate(2024, 5, 1) });
    popup->close();
}

TEST_F(CalendarTest, ReleaseGivesAFreshPopup)
{
    Listener listener;
    CKXCalendar *popup = CKXCalendar::GetInstance();
    popup->ShowCalendar(&listener, QPointF(), QDate(2024, 1, 1), QDate(2023, 3, 1), QDate());
    CKXCalendar::Release();
    EXPECT_EQ(CKXCalendar::existing(), nullptr);
    CKXCalendar::Release(); // twice is harmless
    CKXCalendar *again = CKXCalendar::GetInstance();
    EXPECT_EQ(again->listener(), nullptr);
    EXPECT_EQ(again->calendar()->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(again->calendar()->maximumDate(), QDate(2100, 1, 1));
}

TEST_F(CalendarTest, ADestroyedListenerIsForgotten)
{
    CKXCalendar *popup = CKXCalendar::GetInstance();
    auto gone = std::make_unique<Listener>();
    Listener other;
    popup->ShowCalendar(gone.get(), QPointF(), QDate(2024, 1, 1), QDate(2023, 1, 1), QDate());
    // Another window's listener going changes nothing.
    {
        Listener passing;
    }
    EXPECT_EQ(popup->listener(), gone.get());
    gone.reset();
    EXPECT_EQ(popup->listener(), nullptr);
    popup->calendar()->setSelectedDate(QDate(2024, 1, 2)); // reaches nobody, and no freed memory
    popup->ShowCalendar(&other, QPointF(), QDate(2024, 1, 3), QDate(2023, 1, 1), QDate());
    EXPECT_EQ(other.heard, QList<QDate> { QDate(2024, 1, 3) });
    popup->close();
}
