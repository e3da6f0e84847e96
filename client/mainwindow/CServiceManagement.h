#pragma once

#include "foundation/CUIPushButton.h"

#include <QList>
#include <QObject>

// A small icon button of the main window's bar that can show a number beside its icon.
class CUIServiceItem : public CUIPushButtonEx
{
    Q_OBJECT

public:
    explicit CUIServiceItem(QWidget *parent);

    void setBaseWidth(int width) { m_nBaseWidth = width; }
    int baseWidth() const { return m_nBaseWidth; }
    int count() const { return m_nCount; }
    // Shows the count: nothing for 0 or less, the number up to 99, "99" above.
    void setCount(int count, bool repaintNow);
    // The text a count shows.
    static QString countText(int count);

private:
    int m_nBaseWidth = 0;
    int m_nCount = 0;
};

// The portal service buttons of the main window's top bar: today the to-be-read button, which
// opens the task app's home page.
class CServiceManagement : public QObject
{
    Q_OBJECT

public:
    // The buttons are made under buttonParent (the bar they go into).
    CServiceManagement(QObject *parent, QWidget *buttonParent);

    int count() const { return m_items.size(); }
    CUIServiceItem *getItem(int index) const;
    // Opens the page of the button at the position; false when there is none.
    bool onServiceClick(int index);
    void applySkinColors();
    // The address the to-be-read button opens.
    static QString toBeReadUrl();

private:
    QList<CUIServiceItem *> m_items;
};
