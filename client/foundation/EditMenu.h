#pragma once

#include <QAction>
#include <QObject>

class CKxMenu;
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
    // Connects the actions to the field's slots of the same names.
    template <class Edit> void connectTo(Edit *edit) const
    {
        QObject::connect(cut, &QAction::triggered, edit, &Edit::SLOT_CutAction);
        QObject::connect(copy, &QAction::triggered, edit, &Edit::SLOT_CopyAction);
        QObject::connect(paste, &QAction::triggered, edit, &Edit::SLOT_PasteAction);
        QObject::connect(selectAll, &QAction::triggered, edit, &Edit::SLOT_SelectAllAction);
    }
    // Shows the menu at the mouse cursor.
    void showAtCursor() const;
    // Whether the clipboard holds text (the only thing the fields paste).
    static bool clipboardHasText();
};
