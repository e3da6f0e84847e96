/*
 * Ties a stack of pages to a row of tab buttons below it through integer keys. Two maps hold the
 * page and the button of each key, and a signal mapper turns a button click into its key, which
 * SLOT_TabClick passes to SetCurrentTab. That call moves the check mark, raises the page and then
 * emits TabChanged. A key may have a null page: its button is not checkable, and selecting it
 * leaves the stack as it is while currentPage() returns null.
 */
#include "input/CKXEMotionTab.h"

#include "controls/CKxPushButtonEx.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QSignalMapper>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QString kTabFrame = QStringLiteral("emotiontabframe");

int scaled(int size)
{
    return int(size * KxClient::uiFactor());
}

QString roundedTop(const QString &color)
{
    return QStringLiteral("border-top-left-radius:4px; border-top-right-radius:4px; "
                          "border-width: 0px; border-style: solid; border-color: %1; "
                          "background-color: %1;")
        .arg(color);
}

} // namespace

CKXEMotionTab::CKXEMotionTab(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *pages = new QWidget(this);
    m_pPageStack = new QStackedLayout(pages);
    m_pPageStack->setContentsMargins(0, 0, 0, 0);
    m_pPageStack->setSpacing(0);
    layout->addWidget(pages);
    layout->addSpacing(10);
    m_pTabFrame = new QFrame(this);
    m_pTabFrame->setObjectName(kTabFrame);
    m_pTabFrame->setFixedHeight(scaled(38));
    m_pTabRow = new QHBoxLayout(m_pTabFrame);
    m_pTabRow->setContentsMargins(0, 0, 0, 0);
    m_pTabRow->setSpacing(0);
    layout->addWidget(m_pTabFrame);
    UpdateSkinColors();
    m_pTabMapper = new QSignalMapper(this);
    connect(m_pTabMapper, &QSignalMapper::mappedInt, this, &CKXEMotionTab::SLOT_TabClick);
}

CKXEMotionTab::~CKXEMotionTab()
{
    delete m_pTabMapper;
    m_pTabMapper = nullptr;
}

void CKXEMotionTab::UpdateSkinColors()
{
    // The selector names the frame, so the colour does not spread to the buttons inside it.
    m_pTabFrame->setStyleSheet(QStringLiteral("QFrame#%2 { background-color: %1; }")
                                   .arg(CSkinStyle::getLightSkinColorString(), kTabFrame));
}

CKxPushButtonEx *CKXEMotionTab::CreateTabButton(
    const QString &iconPath, const QString &text, bool checkable, QSize size, QSize iconSize)
{
    auto *button = new CKxPushButtonEx(nullptr);
    // Inside the pop-up dialog a push button would take the default button's frame.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(checkable);
    button->setText(text);
    button->setFixedSize(size);
    button->SetButtonIcon(VL_BTN_NORMAL, QIcon(iconPath));
    button->SetButtonBGStyleSheet(
        VL_BTN_NORMAL, QStringLiteral("background-color: rgba(255, 255, 255, 0); border: none;"));
    button->SetTextColorAndSize(VL_BTN_NORMAL, QStringLiteral("rgb(128,128,0)"), 12, false);
    button->SetButtonBGStyleSheet(
        VL_BTN_HOVER, roundedTop(QStringLiteral("rgba(128, 128, 128, 66)")));
    button->SetTextColorAndSize(VL_BTN_HOVER, QStringLiteral("rgb(192,192,0)"), 12, false);
    button->SetButtonBGStyleSheet(
        VL_BTN_PRESSED, roundedTop(CSkinStyle::getLightSkinColorString()));
    button->SetTextColorAndSize(VL_BTN_PRESSED, QStringLiteral("rgb(0,0,0)"), 12, false);
    if (checkable) {
        button->SetButtonBGStyleSheet(
            VL_BTN_CHECKED, roundedTop(QStringLiteral("rgb(200,200,255)")));
        button->SetTextColorAndSize(VL_BTN_CHECKED, QStringLiteral("rgb(0,0,0)"), 12, false);
    }
    button->SetStyleToControl();
    button->setIconSize(iconSize);
    return button;
}

bool CKXEMotionTab::AddTab(int key, const QString &text, const QString &toolTip,
    const QString &iconPath, QWidget *page, bool stretchAfter)
{
    if (!InsertTab(-1, key, text, toolTip, iconPath, page))
        return false;
    // The stretch pushes later buttons to the far end and counts as an item of the row: with A,
    // stretch, B, InsertTab position 1 lies before the stretch and 2 after it.
    if (stretchAfter)
        m_pTabRow->addStretch();
    return true;
}

bool CKXEMotionTab::InsertTab(int position, int key, const QString &text, const QString &toolTip,
    const QString &iconPath, QWidget *page)
{
    // A key in use is refused before anything changes, so the page stays with the caller.
    if (m_pages.contains(key))
        return false;
    // Null pages are stored too, because SetCurrentTab tests this map to see whether a key exists.
    m_pages.insert(key, page);
    CKxPushButtonEx *button = CreateTabButton(iconPath, text, page != nullptr,
        QSize(scaled(38), scaled(38)), QSize(scaled(32), scaled(32)));
    m_buttons.insert(key, button);
    button->setToolTip(toolTip);
    if (position < 0)
        m_pTabRow->addWidget(button, 0, Qt::AlignCenter);
    else
        m_pTabRow->insertWidget(position, button, 0, Qt::AlignCenter);
    m_pTabMapper->setMapping(button, key);
    connect(button, &QPushButton::clicked, m_pTabMapper,
        static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map));
    if (page)
        m_pPageStack->addWidget(page);
    return true;
}

// Detaches the page without deleting it, so it is left to the caller, while the button is
// destroyed. Returns the next higher key, or 0 if there is none: with keys 1, 3 and 5, removing 3
// gives 5 and removing 5 gives 0.
int CKXEMotionTab::RemoveTab(int key)
{
    if (QWidget *page = m_pages.take(key)) {
        m_pPageStack->removeWidget(page);
        page->setParent(nullptr);
    }
    if (QWidget *button = m_buttons.take(key)) {
        m_pTabMapper->removeMappings(button);
        delete button;
    }
    const auto next = m_pages.upperBound(key);
    return next == m_pages.end() ? 0 : next.key();
}

bool CKXEMotionTab::SetCurrentTab(int key)
{
    if (!m_pages.contains(key))
        return false;
    // A click toggles a checkable button by itself, so a click on the current tab has unchecked
    // it; the mark is set again here, and TabChanged is not emitted.
    if (key == m_nCurrentKey) {
        SetTabChecked(m_buttons.value(key), true);
        return true;
    }
    // A negative current key stands for no tab, so a key has to be zero or higher for its mark to
    // be removed.
    if (m_nCurrentKey >= 0)
        SetTabChecked(m_buttons.value(m_nCurrentKey), false);
    // Stored before the signal, so a slot that calls currentPage() gets the new page.
    m_nCurrentKey = key;
    SetTabChecked(m_buttons.value(key), true);
    if (QWidget *page = m_pages.value(key))
        m_pPageStack->setCurrentWidget(page);
    emit TabChanged(key);
    return true;
}

void CKXEMotionTab::SetTabChecked(QWidget *button, bool checked)
{
    // The cast of a null button gives null, so the key of a removed tab has no effect here.
    if (auto *push = qobject_cast<CKxPushButtonEx *>(button))
        push->setButtonChecked(checked);
}

void CKXEMotionTab::SLOT_TabClick(int index)
{
    SetCurrentTab(index);
}

QWidget *CKXEMotionTab::currentPage() const
{
    return m_pages.value(m_nCurrentKey);
}
