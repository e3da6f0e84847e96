/*
 * Builds a one-line bar whose parts depend on the kind given at construction, then fills it
 * through SetPrompt, which must come before a click can name a message. A mouse release hides the
 * bar and emits CloseBtnIsClick; outside the close button it also emits LocateCertainMessage with
 * the stored id. The bar does not look up the message itself, so the connected view does the
 * scrolling.
 */
#include "messageview/CKXPromptToolbar.h"

#include "controls/CKxImage.h"
#include "controls/CKxLabel.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "input/EmojiText.h"
#include "models/hub/CIMModels.h"
#include "shell/CAppInstance.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>

#include <memory>

namespace {

int s(int n)
{
    return int(n * KxClient::uiFactor());
}

QString labelStyle(const char *colour)
{
    return QStringLiteral("QLabel {background:rgba(0, 0, 0, 0); color : %1; font-size:%2px; "
                          "font-family:%3;}")
        .arg(QLatin1String(colour), QString::number(s(11)), CSkinStyle::getFontName());
}

} // namespace

CKXPromptToolbar::CKXPromptToolbar(int type, QWidget *parent)
    : QFrame(parent)
    , m_nType(type)
{
    setObjectName(QStringLiteral("customprompttoolbarframe"));
    setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: none;}")
                      .arg(objectName(), QStringLiteral("rgb(186, 218, 248)")));
    setFixedHeight(s(23));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(s(5), 0, s(8), 0);
    layout->setSpacing(s(5));

    m_pTextLabel = new CKxLabel(this);
    // A message is shown as written, never read as markup.
    m_pTextLabel->setTextFormat(Qt::PlainText);
    // The unread tip has no photo, and m_pHeadLabel stays null for it; the stretches on both sides
    // centre the text. The other kinds put photo and text at the left.
    if (type == UnreadTip) {
        m_pTextLabel->setStyleSheet(labelStyle("rgb(91,91,91)"));
        layout->addStretch();
        layout->addWidget(m_pTextLabel, 0, Qt::AlignVCenter);
        layout->addStretch();
    } else {
        m_pHeadLabel = new CKxLabel(this);
        m_pHeadLabel->setFixedSize(s(16), s(16));
        m_pHeadLabel->setStyleSheet(QStringLiteral("QLabel {background:rgba(0, 0, 0, 0);}"));
        m_pTextLabel->setStyleSheet(labelStyle(type == AtMe ? "rgb(0,0,0)" : "rgb(91,91,91)"));
        layout->addWidget(m_pHeadLabel, 0, Qt::AlignVCenter);
        layout->addWidget(m_pTextLabel, 0, Qt::AlignVCenter);
        layout->addStretch();
    }
    // A new-message bar has no close button, so a click anywhere on it locates the message.
    if (type != NewMessage) {
        m_pCloseButton = new CKxImage(this);
        m_pCloseButton->setFixedSize(s(9), s(9));
        m_pCloseButton->SetImage(
            CAppInstance::GetInstance()->getSkinPath(QStringLiteral(":/ChatDialog"),
                QStringLiteral("/ChatDialog/PromptToolbarCloseBtn_Normal.png")));
        layout->addWidget(m_pCloseButton, 0, Qt::AlignVCenter);
    }
}

CKXPromptToolbar::~CKXPromptToolbar() = default;

void CKXPromptToolbar::SetPrompt(const QString &jid, const QString &text, const QString &messageId)
{
    m_strMessageId = messageId;
    const QString shown = parseEmotionText(text, nullptr);
    // Has to return before the photo part below, since this kind has no head label to fill.
    if (m_nType == UnreadTip) {
        m_pTextLabel->setText(shown);
        m_pTextLabel->adjustSize();
        return;
    }
    CIMModels *models = CIMModels::GetInstance();
    QString photo;
    if (CIMVCardModel *cards = models->getVCardModel()) {
        // The card is held by a unique_ptr, so it is freed at the end of this block; the photo
        // path is copied out first.
        std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(jid, false));
        if (card)
            photo = card->photo();
    }
    if (photo.isEmpty())
        photo = CAppInstance::GetInstance()->getSkinPath(QStringLiteral(":/Contacts"),
            QStringLiteral("/contacts/default_headphoto_online_2.png"));
    const QPixmap picture(photo);
    // A photo that cannot be read leaves the label blank instead of scaling a null pixmap.
    m_pHeadLabel->setPixmap(picture.isNull()
            ? QPixmap()
            : picture.scaled(s(16), s(16), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const QString name = models->getDisplayNameByJID(jid, JID_TYPE_UNKNOWN, false, true);
    QString line;
    if (m_nType == AtMe) {
        line = name + QStringLiteral(" : ") + shown;
    } else if (jid.isEmpty()) {
        line = shown;
    } else {
        // The user id is the part before the last @: "ann@host" with the name Ann and the text hi
        // gives "Ann(ann) : hi". Without an @ the whole jid is used.
        const int at = jid.lastIndexOf(QLatin1Char('@'));
        const QString userId = at < 0 ? jid : jid.left(at);
        line = name + QStringLiteral("(") + userId + QStringLiteral(")") + QStringLiteral(" : ")
            + shown;
    }
    m_pTextLabel->setText(line);
    m_pTextLabel->adjustSize();
}

QString CKXPromptToolbar::shownText() const
{
    return m_pTextLabel->text();
}

QRect CKXPromptToolbar::closeButtonRect() const
{
    // An empty rectangle contains no point, so mouseReleaseEvent needs no separate test for a bar
    // without the button.
    return m_pCloseButton ? m_pCloseButton->geometry() : QRect();
}

const QLabel *CKXPromptToolbar::headLabel() const
{
    return m_pHeadLabel;
}

void CKXPromptToolbar::OnCloseBtnClick()
{
    hide();
    emit CloseBtnIsClick();
}

void CKXPromptToolbar::mousePressEvent(QMouseEvent *event)
{
    // Consumed: a press on the bar reaches nothing below it.
    event->accept();
}

void CKXPromptToolbar::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The button's geometry and the event position are both in the bar's coordinates and can be
    // compared directly.
    if (closeButtonRect().contains(event->pos())) {
        hide();
        emit CloseBtnIsClick();
        return;
    }
    hide();
    // Slots on this signal must not delete the bar directly: its message id is still read and a
    // second signal sent afterwards.
    emit CloseBtnIsClick();
    // The signal takes a non-const reference, so a copy goes out and a slot that changes it leaves
    // m_strMessageId as it was.
    QString id = m_strMessageId;
    emit LocateCertainMessage(id);
}

void CKXPromptToolbar::changeEvent(QEvent *event)
{
    event->accept();
}
