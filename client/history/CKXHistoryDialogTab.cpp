#include "history/CKXHistoryDialogTab.h"

#include "controls/CKxPushButtonEx.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "mainwindow/TreeListHelpers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QSignalMapper>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QString kLineColour = QStringLiteral("rgb(224,228,231)");
const QString kActionBarName = QStringLiteral("historydialogframe");

} // namespace

CKXHistoryDialogTab::CKXHistoryDialogTab(QWidget *parent)
    : QWidget(parent)
{
    using KxClient::scaled;
    m_pMapper = new QSignalMapper(this);
    connect(m_pMapper, &QSignalMapper::mappedInt, this, &CKXHistoryDialogTab::SLOT_TabClick);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *buttonLine = new QHBoxLayout;
    buttonLine->setContentsMargins(scaled(10), 0, 0, 0);
    buttonLine->setSpacing(0);
    auto *buttonFrame = new QFrame(this);
    buttonFrame->setFixedHeight(scaled(38));
    m_pButtonRow = new QHBoxLayout(buttonFrame);
    m_pButtonRow->setContentsMargins(0, 0, 0, 0);
    m_pButtonRow->setSpacing(0);
    buttonLine->addWidget(buttonFrame);
    layout->addLayout(buttonLine);

    m_pActionBar = new QFrame(this);
    m_pActionBar->setObjectName(kActionBarName);
    m_pActionBar->setFixedHeight(scaled(35));
    m_pActionBarLayout = new QHBoxLayout(m_pActionBar);
    m_pActionBarLayout->setContentsMargins(0, 0, 0, 0);
    m_pActionBarLayout->setSpacing(0);
    m_pActionBar->hide();
    layout->addWidget(m_pActionBar);

    layout->addWidget(createSeparatorLine(true, kLineColour, this));

    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setChildrenCollapsible(false);
    m_pSplitter->setHandleWidth(0);
    auto *firstPane = new QWidget(m_pSplitter);
    auto *paneLayout = new QHBoxLayout(firstPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    m_pLeftPane = new QWidget(firstPane);
    m_pPageStack = new QStackedLayout(m_pLeftPane);
    m_pPageStack->setContentsMargins(0, 0, 0, 0);
    paneLayout->addWidget(m_pLeftPane);
    paneLayout->addWidget(createSeparatorLine(false, kLineColour, firstPane));
    m_pSplitter->addWidget(firstPane);
    layout->addWidget(m_pSplitter, 1);

    UpdateColors();
}

CKXHistoryDialogTab::~CKXHistoryDialogTab() = default;

bool CKXHistoryDialogTab::AddTab(
    int index, const QString &textKey, QWidget *page, bool stretchAfter, const QString &styleMark)
{
    using KxClient::scaled;
    if (m_pages.contains(index) || !page)
        return false;
    m_pages.insert(index, page);
    const QString text = Localizer::GetInstance()->Translate(textKey);
    QPushButton *button = nullptr;
    if (!styleMark.isEmpty()) {
        auto *rounded = new CKxPushButtonEx(this);
        rounded->setCheckable(true);
        rounded->setText(text);
        rounded->setFixedSize(scaled(100), scaled(38));
        applyRoundedStyle(rounded);
        button = rounded;
    } else {
        auto *plain = new CKxPushButton(this);
        UpdateTabButtonStyle(plain, false);
        plain->setText(text);
        plain->setFixedSize(scaled(100), scaled(38));
        button = plain;
    }
    button->setCursor(Qt::PointingHandCursor);
    const bool first = m_buttons.isEmpty();
    m_buttons.insert(index, button);
    m_pButtonRow->addWidget(button);
    m_pMapper->setMapping(button, index);
    connect(button, &QAbstractButton::clicked, m_pMapper, QOverload<>::of(&QSignalMapper::map));
    m_pPageStack->addWidget(page);
    if (first)
        SetCurrentTab(index);
    if (stretchAfter)
        m_pButtonRow->addStretch();
    return true;
}

bool CKXHistoryDialogTab::SetCurrentTab(int index)
{
    QWidget *page = m_pages.value(index);
    if (!page)
        return false;
    if (index == m_nCurrentIndex) {
        if (auto *rounded = qobject_cast<CKxPushButtonEx *>(m_buttons.value(index)))
            rounded->setButtonChecked(true);
        return true;
    }
    if (QPushButton *old = m_buttons.value(m_nCurrentIndex)) {
        if (auto *rounded = qobject_cast<CKxPushButtonEx *>(old))
            rounded->setButtonChecked(false);
        else
            UpdateTabButtonStyle(old, false);
    }
    m_nCurrentIndex = index;
    if (QPushButton *now = m_buttons.value(index)) {
        if (auto *rounded = qobject_cast<CKxPushButtonEx *>(now))
            rounded->setButtonChecked(true);
        else
            UpdateTabButtonStyle(now, true);
    }
    m_pPageStack->setCurrentWidget(page);
    emit TabChanged(index);
    return true;
}

void CKXHistoryDialogTab::SLOT_TabClick(int index)
{
    SetCurrentTab(index);
}

QString CKXHistoryDialogTab::roundedTextColor()
{
    return CSkinStyle::isDarkColor(CSkinStyle::getSkinColor()) ? QStringLiteral("#000000")
                                                               : QStringLiteral("#303030");
}

void CKXHistoryDialogTab::applyRoundedStyle(QPushButton *button)
{
    auto *rounded = qobject_cast<CKxPushButtonEx *>(button);
    if (!rounded)
        return;
    const int size = KxClient::scaled(14);
    const QString colour = roundedTextColor();
    rounded->SetButtonBGStyleSheet(VL_BTN_CHECKED,
        QStringLiteral("border-top-left-radius:6px; border-top-right-radius:6px; "
                       "border-left-width:1px;border-top-width:1px;border-right-width:1px;"
                       "border-bottom-width:0px; border-style: solid; border-color: %2; "
                       "background-color: %1;")
            .arg(QStringLiteral("rgba(255, 255, 255, 255)"),
                QStringLiteral("rgba(210,213,219,255)")));
    // The unchecked states lie on the strip without a face of their own.
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED }) {
        rounded->SetButtonBGColor(state, QStringLiteral("rgba(0,0,0,0)"), 0);
        rounded->SetButtonBorderColor(state, QStringLiteral("rgba(0,0,0,0)"), 0);
    }
    rounded->SetTextColorAndSize(VL_BTN_NORMAL, colour, size, false);
    rounded->SetTextColorAndSize(VL_BTN_CHECKED, colour, size, false);
    rounded->SetStyleToControl();
}

void CKXHistoryDialogTab::UpdateTabButtonStyle(QPushButton *button, bool selected)
{
    if (!button)
        return;
    button->setStyleSheet(
        QStringLiteral("QPushButton {border-top-left-radius:2px; border-top-right-radius:2px; "
                       "border-width: 1px; border-style: solid; border-color: %1; "
                       "background-color: %1; color:%2;  font-size:%3px; font-family:%4;}")
            .arg(selected ? QStringLiteral("rgba(255,255,255,0)")
                          : QStringLiteral("rgba(0,156,255,0)"),
                QStringLiteral("rgb(255,255,255)"))
            .arg(KxClient::scaled(14))
            .arg(CSkinStyle::getFontName()));
}

void CKXHistoryDialogTab::UpdateColors()
{
    m_pActionBar->setStyleSheet(QStringLiteral("QFrame#%2 { background-color: %1; }")
                                    .arg(CSkinStyle::getLightSkinColorString(), kActionBarName));
    for (QPushButton *button : qAsConst(m_buttons))
        applyRoundedStyle(button);
}
