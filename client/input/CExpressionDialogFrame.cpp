/*
 * Sets up a fixed-size frame for small dialogs: colours, title band and one close button.
 * Everything happens in the constructor; a derived dialog only adds its body.
 */
#include "input/CExpressionDialogFrame.h"

#include "controls/CKxPushButton.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"

#include <QHBoxLayout>

CExpressionDialogFrame::CExpressionDialogFrame(QWidget *parent, double titleBandFactor)
    : CKxDialog(parent, int(344 * KxClient::uiFactor()), int(178 * KxClient::uiFactor()), true)
{
    const double factor = KxClient::uiFactor();
    // Fractions are cut off: at a factor of 1.25 the frame is 430 x 222, from 222.5.
    setFixedSize(int(344 * factor), int(178 * factor));
    SetResizeable(false);
    // The band has a factor of its own and ignores the UI factor; 1.5 gives 45 pixels.
    SetTitleBarHeight(int(30 * titleBandFactor));
    SetTitleFormat(QStringLiteral("#FFFFFF"), CSkinStyle::getFontName(), int(12 * factor), false);
    SetDialogTitleColor(CSkinStyle::getSkinColor());
    SetDialogClientColor(QStringLiteral("#FFFFFF"));
    SetDialogBackgroundColor(QStringLiteral("#FFFFFF"));
    setAllStyleSheet();

    m_pCloseButton = new CKxPushButton(this);
    const int side = int(20 * factor);
    m_pCloseButton->setFixedSize(side, side);
    m_pCloseButton->SetButtonImage(VL_BTN_NORMAL,
        KxClient::skinPath(QStringLiteral(":/Button"), QStringLiteral("/button/close.png")));
    m_pCloseButton->SetButtonImage(VL_BTN_HOVER,
        KxClient::skinPath(QStringLiteral(":/Button"), QStringLiteral("/button/close_over.png")));
    m_pCloseButton->SetButtonBGStyleSheet(
        VL_BTN_NORMAL, QStringLiteral("background-color: rgba(0,0,0,0); border:none;"));
    m_pCloseButton->SetButtonBGStyleSheet(
        VL_BTN_HOVER, QStringLiteral("background-color: rgba(0,0,0,0); border:none;"));
    // Enter must not trigger the button, and Tab must not stop on it.
    m_pCloseButton->setAutoDefault(false);
    m_pCloseButton->setFocusPolicy(Qt::NoFocus);
    m_pCloseButton->SetStyleToControl();
    if (QHBoxLayout *system = GetSystemBtnLayout())
        system->addWidget(m_pCloseButton);
    // Hides and does not close, so the dialog and its contents survive for the next show.
    connect(m_pCloseButton, &QPushButton::clicked, this, &QWidget::hide);
}
