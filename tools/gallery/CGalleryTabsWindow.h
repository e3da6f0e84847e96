#pragma once

#include "controls/CKxDialog.h"

class CGallerySkin;
class CGalleryTabsPage;

// The gallery's window of tabs, the bubble pop-up and animated text, skinned like the main
// window.
class CGalleryTabsWindow : public CKxDialog
{
    Q_OBJECT
public:
    explicit CGalleryTabsWindow(const CGallerySkin &skin, QWidget *parent = nullptr);

    void showAt(QPoint pos);
    CGalleryTabsPage *page() const { return m_pPage; }

private:
    CGalleryTabsPage *m_pPage = nullptr;
};
