#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class CKxPushButtonEx;
class QFrame;
class QHBoxLayout;
class QSignalMapper;
class QStackedLayout;

// The main tab bar of group and discussion windows: rounded-top tab buttons in a row over a
// stack of pages. The row may also hold plain buttons that are not tabs. A tab without a page
// reports its clicks (TabClicked) instead of changing the page. The first tab added becomes
// current by itself. GUI thread.
class CKXChatMainTab : public QWidget
{
    Q_OBJECT
public:
    explicit CKXChatMainTab(QWidget *parent = nullptr);
    ~CKXChatMainTab() override;

    // False when the bar holds the key already. position -1 appends; icon sizes are base sizes.
    bool AddTab(int key, const QString &textKey, QWidget *page, bool stretchAfter,
        const QString &iconPath, const QString &checkedIconPath, int iconWidth, int iconHeight,
        int position = -1);
    // Any widget into the tab row (no key, no page); position -1 appends. Returns true.
    bool InsertWidget(QWidget *widget, bool stretchAfter, int position = -1);
    // A plain button in the tab style for InsertWidget; added nowhere, without parent.
    CKxPushButtonEx *CreateButton(const QString &textKey, const QString &iconPath, bool checkable);
    bool SetCurrentTab(int key);
    // False for a key the bar does not hold.
    bool SetTabVisible(int key, bool visible);
    // Re-styles the tabs after a skin change.
    void UpdateSkinColors();

    int CurrentTab() const { return m_nCurrentKey; }
    bool HasTab(int key) const { return m_pages.contains(key); }
    QWidget *Page(int key) const { return m_pages.value(key); }
    QWidget *CurrentPage() const;
    CKxPushButtonEx *Button(int key) const;
    QFrame *BorderFrame() const { return m_pBorderFrame; }
    QHBoxLayout *TabRow() const { return m_pTabRow; }

signals:
    void TabChanged(int nIndex);
    void TabClicked(int nIndex);

public slots:
    void SLOT_TabClick(int index);

private:
    QHBoxLayout *m_pTabRow = nullptr;
    int m_nCurrentKey = -1;
    QMap<int, QWidget *> m_pages;
    QMap<int, QWidget *> m_buttons;
    QSignalMapper *m_pTabMapper = nullptr;
    QStackedLayout *m_pPageStack = nullptr;
    QFrame *m_pBorderFrame = nullptr;
};
