#pragma once

#include "controls/CKxButton.h"
#include "controls/KxControlsGlobal.h"

#include <QList>
#include <QWidget>

class CCustomTabButton;
class CKxTabBgWidget;
class QHBoxLayout;
class QStackedLayout;

// The tab control of the main, chat and group windows: a painted bar of skinned, checkable tab
// buttons above a stack of pages, one page per tab. Every operation that takes a tab index
// does nothing (or returns false or null) for an index outside the tabs.
class KXCONTROLS_EXPORT CKxTabWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CKxTabWidget(QWidget *parent = nullptr);

    // Adds a tab and its page at the end and makes it current.
    void AddTab(const QString &text, QWidget *page);
    // Deletes the tab and its page; the tab before it becomes current (the first one when the
    // first went). Removing the last tab leaves the current index as it was.
    void RemoveTab(int index);
    // Deletes every tab and page; the current index is left as it was.
    void Clear();
    // -1 before the first tab.
    int CurrentIndex() const { return m_nCurrentIndex; }
    void SetCurrentIndex(int index);
    void SetCurrentWidget(QWidget *page);
    int count() const { return m_tabs.size(); }
    QWidget *widget(int index) const;
    CCustomTabButton *tabAt(int index) const;

    // The tab bar's layout, for stretches and extra widgets after the tabs.
    QHBoxLayout *getTabWidgetLayout() const { return m_pTabBarLayout; }
    void addStretch(int stretch = 0);
    void setSpacing(int spacing);
    void setMargin(int margin);
    void setContentsMargins(int left, int top, int right, int bottom);
    void setTabBarHeight(int height);
    void setTabbarColor(QColor color);
    // The border widths are the left(), top(), right() and bottom() of `widths`.
    void setTabBarBorderColor(QColor color, QRect widths);
    void setTabbarBgImage(const QString &image);

    bool SetButtonBGStyleSheet(int index, VL_BTN_STATE state, const QString &sheet);
    bool SetTextColorAndSize(int index, VL_BTN_STATE state, const QString &color, int size);
    void SetTextAlign(int index, VL_BTN_TEXT_ALIGN align);
    void SetTabColor(int index, const QString &color, VL_BTN_STATE state);
    // A size with both sides above 0 also fixes the button's size.
    void SetTabBorderImg(
        int index, const QString &image, VL_BTN_STATE state, QSize size, int width);
    void SetTabImg(int index, const QString &image, VL_BTN_STATE state, QSize size);
    void SetTabIcon(int index, const QString &path, VL_BTN_STATE state, QSize iconSize);
    // A side of -1 is left free.
    void SetTabButtonSize(int index, QSize size);
    void setTabSize(int index, QSizeF size);
    void SetTabBgImage(int index, const QString &image);
    void SetStyleToControl(int index);
    void SetShowFlag(int index, bool show);
    void SetTooltip(int index, const QString &tip);
    // The text of the tab's button.
    void setText(int index, const QString &text);
    void SetTabSelectedArrowImg(int index, const QString &sideColor, const QString &arrowColor,
        QSize size, int bottomMargin);
    // Hides the tab by shrinking it to 0 x 1 pixels; showing it gives back the size limits it
    // had before.
    void setTabVisiable(int index, bool visible);

signals:
    void tabClicked(int nIndex);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_tabbar_clicked(int index);

private:
    QList<CCustomTabButton *> m_tabs;
    CKxTabBgWidget *m_pTabBar = nullptr;
    QHBoxLayout *m_pTabBarLayout = nullptr;
    QStackedLayout *m_pPages = nullptr;
    int m_nCurrentIndex = -1;
};
