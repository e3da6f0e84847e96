#include "input/CKxFaceCreategroupDlg.h"

#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "input/ExpressionPrompts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CKxFaceCreategroupDlg::CKxFaceCreategroupDlg(
    const QString &title, const QString &prompt, QWidget *parent)
    : CExpressionDialogFrame(parent, 1.0)
{
    SetTitle(title);
    const double factor = KxClient::uiFactor();
    const int fontSize = int(12 * factor);
    const QString font = CSkinStyle::getFontName();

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

    m_pNameEdit = new QLineEdit;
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
    m_pOk = kxexpressions::makeButton(nullptr, 0, QString());
    m_pCancel = kxexpressions::makeButton(nullptr, 1, QString());
    // Fixed sizes here, whatever the factor.
    m_pOk->setFixedSize(69, 24);
    m_pCancel->setFixedSize(69, 24);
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

void CKxFaceCreategroupDlg::RetranslateUi()
{
    m_pOk->setText(kxexpressions::text("IDS_Button_OK"));
    m_pCancel->setText(kxexpressions::text("IDS_Button_Cancel"));
}

void CKxFaceCreategroupDlg::changeEvent(QEvent *event)
{
    CExpressionDialogFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
}

void CKxFaceCreategroupDlg::OnButtonConfirm()
{
    const QString text = m_pNameEdit->text();
    hide();
    emit eventReturnText(text);
}

void CKxFaceCreategroupDlg::OnButtonClose()
{
    hide();
}
