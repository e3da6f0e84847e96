/*
 * Builds one row with an icon, a text edit, a thin divider and a search button inside a bordered
 * box, and turns user input into a search request. Return in the edit and a click on the button
 * end in the same signal, DoSearch, carrying the edit's text as it stands at that moment. Nothing
 * compares it with the previous search, so a listener gets a signal for each Return or click even
 * when the text is unchanged.
 */
#include "history/CKxHisSearchFrame.h"

#include "controls/CKxPushButtonEx.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "history/CKxFriendHisMsg.h"
#include "shell/CAppInstance.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace {

// Only the second argument varies: HistorySearch_icon.png is passed on as
// /History/HistorySearch_icon.png, beside the fixed root :/History.
QString historyPicture(const QString &name)
{
    return CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/History"), QStringLiteral("/History/") + name);
}

} // namespace

CKxHisSearchFrame::CKxHisSearchFrame(QWidget *parent)
    : QWidget(parent)
{
    using KxClient::scaled;
    auto *outer = new QHBoxLayout(this);
    auto *frame = new QFrame(this);
    const QString name = QStringLiteral("chathistorydialogsearchframe");
    frame->setObjectName(name);
    frame->setFixedHeight(scaled(27));
    // Matching on the object name keeps the border off the child label, which is a QFrame too. The
    // two-argument arg() puts the colour in %1 and the name in %2, whatever their order in the
    // text.
    frame->setStyleSheet(QStringLiteral("QFrame#%2 { background-color: %1; border-width: 1px; "
                                        "border-style: solid; border-radius: 4px; border-color: "
                                        "rgb(189, 208, 222);}")
                             .arg(QStringLiteral("rgb(255,255,255)"), name));
    outer->addWidget(frame);

    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(scaled(5), 0, scaled(2), 0);
    row->setSpacing(0);
    auto *icon = new QLabel(frame);
    icon->setPixmap(QPixmap(historyPicture(QStringLiteral("HistorySearch_icon.png"))));
    icon->setStyleSheet(QStringLiteral("QLabel {background:rgb(255, 255, 255); border: none;}"));
    row->addWidget(icon);

    m_pSearchEdit = new CKxLineEdit(frame);
    m_pSearchEdit->setStyleSheet(
        QStringLiteral("QLineEdit {background:rgb(255, 255, 255); border: none;}"));
    m_pSearchEdit->setFixedHeight(scaled(25));
    connect(
        m_pSearchEdit, &QLineEdit::returnPressed, this, &CKxHisSearchFrame::SLOT_SearchEditReturn);
    row->addWidget(m_pSearchEdit);

    auto *divider = new QFrame(frame);
    divider->setObjectName(name);
    divider->setFixedSize(scaled(1), scaled(25));
    // The divider bears the same object name as the box, so the box's rule matches it as well. Its
    // own sheet, which Qt ranks above a parent's, turns the border off and fills it with the line
    // colour.
    divider->setStyleSheet(QStringLiteral("QFrame#%2 { background-color: %1; border: none;}")
                               .arg(QStringLiteral("rgb(189, 208, 222)"), name));
    row->addWidget(divider, 0, Qt::AlignVCenter);
    row->addSpacing(scaled(9));

    m_pSearchBtn = new CKxPushButtonEx(frame);
    m_pSearchBtn->SetAttatchSheet(QStringLiteral("padding-right: %1px;").arg(scaled(12)));
    flatButton(m_pSearchBtn);
    m_pSearchBtn->SetButtonIcon(
        VL_BTN_NORMAL, QIcon(historyPicture(QStringLiteral("HistorySearch_arrow.png"))));
    m_pSearchBtn->SetStyleToControl();
    m_pSearchBtn->setText(
        Localizer::GetInstance()->Translate(QStringLiteral("IDS_CHAT_HISTORY_DIALOG_SEARCH")));
    m_pSearchBtn->setFixedSize(scaled(69), scaled(24));
    m_pSearchBtn->setIconSize(QSize(10, 5));
    // Mirrors the button's content, so that the arrow stands to the right of the text.
    m_pSearchBtn->setLayoutDirection(Qt::RightToLeft);
    m_pSearchBtn->setCursor(Qt::PointingHandCursor);
    connect(m_pSearchBtn, &QAbstractButton::clicked, this, &CKxHisSearchFrame::SLOT_SearchBtnClick);
    row->addWidget(m_pSearchBtn, 0, Qt::AlignCenter);
}

CKxHisSearchFrame::~CKxHisSearchFrame() = default;

void CKxHisSearchFrame::SLOT_SearchEditReturn()
{
    emit DoSearch(m_pSearchEdit->text());
}

void CKxHisSearchFrame::SLOT_SearchBtnClick()
{
    emit DoSearch(m_pSearchEdit->text());
}
