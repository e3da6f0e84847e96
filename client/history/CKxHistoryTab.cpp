/*
 * Keeps a strip of checkable buttons and a stack of pages in step through one tab index. AddTab
 * files the button and the page under that index and maps the button's click to it. A click then
 * runs through the signal mapper to SLOT_TabClick and on to setCurrentTab, which moves the checked
 * state, raises the page and emits TabChanged. Both maps get their entry in the same AddTab call,
 * so finding an index in m_pages also means that it has a button.
 */
#include "history/CKxHistoryTab.h"

#include "controls/CKxPushButtonEx.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "mainwindow/TreeListHelpers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QSignalMapper>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QString kLineColour = QStringLiteral("rgb(224,228,231)");

const QString kCheckedBackground = QStringLiteral(
    "border-top-left-radius:6px; border-top-right-radius:6px; border-left-width:1px;"
    "border-top-width:1px;border-right-width:1px;border-bottom-width:0px; border-style: solid; "
    "border-color: %2; background-color: %1;");

QString checkedBackground()
{
    return kCheckedBackground.arg(
        QStringLiteral("rgba(255, 255, 255, 255)"), QStringLiteral("rgba(210,213,219,255)"));
}

} // namespace

CKxHistoryTab::CKxHistoryTab(QWidget *parent)
    : QWidget(parent)
    , m_pMapper(new QSignalMapper(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(KxClient::scaled(16), 0, 0, 0);
    auto *buttonFrame = new QFrame(this);
    buttonFrame->setFixedHeight(39);
    m_pButtonLayout = new QHBoxLayout(buttonFrame);
    m_pButtonLayout->setContentsMargins(0, 0, 0, 0);
    m_pButtonLayout->setSpacing(0);
    row->addWidget(buttonFrame);
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(createSeparatorLine(true, kLineColour, this));
    m_pStack = new QStackedLayout;
    m_pStack->setContentsMargins(0, 0, 0, 0);
    m_pStack->setSpacing(0);
    layout->addLayout(m_pStack, 1);
    connect(m_pMapper, &QSignalMapper::mappedInt, this, &CKxHistoryTab::SLOT_TabClick);
}

CKxHistoryTab::~CKxHistoryTab() = default;

void CKxHistoryTab::styleButton(
    CKxPushButtonEx *button, const QString &textColour, const QString &checked)
{
    button->SetButtonBGStyleSheet(
        VL_BTN_NORMAL, QStringLiteral("background-color: rgba(255, 255, 255, 0); border: none;"));
    button->SetButtonBGStyleSheet(VL_BTN_CHECKED, checkedBackground());
    button->SetTextColorAndSize(VL_BTN_NORMAL, textColour, KxClient::scaled(14), false);
    button->SetTextColorAndSize(VL_BTN_CHECKED, checked, KxClient::scaled(14), false);
    button->SetStyleToControl();
}

bool CKxHistoryTab::AddTab(const HistoryTabInfo &info)
{
    // Refused before anything is created, so a duplicate index leaves the strip as it was.
    if (m_pages.contains(info.index))
        return false;
    // A null page is stored as well: hasTab and setCurrentTab go by the key, not by the pointer.
    m_pages.insert(info.index, info.page);
    auto *button = new CKxPushButtonEx(this);
    button->setCheckable(true);
    button->setFixedSize(KxClient::scaled(89), 39);
    button->setText(Localizer::GetInstance()->Translate(info.textKey));
    button->SetButtonIcon(VL_BTN_NORMAL, QIcon(info.icon));
    if (!info.checkedIcon.isEmpty())
        button->SetButtonIcon(VL_BTN_CHECKED, QIcon(info.checkedIcon));
    button->setIconSize(info.iconSize);
    styleButton(button, QStringLiteral("rgb(192,192,192)"), QStringLiteral("rgb(0,0,0)"));
    m_buttons.insert(info.index, button);
    m_pButtonLayout->addWidget(button);
    connect(button, &QAbstractButton::clicked, m_pMapper, qOverload<>(&QSignalMapper::map));
    m_pMapper->setMapping(button, info.index);
    if (info.page)
        m_pStack->addWidget(info.page);
    // The current index starts at -1, so a first tab with index 0 counts as a change and
    // TabChanged is emitted before AddTab returns. A listener connected later misses that signal.
    if (m_buttons.size() == 1)
        setCurrentTab(info.index);
    if (info.stretchAfter)
        m_pButtonLayout->addStretch();
    return true;
}

bool CKxHistoryTab::setCurrentTab(int index)
{
    if (!m_pages.contains(index))
        return false;
    CKxPushButtonEx *button = m_buttons.value(index);
    // Leaves without TabChanged, since nothing has changed for the listeners.
    if (index == m_nCurrentIndex) {
        button->setButtonChecked(true);
        return true;
    }
    // value() gives null for an index that has no button, as with the initial -1, and then there
    // is nothing to uncheck.
    if (CKxPushButtonEx *old = m_buttons.value(m_nCurrentIndex)) {
        old->setButtonChecked(false);
        old->repaint();
    }
    m_nCurrentIndex = index;
    button->setButtonChecked(true);
    button->repaint();
    // A tab without a page leaves the previous page on show, though the current index has moved
    // and TabChanged still follows.
    if (QWidget *page = m_pages.value(index))
        m_pStack->setCurrentWidget(page);
    emit TabChanged(index);
    return true;
}

void CKxHistoryTab::SLOT_TabClick(int index)
{
    // A click on the current tab's button unchecks it: setCurrentTab checks it again.
    setCurrentTab(index);
}

// Gives the normal and the checked state the same text colour, replacing the pair set in AddTab,
// so the checked tab then stands out by its background and not by its text. It reaches only the
// buttons present at the time of the call.
void CKxHistoryTab::updateSkinColors()
{
    const QString text = CSkinStyle::isDarkColor(KxClient::skinStyle()->getSkinColor())
        ? QStringLiteral("#000000")
        : QStringLiteral("#303030");
    for (CKxPushButtonEx *button : qAsConst(m_buttons))
        styleButton(button, text, text);
}
