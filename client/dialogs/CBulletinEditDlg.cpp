/*
 * Runs a plain-text editor whose confirm button hands the text to the group bulletin handler. Both
 * buttons end the dialog through done() with a QMessageBox value, which the caller gets back from
 * exec(). Confirming closes the dialog just when the handler accepted the request; a text over the
 * limit or a failed send leaves it open with the text untouched. Button texts are set in one
 * place, used at construction and again when the language changes.
 */
#include "dialogs/CBulletinEditDlg.h"

#include "dialogs/DialogButtons.h"
#include "dialogs/DialogsLog.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/teamservices/CIMGroupBulletinHandler.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

} // namespace

CBulletinEditDlg::CBulletinEditDlg(const QString &groupJid, const QString &text, QWidget *parent)
    : CKxGeneralDialog(KX_SYSTEM_BUTTON_CLOSE, parent, KxClient::scaled(344), KxClient::scaled(178),
        QString(), true, KxClient::scaled(30), KxClient::scaled(43), 0, true)
    , m_strGroupJid(groupJid)
{
    using KxClient::scaled;
    SetTitle(translated("IDS_ANNOUNCE_EDIT"));
    setWindowTitle(translated("IDS_ANNOUNCE_EDIT"));

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, scaled(10));
    layout->setSpacing(0);

    m_pEdit = new CKxTextEdit(this);
    m_pEdit->setFrameShape(QFrame::NoFrame);
    m_pEdit->setFixedHeight(scaled(91));
    // Formatted text pasted from elsewhere is inserted as plain text, so what is seen is what
    // toPlainText() later sends.
    m_pEdit->setAcceptRichText(false);
    m_pEdit->setStyleSheet(
        QStringLiteral("QTextEdit {background-color: rgb(255,255,255); color:%1;  font-size:%2px; "
                       "font-family:%3;}")
            .arg(QStringLiteral("rgb(0,0,0)"))
            .arg(scaled(12))
            .arg(KxClient::skinStyle()->getFontName()));
    // Grey before the text goes in: the initial text and what is typed after it.
    m_pEdit->setTextColor(QColor(140, 140, 140));
    // Plain text: markup in a bulletin is the bulletin's words.
    m_pEdit->setPlainText(text);
    // Typing continues after the initial text instead of in front of it.
    m_pEdit->moveCursor(QTextCursor::End);
    layout->addWidget(m_pEdit);
    layout->addSpacing(scaled(10));

    const QSize buttonSize(scaled(69), scaled(24));
    // Created without text; retranslateButtons fills both in below, once both pointers are set.
    m_pConfirm = KxDialogs::makeRoundButton(this, 0, buttonSize, QString());
    m_pClose = KxDialogs::makeRoundButton(this, 2, buttonSize, QString());
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    buttons->addStretch();
    buttons->addWidget(m_pConfirm);
    buttons->addSpacing(scaled(10));
    buttons->addWidget(m_pClose);
    buttons->addSpacing(scaled(10));
    layout->addLayout(buttons);
    layout->addStretch();
    SetContentLayout(layout, true, true);
    retranslateButtons();

    connect(m_pConfirm, &QAbstractButton::clicked, this, &CBulletinEditDlg::OnButtonConfirm);
    connect(m_pClose, &QAbstractButton::clicked, this, &CBulletinEditDlg::OnButtonClose);
    m_pEdit->setFocus();
}

CBulletinEditDlg::~CBulletinEditDlg() = default;

int CBulletinEditDlg::textLength(const QString &text)
{
    // QString::size() counts UTF-16 units, in which an emoji outside the basic plane takes two.
    // Converted to UCS-4 it counts once, so "a", a line break and such an emoji make 3 and not 4.
    return text.toUcs4().size();
}

void CBulletinEditDlg::OnButtonConfirm()
{
    const QString text = m_pEdit->toPlainText();
    // A text of exactly 150 characters passes and one of 151 is refused. Nothing is cut off: the
    // user has to shorten the text.
    if (textLength(text) > MaxLength) {
        ShowMessageBox(QString(), translated("IDS_ANNOUNCE_EDIT_LIMIT").arg(MaxLength), this, 0, 0,
            KxClient::scaled(344), KxClient::scaled(178));
        return;
    }
    CIMGroupBulletinHandler *handler = CIMBussHandlers::GetInstance()->GetGroupBulletinHandler();
    // A result of 0 means the request did not go out, and a missing handler is treated the same
    // way.
    if (!handler || handler->addBulletin(m_strGroupJid, QString(), text, QString()) == 0) {
        // Not sent: the editor stays open with the text rather than closing as if it were.
        qCWarning(lcKxDialogs) << "the bulletin of" << m_strGroupJid << "could not be sent";
        return;
    }
    done(QMessageBox::Ok);
}

void CBulletinEditDlg::OnButtonClose()
{
    done(QMessageBox::Cancel);
}

void CBulletinEditDlg::changeEvent(QEvent *event)
{
    // The event still goes on to the base class, which may have its own work to do for it.
    if (event->type() == QEvent::LanguageChange)
        retranslateButtons();
    CKxGeneralDialog::changeEvent(event);
}

void CBulletinEditDlg::retranslateButtons()
{
    m_pConfirm->setText(translated("IDS_Button_OK"));
    m_pClose->setText(translated("IDS_Button_Cancel"));
}
