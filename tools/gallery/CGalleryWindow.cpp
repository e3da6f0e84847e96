/*
 * Assembles the gallery's main window from system buttons in the title bar, a grid of controls as
 * its content, and a toolbar and menu beside it. The constructor dresses the dialog and adds the
 * system buttons before applying the sheets, builds the rest, and connects the frames last.
 * showGallery opens the window and then places the toolbar and the menu by its size. The menu
 * button opens the same menu again through openMenu, and the maximise button and a double click on
 * the title share toggleMaximised.
 */
#include "CGalleryWindow.h"

#include "CGallerySkin.h"
#include "controls/CKXClickLabel.h"
#include "controls/CKXFrame.h"
#include "controls/CKXToolbar.h"
#include "controls/CKxCheckBox.h"
#include "controls/CKxComboBox.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxRadioButton.h"
#include "controls/CKxToolButton.h"

#include <QBoxLayout>
#include <QGridLayout>

CGalleryWindow::CGalleryWindow(const CGallerySkin &skin, QWidget *parent)
    : CKxDialog(parent, skin.scaled(520), skin.scaled(380), true)
{
    setWindowTitle(QStringLiteral("KxControls gallery"));
    skin.dress(*this, QStringLiteral("Gallery"));
    for (const char *name : { "minimise", "maximise", "close" })
        GetSystemBtnLayout()->addWidget(systemButton(skin, QLatin1String(name)));
    setAllStyleSheet();

    SetContentWidget(buildControls(skin), true, true);
    buildToolbar(skin);
    buildMenu(skin);

    // The frame is looked up by object name, so this connection depends on the dialog keeping that
    // name for its title frame.
    connect(findChild<CKXFrame *>(QStringLiteral("dialogtitleframe")), &CKXFrame::MouseDoubleClick,
        this, &CGalleryWindow::toggleMaximised);
    // Covers the frames that exist at this moment, at any depth; one added later would not be
    // connected. That is why it follows the build calls.
    for (CKXFrame *frame : findChildren<CKXFrame *>())
        connect(frame, &CKXFrame::RestoreWhenMaximizeMove, this, &CGalleryWindow::showNormal);
}

// The name does several jobs: it is the object name, it picks the pictures through the "_hover"
// and "_pressed" endings, and it decides the action. It must be one the skin has painted, since an
// unknown name would give a button of size 0 by 0. Any name but "minimise" and "maximise" closes
// the window.
CKxPushButton *CGalleryWindow::systemButton(const CGallerySkin &skin, const QString &name)
{
    auto *button = new CKxPushButton;
    button->setObjectName(name);
    button->setFixedSize(skin.image(name).size());
    button->SetButtonBGImage(VL_BTN_NORMAL, skin.path(name), 0);
    button->SetButtonBGImage(VL_BTN_HOVER, skin.path(name + QStringLiteral("_hover")), 0);
    button->SetButtonBGImage(VL_BTN_PRESSED, skin.path(name + QStringLiteral("_pressed")), 0);
    button->SetStyleToControl();
    if (name == QLatin1String("minimise"))
        connect(button, &QPushButton::clicked, this, &QWidget::showMinimized);
    else if (name == QLatin1String("maximise"))
        connect(button, &QPushButton::clicked, this, &CGalleryWindow::toggleMaximised);
    else
        connect(button, &QPushButton::clicked, this, &QWidget::close);
    return button;
}

// At factor 1.0 the three sizes of 6 add up to the 18 that buildControls sets as the widget's
// height, so a change to one calls for a change to the other.
QList<MutiClrBgStruct> CGalleryWindow::bandList(const CGallerySkin &skin)
{
    return { { QColor(33, 111, 196), skin.scaled(6) }, { QColor(88, 170, 90), skin.scaled(6) },
        { QColor(240, 170, 40), skin.scaled(6) } };
}

// The controls are made without a parent; adding them to the grid, which is installed on the page,
// makes them the page's children, and they are destroyed with it. The page itself has no parent
// until the caller hands it on as content.
QWidget *CGalleryWindow::buildControls(const CGallerySkin &skin)
{
    const int text = skin.scaled(13);
    auto *page = new QWidget;
    // Passes the pointer's moves on to the frames, so the window's edges show their resize
    // cursor over the page too.
    page->setMouseTracking(true);
    auto *grid = new QGridLayout(page);
    const int margin = skin.scaled(20);
    grid->setContentsMargins(margin, skin.scaled(12), margin, margin);
    grid->setHorizontalSpacing(skin.scaled(16));
    grid->setVerticalSpacing(skin.scaled(10));

    m_pBands = new CKxMutiClrBgWidget;
    m_pBands->setObjectName(QStringLiteral("bands"));
    m_pBands->setBgClrList(bandList(skin));
    m_pBands->setFixedHeight(skin.scaled(18));
    grid->addWidget(m_pBands, 0, 0, 1, 2);

    auto *heading = new CKxLabel(QStringLiteral("Labels"));
    heading->SetTextColorAndSize(QStringLiteral("rgb(33,111,196)"), text, true);
    heading->SetStyleToControl();
    grid->addWidget(heading, 1, 0);
    auto *click = new CKXClickLabel;
    click->setText(QStringLiteral("Click me"));
    click->setToolTip(QStringLiteral("A click label"));
    click->SetTextColorAndSize(QStringLiteral("rgb(60,60,60)"), text, false);
    click->SetStyleToControl();
    int clicks = 0;
    // The lambda holds its own copy of the count, and `mutable` lets it grow from click to click.
    // Capturing the local by reference would leave it dangling once this method returns.
    connect(click, &CKXClickLabel::clicked, click,
        [click, clicks]() mutable { click->setText(QStringLiteral("Clicked %1").arg(++clicks)); });
    grid->addWidget(click, 1, 1);

    // Capturing by reference is fine here because the lambda is called only within this method.
    const auto styleCheck = [&](CKxCheckBox *box, const QString &label) {
        box->setText(label);
        box->SetCheckBoxIndicatorSize(QSize(skin.scaled(16), skin.scaled(16)));
        // The three unchecked states share one picture and the three checked states another, so
        // hovering or pressing does not change the box.
        for (VL_CHECKBOX_STATE s :
            { VL_CHECKBOX_UNCHECKED, VL_CHECKBOX_UNCHECKED_HOVER, VL_CHECKBOX_UNCHECKED_PRESSED })
            box->SetCheckBoxBGImage(s, skin.path(QStringLiteral("check_off")), 0);
        for (VL_CHECKBOX_STATE s :
            { VL_CHECKBOX_CHECKED, VL_CHECKBOX_CHECKED_HOVER, VL_CHECKBOX_CHECKED_PRESSED })
            box->SetCheckBoxBGImage(s, skin.path(QStringLiteral("check_on")), 0);
        box->SetTextColorAndSize(VL_CHECKBOX_UNCHECKED, QStringLiteral("rgb(60,60,60)"), text);
        box->SetStyleToControl();
    };
    auto *first = new CKxCheckBox;
    styleCheck(first, QStringLiteral("Check box"));
    auto *second = new CKxCheckBox;
    styleCheck(second, QStringLiteral("Checked"));
    second->setChecked(true);
    grid->addWidget(first, 2, 0);
    grid->addWidget(second, 2, 1);

    for (int i = 0; i < 2; ++i) {
        auto *radio = new CKxRadioButton;
        radio->setText(i == 0 ? QStringLiteral("Radio one") : QStringLiteral("Radio two"));
        radio->SetRadioButtonIndicatorSize(QSize(skin.scaled(16), skin.scaled(16)));
        radio->SetRadioButtonBGImage(
            VL_RADIOBUTTON_UNCHECKED, skin.path(QStringLiteral("radio_off")), 0);
        radio->SetRadioButtonBGImage(
            VL_RADIOBUTTON_CHECKED, skin.path(QStringLiteral("radio_on")), 0);
        radio->SetTextColorAndSize(VL_RADIOBUTTON_UNCHECKED, QStringLiteral("rgb(60,60,60)"), text);
        radio->SetStyleToControl();
        radio->setChecked(i == 0);
        grid->addWidget(radio, 3, i);
    }

    auto *combo = new CKxComboBox;
    combo->addItems({ QStringLiteral("First entry"), QStringLiteral("Second entry"),
        QStringLiteral("Third entry") });
    // The two pictures differ only in the colour of their one-pixel edge.
    combo->setBgImage(
        skin.path(QStringLiteral("combo")), skin.path(QStringLiteral("combo_hover")), text);
    combo->setArrowImage(
        skin.path(QStringLiteral("arrow")), QString(), skin.path(QStringLiteral("arrow_open")));
    combo->setPopupBgImage(skin.path(QStringLiteral("popup")), text);
    combo->setPopupListItemPadding(skin.scaled(2));
    combo->SetStyleToControl();
    combo->setMinimumHeight(skin.scaled(26));
    grid->addWidget(combo, 4, 0);

    auto *menuButton = new CKxPushButtonEx;
    menuButton->setText(QStringLiteral("Open menu"));
    menuButton->setMinimumHeight(skin.scaled(26));
    menuButton->SetButtonBGColor(VL_BTN_NORMAL, QStringLiteral("rgb(33,111,196)"), skin.scaled(3));
    menuButton->SetButtonBGColor(VL_BTN_HOVER, QStringLiteral("rgb(55,135,220)"), skin.scaled(3));
    menuButton->SetButtonBGColor(VL_BTN_PRESSED, QStringLiteral("rgb(20,90,170)"), skin.scaled(3));
    // The cast walks the enum's values 0 to 2, so it depends on their numbering; a reordered enum
    // would colour other states.
    for (int s = 0; s < 3; ++s)
        menuButton->SetTextColorAndSize(
            static_cast<VL_BTN_STATE>(s), QStringLiteral("white"), text, false);
    menuButton->SetStyleToControl();
    // The menu opens at the button's lower left corner, worked out at each click. m_pMenu is not
    // set yet when this is connected, which does no harm because buildMenu runs before the
    // constructor ends and a click can only come later.
    connect(menuButton, &QPushButton::clicked, this,
        [this, menuButton] { openMenu(menuButton->mapToGlobal(QPoint(0, menuButton->height()))); });
    grid->addWidget(menuButton, 4, 1);
    // The empty row below the controls takes the spare height and keeps them together at the top.
    grid->setRowStretch(5, 1);
    return page;
}

void CGalleryWindow::buildToolbar(const CGallerySkin &skin)
{
    m_pToolbar = new CKXToolbar(true, this);
    // The row is laid on the toolbar's content frame, so the tools become children of that frame
    // and not of the toolbar itself.
    auto *row = new QHBoxLayout(m_pToolbar->contentFrame());
    const int margin = skin.scaled(4);
    row->setContentsMargins(margin, margin, margin, margin);
    const QIcon icon(skin.path(QStringLiteral("tool")));
    for (const QString &name :
        { QStringLiteral("Send"), QStringLiteral("Files"), QStringLiteral("Share") }) {
        auto *tool = new CKxToolButton;
        tool->setText(name);
        tool->setIcon(icon);
        // The same 24 the skin paints the "tool" picture at, so the icon is shown without scaling.
        tool->setIconSize(QSize(skin.scaled(24), skin.scaled(24)));
        tool->SetButtonBGColor(VL_BTN_HOVER, QStringLiteral("rgb(230,238,250)"), skin.scaled(3));
        tool->SetTextColorAndSize(
            VL_BTN_NORMAL, QStringLiteral("rgb(60,60,60)"), skin.scaled(12), false);
        tool->SetStyleToControl();
        row->addWidget(tool);
    }
}

void CGalleryWindow::buildMenu(const CGallerySkin &skin)
{
    m_pMenu = new CKxMenu(this, false);
    m_pMenu->setBgImage(skin.path(QStringLiteral("menu")));
    const int slice = skin.menuSlice();
    // Two points make the rectangle's left, top, right and bottom all exactly the slice, the
    // corner size the menu picture was painted with. The form with a width and height would give
    // other numbers for the last two.
    m_pMenu->setBorder(QRect(QPoint(slice, slice), QPoint(slice, slice)));
    m_pMenu->setMinimumWidth(skin.scaled(160));
    m_pMenu->addAction(QStringLiteral("Copy"));
    // Kept because addSeparator is given this action, which therefore has to exist first.
    m_pSeparatorAction = m_pMenu->addAction(QStringLiteral("Paste"));
    m_pMenu->addSeparator(m_pSeparatorAction);
    m_pMenu->addAction(QStringLiteral("Select all"));
    m_pMenu->setActiomHeight(skin.scaled(4));
}

// The window is shown first because its size places the other two. With pos 100, 100 and a window
// of 520 by 380, the toolbar goes to 100, 492 and the menu to 632, 100. The gap of 12 is not
// scaled.
void CGalleryWindow::showGallery(QPoint pos)
{
    ShowVLDlg(false, QPointF(pos), VL_DLG_SHOW_NONE, false);
    // Fits the toolbar to its buttons before it is placed and shown.
    m_pToolbar->adjustSize();
    m_pToolbar->move(pos + QPoint(0, height() + 12));
    m_pToolbar->ShowToolbar(false);
    openMenu(pos + QPoint(width() + 12, 0));
}

// Moves the menu before showing it, so it does not appear elsewhere first. show returns at once,
// so the caller goes on while the menu is open.
void CGalleryWindow::openMenu(QPoint global)
{
    m_pMenu->move(global);
    m_pMenu->show();
}

// Asks the window for its state and keeps no flag, so it stays right when a frame has restored the
// window through showNormal.
void CGalleryWindow::toggleMaximised()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}
