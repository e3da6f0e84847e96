/*
 * Dresses the dialog, applies its sheets and then gives it the list page as content. showAt opens
 * the window before the tree dialog, whose place is worked out from the window's width.
 */
#include "CGalleryListWindow.h"

#include "CGalleryListPage.h"
#include "CGallerySkin.h"
#include "controls/CKxTreeDialog.h"

CGalleryListWindow::CGalleryListWindow(const CGallerySkin &skin, QWidget *parent)
    : CKxDialog(parent, skin.scaled(840), skin.scaled(520), true)
{
    setWindowTitle(QStringLiteral("KxControls gallery: lists"));
    skin.dress(*this, QStringLiteral("Lists"));
    setAllStyleSheet();
    m_pPage = new CGalleryListPage;
    SetContentWidget(m_pPage, true, true);
}

void CGalleryListWindow::showAt(QPoint pos)
{
    ShowVLDlg(false, QPointF(pos), VL_DLG_SHOW_NONE, false);
    CKxTreeDialog *dialog = m_pPage->treeDialog();
    dialog->move(pos + QPoint(width() + 12, 0));
    dialog->show();
}
