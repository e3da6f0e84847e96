#pragma once

#include "controls/CKxMenu.h"
#include "servicenumbers/CSNRecords.h"
#include "servicenumbers/CSNResults.h"

#include <QList>
#include <QWidget>

class CKxPushButtonEx;
class QIcon;
class QSignalMapper;
class QSplitter;

// The pop-up that lists the sub-entries of one top-level entry of a service number's menu,
// above the menu bar. Sub-entries of sub-entries are never shown. GUI thread.
class CKxSNSubMenu : public CKxMenu
{
    Q_OBJECT
public:
    explicit CKxSNSubMenu(QWidget *parent);
    ~CKxSNSubMenu() override;

    // One action per sub-entry, in order.
    void SetMenuItem(const CSNMenuItem &item);
    const CSNMenuItem &menuItem() const { return m_item; }

signals:
    void menuClicked(CSNMenuItem &menuInfo);

public slots:
    void SLOT_SubMenuClicked(int nIndex);

private:
    CSNMenuItem m_item;
    QList<CSNMenuItem> m_subItems;
    QSignalMapper *m_pMapper = nullptr;
};

// The custom menu of a service number as a bar of equal-width flat buttons in the chat
// window's menu row. A top-level entry with actions of its own is handed on at once; one with
// sub-entries (or of type 0) opens the pop-up above its button. GUI thread.
class CKxSNMenu : public QWidget
{
    Q_OBJECT
public:
    explicit CKxSNMenu(QWidget *parent = nullptr);
    ~CKxSNMenu() override;

    // Rebuilds the buttons; the old ones go once the current event is handled.
    void SetMenu(const CSNCustomerMenu &menu);
    // Where the pop-up of entry index goes for a pop-up of that width, in the bar's
    // coordinates (its bottom edge at y 0).
    QPoint subMenuPosition(int index, int popupWidth) const;

    const CSNCustomerMenu &menu() const { return m_menu; }
    const QList<QWidget *> &buttons() const { return m_buttons; }
    CKxSNSubMenu *subMenu() const { return m_pSubMenu; }
    QSplitter *splitter() const { return m_pSplitter; }

signals:
    void menuClicked(CSNMenuItem &menuInfo);

public slots:
    void SLOT_SubMenuClicked(int nIndex);
    void SLOT_SubMenuItemClicked(CSNMenuItem &menuInfo);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void shareEqually();
    CKxPushButtonEx *CreateMenuButton(
        const QIcon &normal, const QIcon &pressed, const QIcon &hover);

    QSignalMapper *m_pMapper = nullptr;
    QSplitter *m_pSplitter = nullptr;
    CKxSNSubMenu *m_pSubMenu = nullptr;
    CSNCustomerMenu m_menu;
    QList<CSNMenuItem> m_items;
    QList<QWidget *> m_buttons;
};
