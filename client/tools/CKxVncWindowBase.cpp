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
    SetTitleFormat(QStringLiteral("#FFFFFF"), CAppInstance::GetInstance()->getSkinStyle()->getFontName(),
        int(14 * KxClient::uiFactor()), false);
    SetTitleBarHeight(int(30 * KxClient::uiFactor()));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    CUIEventInstance::GetInstance()->addListener(this);
}

CKxVncWindowBase::~CKxVncWindowBase()
{
    CUIEventInstance::forgetListener(this);
}

void CKxVncWindowBase::resizeEvent(QResizeEvent *event)
{
    if (GetWindowId() == 0 && testAttribute(Qt::WA_WState_Created))
        SetWindowId(winId());
    CKxDialog::resizeEvent(event);
}

CKxVncSkinButton::CKxVncSkinButton(QWidget *parent, int, int fontSize)
    : CKxPushButtonEx(parent)
    , m_nFontSize(fontSize)
{
    ApplySkinColors();
}

void CKxVncSkinButton::ApplySkinColors()
{
    CSkinStyle *style = CAppInstance::GetInstance()->getSkinStyle();
    const QString skin = style->getSkinColor();
    SetButtonBGColor(VL_BTN_NORMAL, skin, 0);
    SetButtonBGColor(VL_BTN_HOVER, CSkinStyle::lightenColorString(skin), 0);
    SetButtonBGColor(VL_BTN_PRESSED, CSkinStyle::darkenColorString(skin), 0);
    SetButtonBGColor(VL_BTN_CHECKED, CSkinStyle::darkenColorString(skin), 0);
    SetButtonBGColor(VL_BTN_DISABLED, skin, 0);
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
    return box.exec() == QMessageBox::Ok ? 10 : 0;
}
