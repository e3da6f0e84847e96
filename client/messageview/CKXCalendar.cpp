/*
 * Keeps one popup calendar for the whole program and reports picked days to whichever listener
 * opened it last. GetInstance creates it on first use, ShowCalendar sets the listener, range and
 * selection before showing it, and selectedDateChanged passes on the selection. The popup doesn't
 * own its listener; a listener that is destroyed takes itself out.
 */
#include "messageview/CKXCalendar.h"

#include "foundation/ClientGlobals.h"
#include "runtime/CKxClock.h"
#include "shell/CAppInstance.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

namespace {

CKXCalendar *g_calendar = nullptr;

int L(int n)
{
    return int(n * KxClient::uiFactor());
}

} // namespace

IKXCalendarListener::~IKXCalendarListener()
{
    // Without this, the shared calendar would outlive the listener and call it through a dangling
    // pointer.
    if (g_calendar && g_calendar->m_pListener == this)
        g_calendar->m_pListener = nullptr;
}

CKXCalendar *CKXCalendar::GetInstance()
{
    if (!g_calendar)
        g_calendar = new CKXCalendar();
    return g_calendar;
}

CKXCalendar *CKXCalendar::existing()
{
    // Null if no calendar has been created; unlike GetInstance, it never makes one.
    return g_calendar;
}

void CKXCalendar::Release()
{
    delete g_calendar;
    g_calendar = nullptr;
}

CKXCalendar::CKXCalendar(QWidget *parent)
    : CKXBubblePopup(parent)
{
    CAppInstance *app = CAppInstance::GetInstance();
    SetBackGround(app->getSkinPath(QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")),
        QStringLiteral("rgba(255,255,255,0)"), 4);
    SetArrowImage(QString(), QString(), QString(),
        app->getSkinPath(QStringLiteral(":/Menu"), QStringLiteral("/menu/DialogArrowD.png")));
    SetArrowDirect(POPUP_ARROW_BOTTOM);
    SetArrowOffset(-3);
    setFixedSize(L(228), L(276));

    auto *inner = new QVBoxLayout();
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    QVBoxLayout *content = GetContentLayout();
    content->addLayout(inner);
    content->setContentsMargins(L(5), L(5), L(5), L(4));

    m_pCalendar = new QCalendarWidget();
    QFont font = m_pCalendar->font();
    font.setPixelSize(L(12));
    m_pCalendar->setFont(font);
    // A wide starting range that ShowCalendar narrows.
    m_pCalendar->setMinimumDate(QDate(2000, 1, 1));
    m_pCalendar->setMaximumDate(QDate(2100, 1, 1));
    m_pCalendar->setGridVisible(true);
    // Seven columns of days fit the popup's width only without the week numbers, headed by
    // single letters.
    m_pCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_pCalendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    connect(
        m_pCalendar, &QCalendarWidget::selectionChanged, this, &CKXCalendar::selectedDateChanged);
    inner->addWidget(m_pCalendar);
    m_pListener = nullptr;
}

CKXCalendar::~CKXCalendar()
{
    // Covers a deletion that doesn't go through Release, so that GetInstance builds a new popup.
    if (g_calendar == this)
        g_calendar = nullptr;
}

void CKXCalendar::ShowCalendar(IKXCalendarListener *listener, const QPointF &anchor,
    const QDate &selected, const QDate &minimum, const QDate &maximum)
{
    if (!m_pCalendar)
        return;
    m_pListener = listener;
    // An invalid minimum keeps the earlier limit, while an invalid maximum becomes today.
    if (minimum.isValid())
        m_pCalendar->setMinimumDate(minimum);
    m_pCalendar->setMaximumDate(maximum.isValid() ? maximum : CKxClock::now().date());
    // Set after the range, since QCalendarWidget keeps the selection within its limits.
    m_pCalendar->setSelectedDate(selected);
    ShowPopup(false, anchor);
}

void CKXCalendar::selectedDateChanged()
{
    if (m_pListener)
        m_pListener->OnDateSelected(m_pCalendar->selectedDate());
}
