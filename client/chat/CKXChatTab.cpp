/*
 * Runs a tab bar whose tabs can be hidden, closed and brought back, over a stack of pages.
 * Everything is looked up by an integer key: the item, the page and a flag for whether the tab
 * counts as shown. An item's click goes through one signal mapper to ShowTab; its close button
 * goes through a second one to the owner's consent and then HideTab. Both paths finish by checking
 * whether a single tab is left that wants the bar hidden, and both may change the fixed width of
 * the whole widget.
 */
#include "chat/CKXChatTab.h"

#include "chat/IChatTabOwner.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"

#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QSignalMapper>
#include <QStackedLayout>
#include <QVBoxLayout>

using KxClient::scaled;

namespace {

const QString kBlack = QStringLiteral("rgb(0,0,0)");
const QString kLineColour = QStringLiteral("#d0d3da");

// Has only a bottom border, which carries the line under the items on to the right edge.
QString fillerSheet()
{
    return QStringLiteral(
        "QPushButton {background-color: %1; color:%2;  font-size:%3px; font-family:%4; "
        "border-bottom-width:1px; border-style: solid; border-radius: 0px; border-color: %5;}")
        .arg(CSkinStyle::getBackgroundColor(), kBlack, QString::number(scaled(14)),
            CSkinStyle::getFontName(), kLineColour);
}

QString itemSheet()
{
    // The padding comes first in the text but is %6, the last argument. The right border divides
    // an item from its neighbour.
    return QStringLiteral(
        "QPushButton {text-align:left; padding-left: %6px; background-color: %1; color:%2;  "
        "font-size:%3px; font-family:%4; border-right-width:1px;border-bottom-width:1px;"
        "border-style: solid; border-radius: 0px; border-color: %5;}")
        .arg(CSkinStyle::getBackgroundColor(), kBlack, QString::number(scaled(14)),
            CSkinStyle::getFontName(), kLineColour, QString::number(scaled(11)));
}

} // namespace

// Both widths are kept in base pixels; the tab bar scales them when it applies them and takes 0 as
// "leave the width alone".
CKXChatTabItem::CKXChatTabItem(const QString &textKey, bool hideBarWhenAlone, bool closable,
    int shownWidth, int aloneWidth, QWidget *parent)
    : CKxPushButton(parent)
    , m_strTextKey(textKey)
    , m_bClosable(closable)
    , m_bHideBarWhenAlone(hideBarWhenAlone)
    , m_nShownWidth(shownWidth)
    , m_nAloneWidth(aloneWidth)
{
    setFixedSize(scaled(120), scaled(32));
    if (closable) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(scaled(21), 0, scaled(10), 0);
        layout->setSpacing(0);
        // Pushes the close button to the right edge; the caption is drawn by the item itself,
        // aligned left.
        layout->addStretch();
        m_pCloseButton = new CKxPushButton(this);
        m_pCloseButton->setFixedSize(scaled(11), scaled(11));
        const QString base = QStringLiteral(":/ChatDialog");
        m_pCloseButton->SetButtonBGImage(VL_BTN_NORMAL,
            KxClient::skinPath(base, QStringLiteral("/ChatDialog/TabCloseBtn_Normal.png")), 4);
        m_pCloseButton->SetButtonBGImage(VL_BTN_HOVER,
            KxClient::skinPath(base, QStringLiteral("/ChatDialog/TabCloseBtn_Over.png")), 4);
        m_pCloseButton->SetButtonBGImage(VL_BTN_PRESSED,
            KxClient::skinPath(base, QStringLiteral("/ChatDialog/TabCloseBtn_Down.png")), 4);
        m_pCloseButton->SetStyleToControl();
        layout->addWidget(m_pCloseButton);
        // A click on the close button goes to that child and not to the item, so closing a tab
        // does not select it first.
        connect(
            m_pCloseButton, &QAbstractButton::clicked, this, &CKXChatTabItem::SLOT_CloseBtnClick);
    }
    ApplyStyle();
    RetranslateUi();
}

CKXChatTabItem::~CKXChatTabItem() = default;

// The key is kept instead of the translated text, so the caption can be fetched again in another
// language.
void CKXChatTabItem::RetranslateUi()
{
    setText(Localizer::GetInstance()->Translate(m_strTextKey));
}

// Reads the skin's values afresh on each call, so calling it again after a skin change is enough.
void CKXChatTabItem::ApplyStyle()
{
    QFont itemFont = font();
    itemFont.setPixelSize(scaled(14));
    setFont(itemFont);
    setStyleSheet(itemSheet());
}

void CKXChatTabItem::SLOT_CloseBtnClick()
{
    emit CloseClicked();
}

void CKXChatTabItem::changeEvent(QEvent *event)
{
    // The Localizer must already be on the new language when this event comes, as the caption is
    // fetched at once.
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    CKxPushButton::changeEvent(event);
}

CKXChatTab::CKXChatTab(IChatTabOwner *owner, QWidget *parent)
    : QWidget(parent)
    , m_pTabMapper(new QSignalMapper(this))
    , m_pCloseMapper(new QSignalMapper(this))
    , m_pOwner(owner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pBar = new QFrame(this);
    m_pBar->setFixedHeight(scaled(32));
    m_pTabRow = new QHBoxLayout(m_pBar);
    m_pTabRow->setContentsMargins(0, 0, 0, 0);
    m_pTabRow->setSpacing(0);
    m_pFiller = new CKxPushButton(m_pBar);
    // Disabled because it only fills the rest of the row. It has to stay the last item: AddTab
    // counts on that.
    m_pFiller->setEnabled(false);
    m_pFiller->setFixedHeight(scaled(32));
    applyFillerStyle();
    m_pTabRow->addWidget(m_pFiller, 1);
    layout->addWidget(m_pBar);
    m_pPageStack = new QStackedLayout;
    m_pPageStack->setContentsMargins(0, 0, 0, 0);
    m_pPageStack->setSpacing(0);
    layout->addLayout(m_pPageStack, 1);
    connect(m_pTabMapper, &QSignalMapper::mappedInt, this, &CKXChatTab::SLOT_TabClick);
    connect(m_pCloseMapper, &QSignalMapper::mappedInt, this, &CKXChatTab::SLOT_TabCloseClick);
}

CKXChatTab::~CKXChatTab() = default;

QWidget *CKXChatTab::CurrentPage() const
{
    return m_pPageStack->currentWidget();
}

void CKXChatTab::applyFillerStyle()
{
    m_pFiller->setStyleSheet(fillerSheet());
}

// Only ever hides the bar, and its result tells ShowTab whether to show it instead. With tabs 1
// and 2, hiding 2 leaves a count of 1, so tab 1's wish decides. A key of -1 finds no item and
// gives false.
bool CKXChatTab::hideBarIfAlone(int key)
{
    CKXChatTabItem *item = m_items.value(key);
    if (!item || VisibleTabCount() != 1 || !item->HidesBarWhenAlone())
        return false;
    m_pBar->hide();
    if (item->AloneWidth() != 0)
        setFixedWidth(scaled(item->AloneWidth()));
    return true;
}

bool CKXChatTab::AddTab(int key, const QString &textKey, QWidget *page, bool hideBarWhenAlone,
    bool closable, bool visible, int shownWidth, int aloneWidth)
{
    if (m_pages.contains(key))
        return false;
    // This flag is kept apart from the widget's isVisible, which is false as long as the window
    // itself is not shown.
    m_visible.insert(key, false);
    m_pages.insert(key, page);
    auto *item = new CKXChatTabItem(textKey, hideBarWhenAlone, closable, shownWidth, aloneWidth);
    m_items.insert(key, item);
    // After the existing items, before the filler.
    m_pTabRow->insertWidget(m_pTabRow->count() - 1, item, 0);
    m_pTabMapper->setMapping(item, key);
    connect(item, &QAbstractButton::clicked, m_pTabMapper, qOverload<>(&QSignalMapper::map));
    if (closable) {
        // Mapped on the item and not on its close button, since the item is the sender of
        // CloseClicked.
        m_pCloseMapper->setMapping(item, key);
        connect(
            item, &CKXChatTabItem::CloseClicked, m_pCloseMapper, qOverload<>(&QSignalMapper::map));
    }
    if (page)
        m_pPageStack->addWidget(page);
    if (m_items.size() == 1) {
        ShowTab(key);
        // ShowTab ends by applying the shown width; this puts the alone width back on top. With
        // 300 shown and 200 alone, the first tab ends up at scaled(200).
        if (hideBarWhenAlone) {
            m_pBar->hide();
            if (aloneWidth != 0)
                setFixedWidth(scaled(aloneWidth));
        }
    }
    // Has to follow the first-tab branch, because ShowTab marks the tab as shown.
    if (!visible) {
        item->hide();
        m_visible[key] = false;
    } else {
        // Its item shows: counted as shown, so that hiding and the next-tab choice see it.
        m_visible[key] = true;
    }
    return true;
}

bool CKXChatTab::ShowTab(int key)
{
    if (!m_pages.contains(key))
        return false;
    CKXChatTabItem *item = m_items.value(key);
    m_nCurrentKey = key;
    item->show();
    // Set before the check below, which counts these flags.
    m_visible[key] = true;
    // A tab without a page becomes current but leaves the previous page in view.
    if (QWidget *page = m_pages.value(key))
        m_pPageStack->setCurrentWidget(page);
    if (!hideBarIfAlone(key))
        m_pBar->show();
    // Applied after the alone width, so it has the last word in this method when both are set.
    if (item->ShownWidth() != 0)
        setFixedWidth(scaled(item->ShownWidth()));
    return true;
}

bool CKXChatTab::HideTab(int key)
{
    if (!m_pages.contains(key))
        return false;
    // No tab is current, so the call just reports that; the result is still true because the key
    // is known.
    if (m_nCurrentKey == -1) {
        emit NoTabIsShow();
        return true;
    }
    m_items.value(key)->hide();
    m_visible[key] = false;
    if (key == m_nCurrentKey) {
        // With tabs 1 and 2 shown and 1 current, hiding 1 finds 2 and makes it current. If none is
        // left, the key becomes -1 and the hidden tab's page stays in the stack.
        const int next = NextVisibleTab(key);
        if (next == -1) {
            m_nCurrentKey = -1;
            emit NoTabIsShow();
            return true;
        }
        ShowTab(next);
    }
    // Needed when another tab than the current one was hidden, and after ShowTab to let the alone
    // width win over the shown width.
    hideBarIfAlone(m_nCurrentKey);
    return true;
}

// Takes the first shown tab in the map's order, which need not be the order in the bar.
int CKXChatTab::NextVisibleTab(int key) const
{
    for (auto it = m_visible.constBegin(); it != m_visible.constEnd(); ++it)
        if (it.value() && it.key() != key)
            return it.key();
    return -1;
}

int CKXChatTab::VisibleTabCount() const
{
    int count = 0;
    for (bool shown : m_visible)
        count += shown ? 1 : 0;
    return count;
}

void CKXChatTab::UpdateSkinColors()
{
    applyFillerStyle();
    for (CKXChatTabItem *item : qAsConst(m_items))
        item->ApplyStyle();
}

void CKXChatTab::SLOT_TabClick(int index)
{
    ShowTab(index);
}

void CKXChatTab::SLOT_TabCloseClick(int index)
{
    if (!m_pages.contains(index))
        return;
    // The owner can refuse, and nothing changes then; without an owner every close goes through.
    if (m_pOwner && !m_pOwner->CanCloseTab(index))
        return;
    // Closing only hides: item, page and mappings remain, so ShowTab can bring the tab back. For
    // the last tab NoTabIsShow is emitted before TabIsClose.
    HideTab(index);
    emit TabIsClose(index);
}
