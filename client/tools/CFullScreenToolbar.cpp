/*
 * Builds a row of four flat buttons on a tinted frame and leaves their clicks to the owner, which
 * reaches them through the accessors. Construction does the whole job: makeButton() gives a button
 * its text, icon and state styles, and the constructor lays the buttons out. Sizes go through
 * scaled(), so the bar follows the interface factor.
 */
#include "tools/CFullScreenToolbar.h"

#include "controls/CKXFrame.h"
#include "controls/CKxPushButtonEx.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "shell/CAppInstance.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QVBoxLayout>

namespace {

int scaled(int pixels)
{
    return int(pixels * KxClient::uiFactor());
}

} // namespace

CFullScreenToolbar::CFullScreenToolbar(QWidget *parent)
    : CKxGeneralDialog(1, parent, scaled(120), scaled(40), QString(), false, 0, 0, 0, true)
{
    const QString frameName = QStringLiteral("nvcframe");
    // The style sheet selects by this object name, so the tint stays on the frame and does not
    // spread to widgets inside it.
    m_pContentFrame->setObjectName(frameName);
    m_pContentFrame->setStyleSheet(QStringLiteral("QFrame#%2 { background-color: %1; }")
                                       .arg(QStringLiteral("rgb(192,192,255)"), frameName));
    auto *column = new QVBoxLayout;
    column->setContentsMargins(scaled(10), scaled(5), scaled(10), scaled(5));
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_pStartControl = makeButton("IDS_VNC_BTN_STARTCONTROL");
    m_pStopControl = makeButton("IDS_VNC_BTN_STOPCONTROL");
    m_pDisconnect = makeButton("IDS_VNC_BTN_DISCONNECT");
    m_pExitFullScreen = makeButton("IDS_VNC_EXIT_FULLSCREEN");
    for (CKxPushButtonEx *button :
        { m_pStartControl, m_pStopControl, m_pDisconnect, m_pExitFullScreen }) {
        // At a factor of 1 the row needs 4 x (85 + 5) plus margins of 20, so 380 pixels, more than
        // the 120 given to the base class; the owner has to adjust the size before placing the
        // bar.
        row->addSpacing(scaled(5));
        row->addWidget(button);
    }
    column->addLayout(row);
    SetContentLayout(column, true, true);
}

CKxPushButtonEx *CFullScreenToolbar::makeButton(const char *textKey)
{
    auto *button = new CKxPushButtonEx(this);
    const QString text = Localizer::GetInstance()->Translate(QString::fromLatin1(textKey));
    button->setText(text);
    // The button's size is fixed, so a long translation may not fit; the tooltip carries the same
    // text.
    button->setToolTip(text);
    const QIcon icon(CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/VNC"), QStringLiteral("/VNC/icon_control.png")));
    for (VL_BTN_STATE state :
        { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED, VL_BTN_DISABLED, VL_BTN_CHECKED })
        button->SetButtonIcon(state, icon);
    button->setIconSize(QSize(scaled(24), scaled(20)));
    button->setFixedSize(scaled(85), scaled(30));
    button->setFlat(true);
    const QString background = QStringLiteral("border: none; background-color: %1;");
    button->SetOtherSheet(VL_BTN_NORMAL, QStringLiteral("background-color: rgba(0, 0, 0, 50);"));
    button->SetOtherSheet(VL_BTN_HOVER, background.arg(QStringLiteral("rgba(0, 0, 0, 50)")));
    button->SetOtherSheet(
        VL_BTN_PRESSED, background.arg(QStringLiteral("rgba(255, 255, 255, 66)")));
    button->SetOtherSheet(
        VL_BTN_DISABLED, QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    button->ReloadButtonIcon();
    return button;
}
