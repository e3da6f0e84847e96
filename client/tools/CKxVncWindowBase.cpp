/*
 * Gives the remote-help windows their dialog base, a button in the skin colour and a modal notice.
 * The dialog listens to the UI event instance for its whole life and reads the skin colour at
 * paint time, so a repaint is enough for its header to follow a new skin. The button instead
 * writes the colours into style sheets, so ApplySkinColors has to run again after a skin change.
 */
#include "tools/CKxVncWindowBase.h"

#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "shell/CAppInstance.h"

#include <QMessageBox>
#include <QPainter>
#include <QResizeEvent>

CKxVncWindowBase::CKxVncWindowBase(int, QWidget *parent, int width, int height, const QString &,
    bool paintedFrame, int headerHeight, int, int, bool showTitle)
    : CKxDialog(parent, width, height, showTitle)
    , m_bPaintedFrame(paintedFrame)
    , m_nHeaderHeight(headerHeight)
{
    SetTitleFormat(QStringLiteral("#FFFFFF"),
        CAppInstance::GetInstance()->getSkinStyle()->getFontName(), int(14 * KxClient::uiFactor()),
        false);
    SetTitleBarHeight(int(30 * KxClient::uiFactor()));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    CUIEventInstance::GetInstance()->addListener(this);
}

CKxVncWindowBase::~CKxVncWindowBase()
{
    // Ends the registration made in the constructor, so the event instance does not call a
    // destroyed dialog.
    CUIEventInstance::forgetListener(this);
}

void CKxVncWindowBase::resizeEvent(QResizeEvent *event)
{
    // winId() would create the native window if there were none yet, so a resize before creation
    // stores nothing and a later one fetches the id.
    if (GetWindowId() == 0 && testAttribute(Qt::WA_WState_Created))
        SetWindowId(winId());
    CKxDialog::resizeEvent(event);
}

CKxVncSkinButton::CKxVncSkinButton(QWidget *parent, int, int fontSize)
    : CKxPushButtonEx(parent)
    , m_nFontSize(fontSize)
{
    // A virtual call from a constructor runs this class's version; a subclass's override does not
    // take part here.
    ApplySkinColors();
}

void CKxVncSkinButton::ApplySkinColors()
{
    CSkinStyle *style = CAppInstance::GetInstance()->getSkinStyle();
    const QString skin = style->getSkinColor();
    // Without a border of its own the style would draw its bevel under the colour.
    const QString fill = QStringLiteral("background-color:%1;border:none;");
    SetButtonBGStyleSheet(VL_BTN_NORMAL, fill.arg(skin));
    SetButtonBGStyleSheet(VL_BTN_HOVER, fill.arg(CSkinStyle::lightenColorString(skin)));
    SetButtonBGStyleSheet(VL_BTN_PRESSED, fill.arg(CSkinStyle::darkenColorString(skin)));
    SetButtonBGStyleSheet(VL_BTN_CHECKED, fill.arg(CSkinStyle::darkenColorString(skin)));
    SetButtonBGStyleSheet(VL_BTN_DISABLED, fill.arg(skin));
    SetTextColorAndSize(VL_BTN_NORMAL, QStringLiteral("#FFFFFF"), m_nFontSize, false);
    SetTextColorAndSize(VL_BTN_HOVER, QStringLiteral("#FFFFFF"), m_nFontSize, false);
    SetStyleToControl();
}

void CKxVncWindowBase::paintEvent(QPaintEvent *event)
{
    if (!m_bPaintedFrame) {
        CKxDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width(), m_nHeaderHeight),
        CAppInstance::GetInstance()->getSkinStyle()->getSkinQColor());
}

int ShowVncMessageBox(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon,
        Localizer::GetInstance()->Translate(QStringLiteral("IDS_SEND_NOFITY_DIALOG_TITLE")), text,
        QMessageBox::Ok);
    const double factor = KxClient::uiFactor();
    box.resize(int(344 * factor), int(178 * factor));
    // The result is 10 for OK and 0 otherwise, not Qt's button code.
    return box.exec() == QMessageBox::Ok ? 10 : 0;
}
