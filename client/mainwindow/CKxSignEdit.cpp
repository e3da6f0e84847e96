/*
 * Shows a line of text on a flat button and turns it into an edit field when the button is
 * pressed. Enter and loss of focus both end in confirm(), which takes over the text and, for kind
 * 0, sends it as the user's signature. m_strText holds the full text, while SetSignText() gives
 * the button a shortened form or a prompt. The event filter starts the edit and keeps it open
 * behind the field's context menu; it recognises the two controls by their object names.
 */
#include "mainwindow/CKxSignEdit.h"

#include "controls/CKxPushButton.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "mainwindow/MainWindowLog.h"
#include "mainwindow/TreeListHelpers.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUtil.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/user/CIMUserHandler.h"
#include "store/CUserAccount.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Passing the owner to the constructor installs the layout on it, and the owner deletes it.
QVBoxLayout *plainColumn(QWidget *owner)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setMargin(0);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

CKxSignEdit::CKxSignEdit(QWidget *parent, int kind)
    : QWidget(parent)
    , m_nKind(kind)
{
    using KxClient::scaled;
    // Kind 1 is the larger form, 24 high with 14 px text before scaling; the others are 18 high
    // with 12 px text.
    m_nFontSize = scaled(kind == 1 ? 14 : 12);
    const int h = scaled(kind == 1 ? 24 : 18);
    setFixedHeight(h);

    QVBoxLayout *layout = plainColumn(this);
    m_pButton = new CKxPushButton(this);
    layout->addWidget(m_pButton);
    // The field gets its place in a layout inside the button, so when shown it covers the button's
    // text instead of sitting below it.
    QVBoxLayout *inside = plainColumn(m_pButton);
    m_pButton->setObjectName(QStringLiteral("sign_button"));
    m_pButton->SetIconPadding(kind == 1 ? 2 : 0);
    m_pButton->SetTextAlign(VL_BTN_TEXT_LEFT);
    m_pButton->SetStyleToControl();
    m_pButton->setFixedHeight(h);
    m_pButton->installEventFilter(this);

    m_pEdit = new CKxLineEdit(this);
    inside->addWidget(m_pEdit);
    m_pEdit->hide();
    // The arguments fill the markers by number, not by their place in the text: the four "1" go to
    // the border widths %1 to %4, the image path to %5, and size, colour and font name to %6, %7
    // and %8.
    m_pEdit->setStyleSheet(
        QStringLiteral("QLineEdit{ background:rgba(0,0,0,0); border:0px; font:%6px; color: "
                       "%7;font-family:%8;}                    QLineEdit{ "
                       "border-left-width:%1px;border-top-width:%2px;border-right-width:%3px;"
                       "border-bottom-width:%4px;border-image:url(%5); }")
            .arg(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                KxClient::skinPath(
                    QStringLiteral(":/Main"), QStringLiteral("/main/sign_edit_bg.png")),
                QString::number(textFontSize()), QStringLiteral("rgb(0,0,0)"),
                KxClient::skinStyle()->getFontName()));
    m_pEdit->setTextMargins(0, 0, 0, 0);
    m_pEdit->setObjectName(QStringLiteral("sign_edit"));
    connect(m_pEdit, &QLineEdit::returnPressed, this, &CKxSignEdit::EditEnter);
    connect(m_pEdit, &CKxLineEdit::focus_out, this, &CKxSignEdit::EditCancel);
    m_pEdit->setFixedHeight(h);

    if (parent)
        installEventFilterRecursively(parent, this);
    // Qt keeps one entry for each filter object, so installing it again on a widget that already
    // has it does not deliver events twice.
    m_pEdit->installEventFilter(this);
    ApplySkinColors();
}

CKxSignEdit::~CKxSignEdit() = default;

// Kinds other than 1 use a font one pixel smaller when isWin7Up() holds: 11 instead of 12 at a
// scale of 1.
int CKxSignEdit::textFontSize() const
{
    return m_nKind != 1 && CUtil::isWin7Up() ? m_nFontSize - 1 : m_nFontSize;
}

// Blank text shows a prompt on the button, but m_strText keeps what was passed. Editing starts
// from m_strText, so neither the prompt nor a shortened text gets into the field.
void CKxSignEdit::SetSignText(const QString &text)
{
    m_strText = text;
    QString shown = text;
    if (text.trimmed().isEmpty())
        shown = Localizer::GetInstance()->Translate(QString::fromLatin1(
            m_nKind == 1 ? "IDS_GROUP_MYDISCUSSION" : "IDS_SIGN_PLEASE_INPUT_SIGN"));
    m_pButton->setText(elideText(shown, m_pButton->font(), width()));
}

void CKxSignEdit::ApplySkinColors()
{
    CSkinStyle *style = KxClient::skinStyle();
    const QString skin = style->getSkinColor();
    m_pButton->SetTextColorAndSize(VL_BTN_NORMAL,
        CSkinStyle::isDarkColor(skin) ? QStringLiteral("#FFFFFF") : QStringLiteral("#303030"),
        textFontSize(), false);
    const QColor color = CSkinStyle::parseColor(skin);
    // The hover colour is the skin's, darkened and mostly transparent: (200, 220, 240) gives (100,
    // 120, 110) with alpha 50. The clamp at 0 keeps dark skins within QColor's range.
    const QColor hover(std::max(color.red() - 100, 0), std::max(color.green() - 100, 0),
        std::max(color.blue() - 130, 0), 50);
    m_pButton->SetButtonBGColorEx(VL_BTN_HOVER, CSkinStyle::toRgbaString(hover), QRect(2, 2, 2, 2));
    // A border of its own keeps the style from drawing a button's bevel under the text.
    m_pButton->SetButtonBorderColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 0);
    m_pButton->SetStyleToControl();
}

bool CKxSignEdit::IsEditMenuVisible() const
{
    return m_pEdit->isMenuVisible();
}

void CKxSignEdit::startEditing()
{
    emit currentFocus(false);
    m_pEdit->setText(m_strText);
    m_bEditing = true;
    m_pEdit->show();
    m_pEdit->setFocus();
    emit currentFocus(true);
}

void CKxSignEdit::EditEnter()
{
    confirm();
}

void CKxSignEdit::EditCancel()
{
    confirm();
}

// Neither way in restores the old text: the field's content replaces m_strText even when the edit
// ends by a click elsewhere. Only kind 0 is uploaded.
void CKxSignEdit::confirm()
{
    // Hiding the field moves the focus away; that focus-out must not confirm the edit again.
    if (!m_bEditing)
        return;
    m_bEditing = false;
    emit currentFocus(false);
    m_strText = m_pEdit->text();
    m_pButton->setText(m_strText);
    m_pEdit->hide();
    if (m_nKind == 0) {
        if (m_strText.length() > MaxSignLength)
            ShowMessageBox(QString(),
                Localizer::GetInstance()
                    ->Translate(QStringLiteral("IDS_PROMPT_USERSIGN_TOOLONG"))
                    .arg(MaxSignLength),
                this, 0, 0, KxClient::scaled(344), KxClient::scaled(178));
        CIMUserHandler *users = CIMBussHandlers::GetInstance()->GetUserHandler();
        const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
        if (users && account) {
            // The user service changes only its own user's signature: the signed-in user's id.
            users->updateUserSign(account->getUserId(), m_strText);
        } else {
            qCWarning(lcKxMainWindow) << "no user handler: the signature is not uploaded";
        }
    }
    emit currentFocus(true);
    setFocus();
}

bool CKxSignEdit::eventFilter(QObject *watched, QEvent *event)
{
    const QString name = watched->objectName();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Any press on a watched widget ends the right-click state, so a stale flag cannot swallow
        // a later loss of focus.
        m_bRightClicked = false;
        if (name == QLatin1String("sign_button"))
            startEditing();
        break;
    case QEvent::MouseButtonRelease:
        if (name == QLatin1String("sign_edit")
            && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            m_bRightClicked = true;
        break;
    // A right click in the field runs as press (flag off), release (flag on), then focus-out when
    // the menu opens. Returning true keeps that one event from the field, so EditCancel() does not
    // run; with the flag cleared, the next focus-out confirms as usual.
    case QEvent::FocusOut:
        if (name == QLatin1String("sign_edit") && m_bRightClicked) {
            // The context menu took the focus: the edit stays open behind it.
            m_bRightClicked = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The button's text was shortened for the old width, so it is made again from the full text. An
// open field keeps what has been typed.
void CKxSignEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    SetSignText(m_strText);
}
