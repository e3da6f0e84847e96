/*
 * Turns a service number's menu records into a bar of buttons and one shared pop-up of
 * sub-entries. In both widgets a signal mapper turns a click into the entry's index, which a slot
 * checks against the stored list before use. The bar either emits the clicked entry itself or
 * refills the pop-up and places it above the button. An entry picked in the pop-up is passed on
 * through the bar, so an owner needs to listen to the bar's menuClicked alone.
 */
#include "servicenumbers/CKxSNMenu.h"

#include "controls/CKxPushButtonEx.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QResizeEvent>
#include <QSignalMapper>
#include <QSplitter>
#include <QSplitterHandle>

CKxSNSubMenu::CKxSNSubMenu(QWidget *parent)
    : CKxMenu(parent)
    , m_pMapper(new QSignalMapper(this))
{
    setBgImage(KxClient::skinPath(QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")));
    connect(m_pMapper, &QSignalMapper::mappedInt, this, &CKxSNSubMenu::SLOT_SubMenuClicked);
}

CKxSNSubMenu::~CKxSNSubMenu() = default;

// Replaces the actions of the entry shown before, since one pop-up serves the whole bar. Each new
// action is mapped to its position in m_subItems, so list and mappings have to be rebuilt
// together.
void CKxSNSubMenu::SetMenuItem(const CSNMenuItem &item)
{
    for (QAction *action : actions()) {
        m_pMapper->removeMappings(action);
        removeAction(action);
        // Deferred, so that an action stays valid while its own triggered signal is still being
        // delivered.
        action->deleteLater();
    }
    m_item = item;
    m_subItems = item.getSubItems();
    for (int i = 0; i < m_subItems.size(); ++i) {
        auto *action = new QAction(QString::fromStdString(m_subItems[i].getName()), this);
        addAction(action);
        connect(action, &QAction::triggered, m_pMapper, qOverload<>(&QSignalMapper::map));
        m_pMapper->setMapping(action, i);
    }
}

void CKxSNSubMenu::SLOT_SubMenuClicked(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_subItems.size())
        return;
    // The signal takes a non-const reference, so a copy goes out and a receiver that changes it
    // leaves m_subItems as it was.
    CSNMenuItem item = m_subItems[nIndex];
    emit menuClicked(item);
}

CKxSNMenu::CKxSNMenu(QWidget *parent)
    : QWidget(parent)
    , m_pMapper(new QSignalMapper(this))
    , m_pSplitter(new QSplitter(Qt::Horizontal, this))
    , m_pSubMenu(new CKxSNSubMenu(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pSplitter);
    m_pSplitter->setChildrenCollapsible(false);
    m_pSplitter->setHandleWidth(1);
    m_pSplitter->setStyleSheet(
        QStringLiteral("QSplitter::handle { background-color: rgb(174, 179, 186) }"));
    connect(m_pMapper, &QSignalMapper::mappedInt, this, &CKxSNMenu::SLOT_SubMenuClicked);
    connect(m_pSubMenu, &CKxSNSubMenu::menuClicked, this, &CKxSNMenu::SLOT_SubMenuItemClicked);
}

CKxSNMenu::~CKxSNMenu() = default;

void CKxSNMenu::SetMenu(const CSNCustomerMenu &menu)
{
    m_menu = menu;
    for (QWidget *button : qAsConst(m_buttons)) {
        m_pMapper->removeMappings(button);
        // Losing its parent takes the button out of the splitter at once. The new buttons then get
        // splitter indexes from 0, which the calls to handle(i) and setStretchFactor(i) rely on.
        button->setParent(nullptr);
        button->deleteLater();
    }
    m_buttons.clear();
    m_items = menu.getMenuItems();
    const QIcon icon(KxClient::skinPath(
        QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/NavigationMenu.png")));
    for (int i = 0; i < m_items.size(); ++i) {
        CKxPushButtonEx *button = CreateMenuButton(icon, icon, icon);
        button->setText(QString::fromStdString(m_items[i].getName()));
        connect(button, &QAbstractButton::clicked, m_pMapper, qOverload<>(&QSignalMapper::map));
        m_pMapper->setMapping(button, i);
        m_pSplitter->addWidget(button);
        m_buttons.append(button);
        // The dividers stay where the equal widths put them.
        if (QSplitterHandle *handle = m_pSplitter->handle(i))
            handle->setEnabled(false);
    }
    shareEqually();
}

// Equal widths, whatever the texts.
void CKxSNMenu::shareEqually()
{
    QList<int> sizes;
    for (int i = 0; i < m_buttons.size(); ++i) {
        m_pSplitter->setStretchFactor(i, 1);
        sizes << 1000;
    }
    // The splitter shares out its real width in proportion to these numbers, so 1000 is a weight
    // and not a pixel width: three buttons in a bar 300 wide get about 100 each.
    m_pSplitter->setSizes(sizes);
}

void CKxSNMenu::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    shareEqually();
}

CKxPushButtonEx *CKxSNMenu::CreateMenuButton(
    const QIcon &normal, const QIcon &pressed, const QIcon &hover)
{
    auto *button = new CKxPushButtonEx(this);
    button->SetButtonIcon(VL_BTN_NORMAL, normal);
    button->SetButtonIcon(VL_BTN_PRESSED, pressed);
    button->SetButtonIcon(VL_BTN_HOVER, hover);
    button->SetButtonIcon(VL_BTN_DISABLED, hover);
    button->setIconSize(QSize(KxClient::scaled(11), KxClient::scaled(10)));
    button->SetButtonBGStyleSheet(VL_BTN_NORMAL,
        QStringLiteral("border: none;background-color: %1;")
            .arg(QStringLiteral("rgba(255, 255, 255, 0)")));
    button->SetButtonBGStyleSheet(VL_BTN_HOVER,
        QStringLiteral(" border: none;background-color: %1;")
            .arg(QStringLiteral("rgba(0, 0, 0, 50)")));
    button->SetButtonBGStyleSheet(VL_BTN_PRESSED,
        QStringLiteral("border: none; background-color: %1;")
            .arg(QStringLiteral("rgba(0, 0, 0, 50)")));
    button->SetButtonBGStyleSheet(
        VL_BTN_DISABLED, QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    button->setFlat(true);
    const int size = KxClient::scaled(14);
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED })
        button->SetTextColorAndSize(state, QStringLiteral("rgb(102,102,102)"), size, false);
    button->SetStyleToControl();
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return button;
}

// Centres the pop-up over its button. With 3 buttons in a bar 300 wide, a pop-up 80 wide for index
// 1 goes to (100 - 80) / 2 + 100 = 110. A pop-up wider than the button gives a negative offset:
// 140 wide at index 0 starts at -20. Multiplying before dividing keeps rounding from adding up: at
// width 302, index 2 starts from 604 / 3 = 201 and not from 2 * 100.
QPoint CKxSNMenu::subMenuPosition(int index, int popupWidth) const
{
    const int n = m_buttons.size();
    if (n <= 0)
        return QPoint();
    const int w = width();
    return QPoint((w / n - popupWidth) / 2 + index * w / n, 0);
}

void CKxSNMenu::SLOT_SubMenuClicked(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_items.size())
        return;
    CSNMenuItem item = m_items[nIndex];
    if (item.getType() != 0 && item.getSubItems().isEmpty()) {
        emit menuClicked(item);
        return;
    }
    if (m_buttons.isEmpty())
        return;
    m_pSubMenu->SetMenuItem(item);
    // The size must follow the new actions before width and height are read for the position.
    m_pSubMenu->adjustSize();
    QPoint at = mapToGlobal(subMenuPosition(nIndex, m_pSubMenu->width()));
    // The mapped point lies on the bar's top edge, so going up by the pop-up's height makes its
    // bottom touch the bar: top edge 700 and height 90 give 610.
    at.ry() -= m_pSubMenu->height();
    m_pSubMenu->move(at);
    m_pSubMenu->show();
}

void CKxSNMenu::SLOT_SubMenuItemClicked(CSNMenuItem &menuInfo)
{
    emit menuClicked(menuInfo);
}
