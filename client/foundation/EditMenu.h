#pragma once

class CKxMenu;
class QAction;
class QWidget;

// The context menu the client's text fields share: Cut, Copy, Paste, a separator and Select
// all, in the skinned menu. The actions are children of the menu, which the parent owns.
struct EditMenu
{
    CKxMenu *menu = nullptr;
    QAction *cut = nullptr;
    QAction *copy = nullptr;
    QAction *paste = nullptr;
    QAction *selectAll = nullptr;

    static EditMenu create(QWidget *parent);
    // Shows the menu at the mouse cursor.
    void showAtCursor() const;
};
