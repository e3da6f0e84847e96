#pragma once

#include "controls/CKxDialog.h"

class CGalleryListPage;
class CGallerySkin;

// The gallery's window of tree lists, skinned like the main window, with the tree dialog
// beside it.
class CGalleryListWindow : public CKxDialog
{
    Q_OBJECT
public:
    explicit CGalleryListWindow(const CGallerySkin &skin, QWidget *parent = nullptr);

    // Shows the window at pos and the tree dialog at its right.
    void showAt(QPoint pos);
    CGalleryListPage *page() const { return m_pPage; }

private:
    CGalleryListPage *m_pPage = nullptr;
};
