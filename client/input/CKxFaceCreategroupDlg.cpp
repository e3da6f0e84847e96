/*
 * Asks for a group name with a prompt, an edit field and two buttons, and hands the text on by
 * signal. The dialog hides instead of ending, so one object can serve many questions; the last
 * text stays in the field until ClearText removes it. The name is not checked here: an empty one
 * is emitted too, and the receiver has to judge it.
 */
#include "input/CKxFaceCreategroupDlg.h"

#include "controls/CKxLabel.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "input/CustomExpressions.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

CKxFaceCreategroupDlg::CKxFaceCreategroupDlg(
    const QString &title, const QString &prompt, QWidget *parent)
    // The bands and buttons follow the UI factor with the window: unscaled, the title bar the
    // base draws at 1.5 would hang below a 30-pixel band and "Cancel" would not fit its button.
    : CKxGeneralDialog(KX_SYSTEM_BUTTON_CLOSE, parent, KxClient::scaled(344), KxClient::scaled(178),
        QString(), true, KxClient::scaled(30), KxClient::scaled(43), 0, true)
{
    SetHideOnClose(true);
    SetTitle(title);
    setWindowTitle(title);
    const int fontSize = KxClient::skinStyle()->getFontSize();
    const QString font = CSkinStyle::getFontName();
    const int radius = KxClient::scaled(4);
    const QRect radii(radius, radius, radius, radius);

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(0);
    auto *block = new QVBoxLayout;
    block->setContentsMargins(10, 10, 10, 10);
    m_pPrompt = new CKxLabel(prompt, nullptr);
    m_pPrompt->SetTextColorAndSize(QStringLiteral("#333333"), fontSize, false);
    m_pPrompt->SetStyleToControl();
    block->addWidget(m_pPrompt);
    layout->addLayout(block);

    m_pNameEdit = new CKxLineEdit;
    m_pNameEdit->setStyleSheet(
        QStringLiteral("QLineEdit {background:rgb(255, 255, 255); border-width: 1px; "
                       "border-style: solid; border-radius: 0px; border-color: rgb(167, 179, "
                       "195); font-size:%1px; font-family:%2;}")
            .arg(fontSize)
            .arg(font));
    layout->addWidget(m_pNameEdit);
    layout->addSpacing(10);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    m_pOk = new CUIPushButton(nullptr, 0, fontSize, radii);
    m_pCancel = new CUIPushButton(nullptr, 1, fontSize, radii);
    // In a QDialog the Return key also clicks an auto-default button. As returnPressed is
    // connected to OnButtonConfirm below, the name could then be emitted twice.
    m_pOk->setAutoDefault(false);
    m_pCancel->setAutoDefault(false);
    m_pOk->setFixedSize(KxClient::scaled(69), KxClient::scaled(24));
    m_pCancel->setFixedSize(KxClient::scaled(69), KxClient::scaled(24));
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addSpacing(10);
    buttons->addWidget(m_pCancel);
    buttons->addSpacing(10);
    layout->addLayout(buttons);
    layout->addStretch();
    SetContentLayout(layout, true, true);

    connect(m_pOk, &QPushButton::clicked, this, &CKxFaceCreategroupDlg::OnButtonConfirm);
    connect(m_pCancel, &QPushButton::clicked, this, &CKxFaceCreategroupDlg::OnButtonClose);
    connect(m_pNameEdit, &QLineEdit::returnPressed, this, &CKxFaceCreategroupDlg::OnButtonConfirm);
    RetranslateUi();
}

void CKxFaceCreategroupDlg::ClearText()
{
    m_pNameEdit->clear();
}

// Renews only the button texts. Title and prompt came ready-made from the caller and keep the
// language they were given in.
void CKxFaceCreategroupDlg::RetranslateUi()
{
    m_pOk->setText(kxexpressions::text("IDS_Button_OK"));
    m_pCancel->setText(kxexpressions::text("IDS_Button_Cancel"));
}

void CKxFaceCreategroupDlg::changeEvent(QEvent *event)
{
    CKxGeneralDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
}

// The text is read and the dialog hidden before the signal goes out. A receiver that shows the
// dialog again, say to ask for a better name, is therefore not undone by a later hide().
void CKxFaceCreategroupDlg::OnButtonConfirm()
{
    const QString text = m_pNameEdit->text();
    hide();
    emit eventReturnText(text);
}

// Cancelling emits nothing, so no receiver of eventReturnText hears of it.
void CKxFaceCreategroupDlg::OnButtonClose()
{
    hide();
}
