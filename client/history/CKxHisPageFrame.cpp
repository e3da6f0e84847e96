/*
 * Shows the date picker and the paging controls under a list of messages and turns the user's
 * input into the signals GotoPage and ChangeDate. It loads no messages itself: the owner supplies
 * the page count, current index and date range through setPageState. Page indexes start at 0
 * inside and at 1 in the edit field. Each page command ends in moveTo, and updatePageState brings
 * the controls in line with the stored numbers. The calendar is shared between its users, and a
 * picked date comes back through OnDateSelected.
 */
#include "history/CKxHisPageFrame.h"

#include "controls/CKxPushButton.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "runtime/CKxClock.h"
#include "runtime/CUtil.h"
#include "shell/CAppInstance.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>

namespace {

QString chatPicture(const QString &name)
{
    return CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/") + name);
}

CKxPushButton *pagingButton(QWidget *parent, const QString &name, const char *tooltip, int width)
{
    using KxClient::scaled;
    auto *button = new CKxPushButton(parent);
    // The name picks three pictures: "Begin" gives AllHistoryBegin_Normal.png,
    // AllHistoryBegin_Over.png and AllHistoryBegin_Down.png.
    const QString base = QStringLiteral("AllHistory%1_").arg(name);
    button->SetButtonBGImage(VL_BTN_NORMAL, chatPicture(base + QStringLiteral("Normal.png")), 0);
    button->SetButtonBGImage(VL_BTN_HOVER, chatPicture(base + QStringLiteral("Over.png")), 0);
    button->SetButtonBGImage(VL_BTN_PRESSED, chatPicture(base + QStringLiteral("Down.png")), 0);
    button->SetStyleToControl();
    button->setToolTip(Localizer::GetInstance()->Translate(QLatin1String(tooltip)));
    button->setFixedSize(scaled(width), scaled(15));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

CKxHisPageFrame::CKxHisPageFrame(QWidget *parent)
    : QWidget(parent)
    , m_selectedDate(CKxClock::now().date())
{
    using KxClient::scaled;
    const int fontSize = KxClient::skinStyle()->getFontSize();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(scaled(15));

    m_pCalendarBtn = new CUIPushButtonEx(this, 1, fontSize);
    m_pCalendarBtn->setFixedSize(scaled(22), scaled(22));
    m_pCalendarBtn->setIconSize(QSize(scaled(16), scaled(16)));
    m_pCalendarBtn->SetButtonIcon(
        VL_BTN_NORMAL, QIcon(chatPicture(QStringLiteral("Calendar.png"))));
    m_pCalendarBtn->SetStyleToControl();
    connect(
        m_pCalendarBtn, &QAbstractButton::clicked, this, &CKxHisPageFrame::SLOT_CalendarBtnClick);
    row->addWidget(m_pCalendarBtn, 0, Qt::AlignVCenter);

    m_pDateLabel = new CUILabel(this, QStringLiteral("#303030"), fontSize, false);
    // Starts as today and changes only when a date is picked; turning pages leaves it alone.
    m_pDateLabel->setText(CUtil::getDateString(m_selectedDate));
    row->addWidget(m_pDateLabel);
    row->addStretch();

    m_pFirstBtn = pagingButton(this, QStringLiteral("Begin"), "IDS_ALLHISTORY_BEGIN_TOOLTIP", 12);
    m_pPreviousBtn
        = pagingButton(this, QStringLiteral("Previous"), "IDS_ALLHISTORY_PREVIOUS_TOOLTIP", 9);
    m_pNextBtn = pagingButton(this, QStringLiteral("Next"), "IDS_ALLHISTORY_NEXT_TOOLTIP", 9);
    m_pLastBtn = pagingButton(this, QStringLiteral("End"), "IDS_ALLHISTORY_END_TOOLTIP", 12);

    m_pPageEdit = new CKxLineEdit(this);
    m_pPageEdit->setFixedSize(scaled(44), scaled(18));
    m_pPageEdit->setStyleSheet(
        QStringLiteral("QLineEdit {background:rgb(255, 255, 255); border-width: 1px; "
                       "border-style: solid; border-radius: 3px; border-color: rgb(76, 164, "
                       "211);font-size:%1px;}")
            .arg(scaled(14)));
    m_pPageEdit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // With a validator, QLineEdit emits returnPressed only for acceptable input, so an empty field
    // or 0 does not reach the slot. The upper bound is fixed and not the page count, which is why
    // SLOT_PageEditReturn checks the range again.
    m_pPageEdit->setValidator(new QIntValidator(1, 999999, m_pPageEdit));
    connect(m_pPageEdit, &QLineEdit::returnPressed, this, &CKxHisPageFrame::SLOT_PageEditReturn);
    m_pPageCountLabel = new CUILabel(this, QStringLiteral("#303030"), fontSize, false);

    row->addWidget(m_pFirstBtn);
    row->addSpacing(1);
    row->addWidget(m_pPreviousBtn);
    row->addSpacing(1);
    row->addWidget(m_pPageEdit);
    row->addWidget(m_pPageCountLabel);
    row->addSpacing(1);
    row->addWidget(m_pNextBtn);
    row->addSpacing(1);
    row->addWidget(m_pLastBtn);
    row->addSpacing(scaled(13));

    connect(m_pFirstBtn, &QAbstractButton::clicked, this, &CKxHisPageFrame::SLOT_PageBeginBtnClick);
    connect(m_pPreviousBtn, &QAbstractButton::clicked, this,
        &CKxHisPageFrame::SLOT_PagePreviousBtnClick);
    connect(m_pNextBtn, &QAbstractButton::clicked, this, &CKxHisPageFrame::SLOT_PageNextBtnClick);
    connect(m_pLastBtn, &QAbstractButton::clicked, this, &CKxHisPageFrame::SLOT_PageEndBtnClick);
    // Has to come last, since it uses the count label, the edit field and all four buttons.
    updatePageState();
}

// Closes the shared calendar if it was opened for this frame, so that it does not stay up for a
// listener that is gone. A calendar serving another listener is left open.
CKxHisPageFrame::~CKxHisPageFrame()
{
    if (CKXCalendar *calendar = CKXCalendar::existing()) {
        if (calendar->listener() == this)
            calendar->close();
    }
}

void CKxHisPageFrame::updatePageState()
{
    m_pPageCountLabel->setText(QStringLiteral("/%1").arg(m_nPageCount));
    // Index 0 of 5 pages reads "1" and "/5"; with no pages the index itself is shown, so an empty
    // history reads "0" and "/0".
    m_pPageEdit->setText(QString::number(m_nPageCount > 0 ? m_nCurrentIndex + 1 : m_nCurrentIndex));
    // A single page leaves nothing to turn, so all paging controls are disabled. With 5 pages at
    // index 4, 4 < 4 fails and only the forward buttons go grey.
    const bool paging = m_nPageCount > 1;
    m_pPageEdit->setEnabled(paging);
    m_pFirstBtn->setEnabled(paging && m_nCurrentIndex > 0);
    m_pPreviousBtn->setEnabled(paging && m_nCurrentIndex > 0);
    m_pNextBtn->setEnabled(paging && m_nCurrentIndex < m_nPageCount - 1);
    m_pLastBtn->setEnabled(paging && m_nCurrentIndex < m_nPageCount - 1);
}

// Negative values become 0, but the index is not checked against the count; that is up to the
// caller. No signal is emitted, so a GotoPage receiver can call this without causing a loop. The
// two dates are merely kept for the next opening of the calendar.
void CKxHisPageFrame::setPageState(int count, int index, const QDate &first, const QDate &last)
{
    m_nCurrentIndex = qMax(0, index);
    m_nPageCount = qMax(0, count);
    m_firstDate = first;
    m_lastDate = last;
    updatePageState();
}

// Callers check the range beforehand. The controls are refreshed after the signal because a
// receiver may call setPageState meanwhile, and its numbers are then the ones shown.
void CKxHisPageFrame::moveTo(int index)
{
    m_nCurrentIndex = index;
    emit GotoPage(index);
    updatePageState();
}

void CKxHisPageFrame::SLOT_PageBeginBtnClick()
{
    // Has no guard of its own; the button is disabled on the first page.
    moveTo(0);
}

void CKxHisPageFrame::SLOT_PagePreviousBtnClick()
{
    if (m_nCurrentIndex > 0)
        moveTo(m_nCurrentIndex - 1);
}

void CKxHisPageFrame::SLOT_PageNextBtnClick()
{
    // With no pages this tests 0 < -1 and does nothing.
    if (m_nCurrentIndex < m_nPageCount - 1)
        moveTo(m_nCurrentIndex + 1);
}

void CKxHisPageFrame::SLOT_PageEndBtnClick()
{
    if (m_nCurrentIndex < m_nPageCount - 1)
        moveTo(m_nPageCount - 1);
}

void CKxHisPageFrame::SLOT_PageEditReturn()
{
    bool number = false;
    // Typing 3 gives index 2. A number beyond the last page is ignored and stays in the field
    // until the next refresh. The current page's own number passes the test and so requests that
    // page again.
    const int n = m_pPageEdit->text().toInt(&number, 10) - 1;
    if (number && n >= 0 && n < m_nPageCount)
        moveTo(n);
}

void CKxHisPageFrame::SLOT_CalendarBtnClick()
{
    // The middle of the button's top edge, in screen coordinates.
    const QPointF anchor = m_pCalendarBtn->mapToGlobal(QPoint(m_pCalendarBtn->width() / 2, 0));
    // Date reports that arrive while ShowCalendar is still running are ignored by OnDateSelected.
    // Otherwise presetting the date could close the calendar at once and trigger a jump nobody
    // asked for.
    m_bOpeningCalendar = true;
    CKXCalendar::GetInstance()->ShowCalendar(this, anchor, m_selectedDate, m_firstDate, m_lastDate);
    m_bOpeningCalendar = false;
}

void CKxHisPageFrame::OnDateSelected(const QDate &date)
{
    if (m_bOpeningCalendar)
        return;
    CKXCalendar::GetInstance()->close();
    m_selectedDate = date;
    m_pDateLabel->setText(CUtil::getDateString(date));
    // Emitted last, when the calendar is closed and the new date is stored and shown. The page
    // index is not touched here; the owner sets it through setPageState.
    emit ChangeDate(date);
}
