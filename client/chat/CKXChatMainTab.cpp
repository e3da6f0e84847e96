/*
 * Keeps a row of tab buttons and a stack of pages in step through integer keys. A click runs from
 * the button through the signal mapper to SLOT_TabClick and SetCurrentTab, which moves the checked
 * state, the current key and the visible page together and then reports the change. A key whose
 * page is null is a tab that only reports its click. The page map decides which keys exist, while
 * the button map serves styling and visibility.
 */
#include "chat/CKXChatMainTab.h"

#include "controls/CKxPushButtonEx.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QSignalMapper>
#include <QStackedLayout>
#include <QVBoxLayout>

using KxClient::scaled;

namespace {

// In this and the next sheet %1 is the background and %2 the border, so arg takes the background
// first although the border stands earlier in the text.
const QString kRounded
    = QStringLiteral("border-top-left-radius:6px; border-top-right-radius:6px; border-width: 1px; "
                     "border-style: solid; border-color: %2; background-color: %1;");
// With no bottom border the checked tab runs into the page below it.
const QString kOpenBottom = QStringLiteral(
    "border-top-left-radius:6px; border-top-right-radius:6px; border-left-width:1px;"
    "border-top-width:1px;border-right-width:1px;border-bottom-width:0px; border-style: solid; "
    "border-color: %2; background-color: %1;");
// Without a border of its own a styled push button keeps the native white panel.
const QString kClear = QStringLiteral("background-color: rgba(255, 255, 255, 0); border: none;");
const QString kWhite = QStringLiteral("rgba(255, 255, 255, 255)");
const QString kHoverBorder = QStringLiteral("rgba(243,244,245,255)");
const QString kCheckedBorder = QStringLiteral("rgba(210,213,219,255)");
const QString kBlack = QStringLiteral("rgb(0,0,0)");

QString translated(const QString &key)
{
    return Localizer::GetInstance()->Translate(key);
}

} // namespace

CKXChatMainTab::CKXChatMainTab(QWidget *parent)
    : QWidget(parent)
    , m_pTabMapper(new QSignalMapper(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pBorderFrame = new QFrame(this);
    // Named before the style sheet is built from the name; the selector by name keeps the bottom
    // line off other frames inside.
    m_pBorderFrame->setObjectName(QStringLiteral("chatmaintabborderframe"));
    m_pBorderFrame->setFixedHeight(scaled(34));
    m_pBorderFrame->setStyleSheet(
        QStringLiteral("QFrame#%1 { border-bottom-width:1px; border-style: solid; "
                       "border-radius: 0px; border-color: %2;}")
            .arg(m_pBorderFrame->objectName(), QStringLiteral("rgb(204,212,227)")));
    m_pTabRow = new QHBoxLayout(m_pBorderFrame);
    m_pTabRow->setSpacing(0);
    m_pTabRow->setContentsMargins(scaled(20), 0, 0, 0);
    layout->addWidget(m_pBorderFrame);
    // Made without a parent: addLayout attaches it to this widget, and pages added later become
    // this widget's children.
    m_pPageStack = new QStackedLayout;
    m_pPageStack->setContentsMargins(0, 0, 0, 0);
    m_pPageStack->setSpacing(0);
    layout->addLayout(m_pPageStack, 1);
    connect(m_pTabMapper, &QSignalMapper::mappedInt, this, &CKXChatMainTab::SLOT_TabClick);
}

CKXChatMainTab::~CKXChatMainTab() = default;

// Null for an unknown key, including the -1 that stands for no current tab.
CKxPushButtonEx *CKXChatMainTab::Button(int key) const
{
    return qobject_cast<CKxPushButtonEx *>(m_buttons.value(key));
}

QWidget *CKXChatMainTab::CurrentPage() const
{
    return m_pPageStack->currentWidget();
}

bool CKXChatMainTab::AddTab(int key, const QString &textKey, QWidget *page, bool stretchAfter,
    const QString &iconPath, const QString &checkedIconPath, int iconWidth, int iconHeight,
    int position)
{
    if (m_pages.contains(key))
        return false;
    // A null page is stored too, since the other methods test for the key and not for the page.
    m_pages.insert(key, page);
    const bool checkable = page != nullptr;
    auto *button = new CKxPushButtonEx(m_pBorderFrame);
    // A tab without a page never becomes current, so it must not stay checked after a click.
    button->setCheckable(checkable);
    button->setFixedSize(scaled(68), scaled(34));
    button->setContentsMargins(scaled(17), scaled(9), scaled(15), scaled(8));
    button->setText(translated(textKey));
    button->SetButtonIcon(VL_BTN_NORMAL, QIcon(iconPath));
    if (!checkedIconPath.isEmpty())
        button->SetButtonIcon(VL_BTN_CHECKED, QIcon(checkedIconPath));
    button->setIconSize(QSize(scaled(iconWidth), scaled(iconHeight)));
    button->SetButtonBGStyleSheet(VL_BTN_NORMAL, kClear);
    button->SetButtonBGStyleSheet(VL_BTN_HOVER, kRounded.arg(kWhite, kHoverBorder));
    button->SetTextColorAndSize(VL_BTN_NORMAL, kBlack, scaled(12), false);
    if (checkable) {
        button->SetButtonBGStyleSheet(
            VL_BTN_CHECKED, kOpenBottom.arg(CSkinStyle::getBackgroundColor(), kCheckedBorder));
        button->SetTextColorAndSize(VL_BTN_CHECKED, kBlack, scaled(12), false);
    }
    button->SetStyleToControl();
    m_buttons.insert(key, button);
    // The position counts every item of the row, stretches and inserted widgets included: with
    // tab, stretch, tab in the row, position 2 lands before the second tab.
    m_pTabRow->insertWidget(position, button, 0);
    m_pTabMapper->setMapping(button, key);
    connect(button, &QAbstractButton::clicked, m_pTabMapper, qOverload<>(&QSignalMapper::map));
    if (page)
        m_pPageStack->addWidget(page);
    // Comes after the button and page are registered, because SetCurrentTab looks both up. It
    // emits its signal from inside the first AddTab, so a receiver connected later misses it.
    if (m_buttons.size() == 1)
        SetCurrentTab(key);
    // Goes to the end of the row, which is right behind the button when position is -1.
    if (stretchAfter)
        m_pTabRow->addStretch();
    return true;
}

// The row's layout makes the widget a child of the border frame, which then owns it; this is how a
// button from CreateButton gets its parent.
bool CKXChatMainTab::InsertWidget(QWidget *widget, bool stretchAfter, int position)
{
    m_pTabRow->insertWidget(position, widget, 0);
    if (stretchAfter)
        m_pTabRow->addStretch();
    return true;
}

// Wider than a tab (89 against 68 base pixels) and with a pressed look of its own. The caller owns
// the button until it is put into a parent.
CKxPushButtonEx *CKXChatMainTab::CreateButton(
    const QString &textKey, const QString &iconPath, bool checkable)
{
    auto *button = new CKxPushButtonEx(nullptr);
    button->setText(translated(textKey));
    button->setFixedSize(scaled(89), scaled(34));
    button->SetButtonIcon(VL_BTN_NORMAL, QIcon(iconPath));
    button->setIconSize(QSize(scaled(22), scaled(22)));
    button->setCheckable(checkable);
    const QString openBottom = kOpenBottom.arg(kWhite, kCheckedBorder);
    button->SetButtonBGStyleSheet(VL_BTN_NORMAL, kClear);
    button->SetButtonBGStyleSheet(VL_BTN_HOVER, kRounded.arg(kWhite, kHoverBorder));
    button->SetButtonBGStyleSheet(VL_BTN_PRESSED, openBottom);
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED })
        button->SetTextColorAndSize(state, kBlack, scaled(12), false);
    if (checkable) {
        button->SetButtonBGStyleSheet(VL_BTN_CHECKED, openBottom);
        button->SetTextColorAndSize(VL_BTN_CHECKED, kBlack, scaled(12), false);
    }
    button->SetStyleToControl();
    return button;
}

// False only for an unknown key. With tab 1 current, a call for tab 2 unchecks button 1, checks
// button 2, raises page 2 and emits TabChanged(2); a repeated call for 2 emits nothing.
bool CKXChatMainTab::SetCurrentTab(int key)
{
    if (!m_pages.contains(key))
        return false;
    CKxPushButtonEx *button = Button(key);
    if (key == m_nCurrentKey) {
        // The click that led here has just toggled it off.
        if (button)
            button->setButtonChecked(true);
        return true;
    }
    QWidget *page = m_pages.value(key);
    // Leaves the current key, the checked button and the visible page alone, so the receiver
    // decides what the click does.
    if (!page) {
        emit TabClicked(key);
        return true;
    }
    // Skipped for the first tab, when the current key is still -1. That value is taken for "none"
    // and cannot serve as a tab's key.
    if (CKxPushButtonEx *old = Button(m_nCurrentKey)) {
        old->setButtonChecked(false);
        old->repaint();
    }
    m_nCurrentKey = key;
    if (button) {
        button->setButtonChecked(true);
        button->repaint();
    }
    m_pPageStack->setCurrentWidget(page);
    // Emitted last, so that receivers already get the new values from CurrentTab and CurrentPage.
    emit TabChanged(key);
    return true;
}

void CKXChatMainTab::SLOT_TabClick(int index)
{
    SetCurrentTab(index);
}

// Affects the button alone: if the tab is current, its page stays in view.
bool CKXChatMainTab::SetTabVisible(int key, bool visible)
{
    QWidget *button = m_buttons.value(key);
    if (!button)
        return false;
    button->setVisible(visible);
    return true;
}

void CKXChatMainTab::UpdateSkinColors()
{
    const QString openBottom = kOpenBottom.arg(kWhite, kCheckedBorder);
    const QString text = QStringLiteral("#000000");
    // Covers the tabs only; widgets put in through InsertWidget are not in this map and keep their
    // style. qAsConst keeps the loop from detaching the map.
    for (QWidget *widget : qAsConst(m_buttons)) {
        auto *button = qobject_cast<CKxPushButtonEx *>(widget);
        if (!button)
            continue;
        button->SetButtonBGStyleSheet(VL_BTN_CHECKED, openBottom);
        button->SetTextColorAndSize(VL_BTN_NORMAL, text, scaled(12), false);
        button->SetTextColorAndSize(VL_BTN_CHECKED, text, scaled(12), false);
        // Called once the state styles are set, as for the buttons when they are built.
        button->SetStyleToControl();
    }
}
