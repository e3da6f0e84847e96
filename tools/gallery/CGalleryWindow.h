#pragma once

#include "controls/CKxDialog.h"
#include "controls/CKxMutiClrBgWidget.h"

class CGallerySkin;
class CKXToolbar;
class CKxMenu;
class CKxPushButton;
class QAction;

// A frameless dialog of the widget library skinned from a CGallerySkin, showing its controls:
// title bar with system buttons, labels, check boxes, radio buttons, a combo box, colour bands,
// a floating toolbar and a menu.
class CGalleryWindow : public CKxDialog
{
    Q_OBJECT
public:
    explicit CGalleryWindow(const CGallerySkin &skin, QWidget *parent = nullptr);

    // Shows the window at pos, the toolbar under it and the menu open at its right.
    void showGallery(QPoint pos);
    void openMenu(QPoint global);

    CKxMenu *menu() const { return m_pMenu; }
    CKXToolbar *toolbar() const { return m_pToolbar; }
    CKxMutiClrBgWidget *bands() const { return m_pBands; }
    // The menu entry its painted separator lies under.
    QAction *separatorAction() const { return m_pSeparatorAction; }
    static QList<MutiClrBgStruct> bandList(const CGallerySkin &skin);

private slots:
    void toggleMaximised();

private:
    CKxPushButton *systemButton(const CGallerySkin &skin, const QString &name);
    QWidget *buildControls(const CGallerySkin &skin);
    void buildToolbar(const CGallerySkin &skin);
    void buildMenu(const CGallerySkin &skin);

    CKxMenu *m_pMenu = nullptr;
    CKXToolbar *m_pToolbar = nullptr;
    CKxMutiClrBgWidget *m_pBands = nullptr;
    QAction *m_pSeparatorAction = nullptr;
};
