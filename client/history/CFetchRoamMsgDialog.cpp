/*
 * Asks how many messages to fetch: 500, 1000, 2000 or all. The static ask runs the dialog modally
 * and returns the chosen count, or -1 when it was not confirmed. The radio buttons and kCounts
 * share one index, and OnButtonConfirm uses it to store the count before it closes the dialog.
 */
#include "history/CFetchRoamMsgDialog.h"

#include "foundation/CSkinStyle.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The last entry, 0, stands for all messages; it belongs to the button with the "all items" text.
constexpr int kCounts[4] = { 500, 1000, 2000, 0 };

QString translated(const QString &key)
{
    return Localizer::GetInstance()->Translate(key);
}

} // namespace

CFetchRoamMsgDialog::CFetchRoamMsgDialog(QWidget *parent)
    : CKxGeneralDialog(KX_SYSTEM_BUTTON_CLOSE, parent, KxClient::scaled(344), KxClient::scaled(178),
        QString(), true, KxClient::scaled(30), 0, 0, true)
{
    using KxClient::scaled;
    const QString title = translated(QStringLiteral("IDS_ROMAMSG_TITLE"));
    SetTitle(title);
    setWindowTitle(title);
    const int fontSize = KxClient::skinStyle()->getFontSize();

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(scaled(20), scaled(10), scaled(20), scaled(10));
    layout->setSpacing(5);
    for (int i = 0; i < 4; ++i) {
        m_pChoices[i] = new CUIRadioButton(this, QStringLiteral("#303030"), fontSize);
        // The first three choices share one text with the number filled in, so i = 1 shows 1000.
        // The fourth has a text of its own and no number.
        m_pChoices[i]->setText(i < 3
                ? translated(QStringLiteral("IDS_ROMAMSG_GET_ITEMCOUNTS")).arg(kCounts[i])
                : translated(QStringLiteral("IDS_ROMAMSG_GET_ALLITEMS")));
        layout->addWidget(m_pChoices[i]);
    }
    // One choice is checked from the start, so confirming at once gives 500.
    m_pChoices[0]->setChecked(true);
    layout->addSpacerItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Preferred));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaled(5));
    buttons->addStretch();
    m_pConfirmButton = new CUIPushButton(this, 2, fontSize);
    m_pConfirmButton->setFixedSize(scaled(69), scaled(24));
    m_pConfirmButton->setText(translated(QStringLiteral("IDS_Button_OK")));
    buttons->addWidget(m_pConfirmButton);
    buttons->addSpacing(scaled(10));
    m_pCancelButton = new CUIPushButton(this, 2, fontSize);
    m_pCancelButton->setFixedSize(scaled(69), scaled(24));
    m_pCancelButton->setText(translated(QStringLiteral("IDS_Button_Cancel")));
    buttons->addWidget(m_pCancelButton);
    layout->addLayout(buttons);
    layout->addStretch();
    SetContentLayout(layout, true, true);

    connect(
        m_pConfirmButton, &QAbstractButton::clicked, this, &CFetchRoamMsgDialog::OnButtonConfirm);
    connect(m_pCancelButton, &QAbstractButton::clicked, this, &CFetchRoamMsgDialog::OnButtonClose);
}

CFetchRoamMsgDialog::~CFetchRoamMsgDialog() = default;

CUIRadioButton *CFetchRoamMsgDialog::choice(int index) const
{
    return index >= 0 && index < 4 ? m_pChoices[index] : nullptr;
}

int CFetchRoamMsgDialog::ask(QWidget *parent)
{
    // On the stack, so the dialog still exists when count() is read after exec.
    CFetchRoamMsgDialog dialog(parent);
    // Not confirmed must be -1 because 0 already means all messages. Anything but Confirmed
    // counts, not just the Cancel button. Callers must test for -1 before they use the number.
    return dialog.exec() == Confirmed ? dialog.count() : -1;
}

void CFetchRoamMsgDialog::OnSkinChanged()
{
    m_pConfirmButton->ApplySkinColors();
    m_pCancelButton->ApplySkinColors();
    CKxGeneralDialog::UpdateSkinColors();
}

void CFetchRoamMsgDialog::OnButtonConfirm()
{
    // The count is stored only on confirmation; with the third button checked it becomes 2000.
    for (int i = 0; i < 4; ++i) {
        if (m_pChoices[i]->isChecked())
            m_nCount = kCounts[i];
    }
    // Must come after the loop, since done ends exec and ask then reads the count.
    done(Confirmed);
}

void CFetchRoamMsgDialog::OnButtonClose()
{
    done(Cancelled);
}
