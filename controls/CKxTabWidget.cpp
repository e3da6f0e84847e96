/*
 * Pairs a row of tab buttons with a stack of pages, where a tab and its page share one index.
 * AddTab and RemoveTab change the bar layout, m_tabs and the stack in step, then call
 * SetCurrentIndex while a tab is left; it renumbers the tabs, moves the checked state and raises
 * the page. A click takes the same path and is then reported by tabClicked. The per-tab setters
 * find their tab with tabAt and do nothing for an index out of range.
 */
#include "controls/CKxTabWidget.h"

#include "controls/CCustomTabButton.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTabBgWidget.h"
#include "controls/ControlsLog.h"

#include <QBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QStyleOption>

namespace {

constexpr int kTabBarHeight = 40;

} // namespace

CKxTabWidget::CKxTabWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pTabBar = new CKxTabBgWidget(this);
    m_pTabBar->setFixedHeight(kTabBarHeight);
    m_pTabBarLayout = new QHBoxLayout(m_pTabBar);
    m_pTabBarLayout->setSpacing(0);
    m_pTabBarLayout->setContentsMargins(0, 0, 0, 0);
    m_pPages = new QStackedLayout;
    layout->addWidget(m_pTabBar);
    layout->addLayout(m_pPages);
}

CCustomTabButton *CKxTabWidget::tabAt(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index) : nullptr;
}

QWidget *CKxTabWidget::widget(int index) const
{
    return tabAt(index) ? m_pPages->widget(index) : nullptr;
}

void CKxTabWidget::AddTab(const QString &text, QWidget *page)
{
    if (!page) {
        // The pages stay in step with the tabs: an empty one stands in.
        qCWarning(lcKxControls) << "tab" << text << "added without a page";
        page = new QWidget;
    }
    auto *tab = new CCustomTabButton(m_pTabBar);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(tab, &CCustomTabButton::clicked, this, &CKxTabWidget::on_tabbar_clicked);
    tab->setText(text);
    const int index = m_tabs.size();
    tab->setIndex(index);
    // Tabs fill the first places of the bar layout, so inserting at the tab count keeps a new tab
    // ahead of any stretch: with two tabs and a stretch at place 2, the tab takes 2 and the
    // stretch moves to 3.
    m_pTabBarLayout->insertWidget(index, tab);
    m_tabs.append(tab);
    // The page is owned from here on: RemoveTab and Clear delete it.
    m_pPages->addWidget(page);
    SetCurrentIndex(index);
}

void CKxTabWidget::RemoveTab(int index)
{
    CCustomTabButton *tab = tabAt(index);
    if (!tab)
        return;
    m_pTabBarLayout->removeWidget(tab);
    // Taken out before the delete, so m_tabs holds no dangling pointer. The stack is still
    // unchanged, so the same index finds the matching page below.
    m_tabs.removeAt(index);
    delete tab;
    QWidget *page = m_pPages->widget(index);
    m_pPages->removeWidget(page);
    delete page;
    // Selects the left neighbour, whichever tab was current: removing 2 selects 1, removing 0
    // selects the new 0. The call also renumbers the tabs that moved up.
    if (!m_tabs.isEmpty())
        SetCurrentIndex(qMax(index - 1, 0));
}

void CKxTabWidget::Clear()
{
    for (CCustomTabButton *tab : qAsConst(m_tabs)) {
        m_pTabBarLayout->removeWidget(tab);
        delete tab;
    }
    m_tabs.clear();
    while (QWidget *page = m_pPages->widget(0)) {
        m_pPages->removeWidget(page);
        delete page;
    }
}

void CKxTabWidget::SetCurrentIndex(int index)
{
    if (!tabAt(index))
        return;
    m_nCurrentIndex = index;
    // The bar hides after the first AddTab and comes back with the second.
    m_pTabBar->setVisible(m_tabs.size() != 1);
    for (int j = 0; j < m_tabs.size(); ++j) {
        CCustomTabButton *tab = m_tabs.at(j);
        tab->setIndex(j);
        tab->setVisible(true);
        CKxPushButtonEx *button = tab->getButton();
        // Only the new current button and one still checked are restyled. The checked flag changes
        // first because ReloadButtonIcon picks the look from it.
        if (j == index) {
            button->setChecked(true);
            tab->setArrowVisible(true);
            button->ReloadButtonIcon();
        } else if (button->isChecked()) {
            button->setChecked(false);
            tab->setArrowVisible(false);
            button->ReloadButtonIcon();
        }
    }
    m_pPages->setCurrentIndex(index);
}

void CKxTabWidget::SetCurrentWidget(QWidget *page)
{
    if (!page)
        return;
    // indexOf gives -1 for a page not in the stack, which SetCurrentIndex ignores.
    SetCurrentIndex(m_pPages->indexOf(page));
}

void CKxTabWidget::addStretch(int stretch)
{
    m_pTabBarLayout->addStretch(stretch);
}

void CKxTabWidget::setSpacing(int spacing)
{
    m_pTabBarLayout->setSpacing(spacing);
}

void CKxTabWidget::setMargin(int margin)
{
    m_pTabBarLayout->setContentsMargins(margin, margin, margin, margin);
}

// Hides QWidget's method of the same name, which is not virtual: a call through a QWidget pointer
// sets the widget's own margins, not the bar's.
void CKxTabWidget::setContentsMargins(int left, int top, int right, int bottom)
{
    m_pTabBarLayout->setContentsMargins(left, top, right, bottom);
}

void CKxTabWidget::setTabBarHeight(int height)
{
    m_pTabBar->setFixedHeight(height);
}

void CKxTabWidget::setTabbarColor(QColor color)
{
    m_pTabBar->setFillColor(color);
}

void CKxTabWidget::setTabBarBorderColor(QColor color, QRect widths)
{
    // The edges of the QRect are read, not its size: QRect(0, 0, 3, 1) gives a right width of 2
    // and a bottom width of 0.
    m_pTabBar->setBorder(color, widths.left(), widths.top(), widths.right(), widths.bottom());
}

void CKxTabWidget::setTabbarBgImage(const QString &image)
{
    m_pTabBar->setBackgroundImage(image, 2, 0, 1, -1);
}

bool CKxTabWidget::SetButtonBGStyleSheet(int index, VL_BTN_STATE state, const QString &sheet)
{
    CCustomTabButton *tab = tabAt(index);
    return tab && tab->getButton()->SetButtonBGStyleSheet(state, sheet);
}

bool CKxTabWidget::SetTextColorAndSize(
    int index, VL_BTN_STATE state, const QString &color, int size)
{
    CCustomTabButton *tab = tabAt(index);
    if (!tab)
        return false;
    // True means only that the tab exists; whether the button accepts the state is not reported.
    tab->getButton()->SetTextColorAndSize(state, color, size, false);
    return true;
}

void CKxTabWidget::SetTextAlign(int index, VL_BTN_TEXT_ALIGN align)
{
    if (CCustomTabButton *tab = tabAt(index))
        tab->getButton()->SetTextAlign(align);
}

void CKxTabWidget::SetTabColor(int index, const QString &color, VL_BTN_STATE state)
{
    if (CCustomTabButton *tab = tabAt(index))
        tab->getButton()->SetButtonBGColor(state, color, 0);
}

namespace {

// A size with both sides above 0 fixes the button's size; any other leaves it free.
void fixButtonSize(CCustomTabButton *tab, QSize size)
{
    if (size.width() > 0 && size.height() > 0)
        tab->getButton()->setFixedSize(size);
}

} // namespace

void CKxTabWidget::SetTabBorderImg(
    int index, const QString &image, VL_BTN_STATE state, QSize size, int width)
{
    if (CCustomTabButton *tab = tabAt(index)) {
        tab->getButton()->SetButtonBGImage(state, image, width);
        fixButtonSize(tab, size);
    }
}

void CKxTabWidget::SetTabImg(int index, const QString &image, VL_BTN_STATE state, QSize size)
{
    if (CCustomTabButton *tab = tabAt(index)) {
        tab->getButton()->SetButtonImage(state, image);
        fixButtonSize(tab, size);
    }
}

void CKxTabWidget::SetTabIcon(int index, const QString &path, VL_BTN_STATE state, QSize iconSize)
{
    CCustomTabButton *tab = tabAt(index);
    if (!tab)
        return;
    tab->getButton()->SetButtonIcon(state, QIcon(path));
    // The icon size belongs to the button, so the last call sets it for the icons of all states.
    tab->getButton()->setIconSize(iconSize);
}

void CKxTabWidget::SetTabButtonSize(int index, QSize size)
{
    CCustomTabButton *tab = tabAt(index);
    if (!tab)
        return;
    // -1 leaves a side alone: a default QSize changes nothing, and QSize(80, -1) fixes only the
    // width.
    if (size.width() != -1)
        tab->getButton()->setFixedWidth(size.width());
    if (size.height() != -1)
        tab->getButton()->setFixedHeight(size.height());
}

void CKxTabWidget::setTabSize(int index, QSizeF size)
{
    CCustomTabButton *tab = tabAt(index);
    if (!tab)
        return;
    // Fractions are cut off before the test: 80.9 becomes 80, and -1.0 still leaves the side
    // alone.
    const int width = int(size.width());
    const int height = int(size.height());
    if (width != -1)
        tab->setFixedWidth(width);
    if (height != -1)
        tab->setFixedHeight(height);
}

void CKxTabWidget::SetTabBgImage(int index, const QString &image)
{
    CCustomTabButton *tab = tabAt(index);
    if (!tab)
        return;
    // The name ties the rule to the tab, so labels inside it do not take the picture. Tabs can
    // share it because each has its own sheet.
    const QString name = QStringLiteral("tabwidget_tabbutton_name");
    tab->setObjectName(name);
    tab->setStyleSheet(QStringLiteral("QLabel#%2{%1}")
                           .arg(QStringLiteral("border-left-width: 2px;border-right-width: "
                                               "2px;border-image:url(%1);")
                                    .arg(image),
                               name));
}

void CKxTabWidget::SetStyleToControl(int index)
{
    if (CCustomTabButton *tab = tabAt(index))
        tab->getButton()->SetStyleToControl();
}

void CKxTabWidget::SetShowFlag(int index, bool show)
{
    if (CCustomTabButton *tab = tabAt(index))
        tab->setShowFlag(show);
}

void CKxTabWidget::SetTooltip(int index, const QString &tip)
{
    if (CCustomTabButton *tab = tabAt(index))
        tab->setToolTip(tip);
}

void CKxTabWidget::setText(int index, const QString &text)
{
    if (CCustomTabButton *tab = tabAt(index))
        tab->getButton()->setText(text);
}

void CKxTabWidget::SetTabSelectedArrowImg(
    int index, const QString &sideColor, const QString &arrowColor, QSize size, int bottomMargin)
{
    if (CCustomTabButton *tab = tabAt(index))
        tab->setArrowImage(sideColor, arrowColor, size, bottomMargin);
}

void CKxTabWidget::setTabVisiable(int index, bool visible)
{
    // The tab stays in m_tabs, so the other indexes do not shift.
    if (CCustomTabButton *tab = tabAt(index))
        tab->setCollapsed(!visible);
}

// An empty handler leaves the event accepted, so a press here does not go on to the parent widget.
void CKxTabWidget::mousePressEvent(QMouseEvent *)
{
}

void CKxTabWidget::paintEvent(QPaintEvent *)
{
    // A QWidget subclass has to draw PE_Widget itself for a style sheet background to show.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CKxTabWidget::on_tabbar_clicked(int index)
{
    // The page is switched before the signal, so slots see the new one. SetCurrentIndex called
    // from code does not emit it.
    SetCurrentIndex(index);
    emit tabClicked(index);
}
