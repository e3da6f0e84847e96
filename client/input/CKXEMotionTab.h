#pragma once

#include <QMap>
#include <QSize>
#include <QString>
#include <QWidget>

class CKxPushButtonEx;
class QFrame;
class QHBoxLayout;
class QSignalMapper;
class QStackedLayout;

// The body of the expression picker: a stack of pages above a row of icon tabs, each tab keyed
// by an integer the picker chooses. A click on a tab shows its page and reports its key.
class CKXEMotionTab : public QWidget
{
    Q_OBJECT
public:
    explicit CKXEMotionTab(QWidget *parent = nullptr);
    ~CKXEMotionTab() override;

    // Appends a tab; with stretchAfter a stretch follows it in the row. False for a used key.
    bool AddTab(int key, const QString &text, const QString &toolTip, const QString &iconPath,
        QWidget *page, bool stretchAfter);
    // Inserts a tab at a row position (-1 appends); false for a used key. Not selected.
    bool InsertTab(int position, int key, const QString &text, const QString &toolTip,
        const QString &iconPath, QWidget *page);
    // Removes the tab (its page is the caller's) and returns the smallest greater key, or 0.
    int RemoveTab(int key);
    // Shows the tab's page; false for a key no tab has.
    bool SetCurrentTab(int key);
    void UpdateSkinColors();
    virtual void SetTabChecked(QWidget *button, bool checked);

    CKxPushButtonEx *CreateTabButton(
        const QString &iconPath, const QString &text, bool checkable, QSize size, QSize iconSize);

    int currentKey() const { return m_nCurrentKey; }
    QList<int> keys() const { return m_pages.keys(); }
    QWidget *page(int key) const { return m_pages.value(key); }
    QWidget *button(int key) const { return m_buttons.value(key); }
    QHBoxLayout *tabRow() const { return m_pTabRow; }
    QFrame *tabFrame() const { return m_pTabFrame; }
    QWidget *currentPage() const;

signals:
    void TabChanged(int nIndex);

public slots:
    void SLOT_TabClick(int index);

private:
    QHBoxLayout *m_pTabRow = nullptr;
    int m_nCurrentKey = -1;
    QMap<int, QWidget *> m_pages;
    QMap<int, QWidget *> m_buttons;
    QSignalMapper *m_pTabMapper = nullptr;
    QStackedLayout *m_pPageStack = nullptr;
    QFrame *m_pTabFrame = nullptr;
};
