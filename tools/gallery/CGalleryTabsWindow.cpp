/*
 * Dresses the dialog, applies its sheets and then gives it a page built from the same skin. showAt
 * opens only the window; the bubble waits for a click on its button.
 */
#include "CGalleryTabsWindow.h"

#include "CGallerySkin.h"
#include "CGalleryTabsPage.h"

CGalleryTabsWindow::CGalleryTabsWindow(const CGallerySkin &skin, QWidget *parent)
    : CKxDialog(parent, skin.scaled(460), skin.scaled(420), true)
{
    setWindowTitle(QStringLiteral("KxControls gallery: tabs, pop-up, animated text"));
    skin.dress(*this, QStringLiteral("Tabs"));
    setAllStyleSheet();
    m_pPage = new CGalleryTabsPage(skin);
    SetContentWidget(m_pPage, true, true);
}

void CGalleryTabsWindow::showAt(QPoint pos)
{
    ShowVLDlg(false, QPointF(pos), VL_DLG_SHOW_NONE, false);
}
