/*
 * Lets the user delete one conversation's stored messages, either all of them or those older than
 * a chosen period. The constructor builds the controls and leaves their texts to retranslateUi,
 * which runs again on each language change. On confirmation, chosenDays turns the radio buttons
 * and the period box into a number of days, and the message history manager of the signed-in
 * account does the deleting. The dialog then closes with its own result code, whether or not the
 * deletion worked.
 */
#include "history/CDeleteChatHistoryDialog.h"

#include "foundation/CSkinStyle.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "history/HistoryLog.h"
#include "models/hub/CIMModels.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Indexed by the row of the period box. Row i also takes its text from the key ending in i, so the
// days, the texts and PeriodCount must change together.
constexpr int kPeriodDays[CDeleteChatHistoryDialog::PeriodCount] = { 7, 30, 90, 180, 365, 730 };

QString translated(const QString &key)
{
    return Localizer::GetInstance()->Translate(key);
}

} // namespace

CDeleteChatHistoryDialog::CDeleteChatHistoryDialog(const QString &jid, QWidget *parent)
    : CKxGeneralDialog(KX_SYSTEM_BUTTON_CLOSE, parent, KxClient::scaled(344), KxClient::scaled(178),
        QString(), true, KxClient::scaled(30), 0, 0, true)
    , m_strJid(jid)
{
    using KxClient::scaled;
    const QString title = translated(QStringLiteral("IDS_DELETECHATHISTORY_TITLE"));
    SetTitle(title);
    setWindowTitle(title);
    const int fontSize = KxClient::skinStyle()->getFontSize();
    const QString colour = QStringLiteral("#303030");

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(scaled(20), scaled(20), scaled(20), scaled(5));
    layout->setSpacing(0);
    m_pPromptLabel = new CUILabel(this, colour, fontSize + 2, false);
    m_pPromptLabel->setWordWrap(true);
    layout->addWidget(m_pPromptLabel);
    layout->addSpacing(scaled(10));
    m_pAllRadio = new CUIRadioButton(this, colour, fontSize);
    // Deleting everything is the initial choice, so chosenDays returns 0 until the user picks the
    // other button or a period.
    m_pAllRadio->setChecked(true);
    layout->addWidget(m_pAllRadio);

    // The second choice reads as one sentence across the row: the radio button's text, the period
    // box, then a closing label.
    auto *older = new QHBoxLayout;
    older->setContentsMargins(0, 0, 0, 0);
    older->setSpacing(scaled(5));
    m_pOlderRadio = new CUIRadioButton(this, colour, fontSize);
    m_pPeriodBox = new CUIComboBox(this);
    m_pPeriodBox->setFixedSize(scaled(159), scaled(20));
    m_pPeriodBox->setIconSize(QSize(scaled(1), scaled(22)));
    // The rows start empty and get their texts from retranslateUi. That replaces texts in place,
    // so a language change keeps the selected period.
    for (int i = 0; i < PeriodCount; ++i)
        m_pPeriodBox->addItem(QString());
    // The activated signal connected below is sent only when the user picks a row, so this call
    // does not switch to the period choice.
    m_pPeriodBox->setCurrentIndex(0);
    m_pPeriodLabel = new CUILabel(this, colour, fontSize, false);
    older->addWidget(m_pOlderRadio);
    older->addWidget(m_pPeriodBox);
    older->addWidget(m_pPeriodLabel);
    older->addStretch();
    layout->addLayout(older);
    // Gives way first when a language's texts need more height than the window has.
    layout->addSpacerItem(
        new QSpacerItem(0, scaled(37), QSizePolicy::Minimum, QSizePolicy::Preferred));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaled(3));
    buttons->addStretch();
    m_pDeleteButton = new CUIPushButton(this, 2, fontSize);
    m_pDeleteButton->setFixedSize(scaled(69), scaled(24));
    buttons->addWidget(m_pDeleteButton);
    buttons->addSpacing(scaled(10));
    m_pCancelButton = new CUIPushButton(this, 2, fontSize);
    m_pCancelButton->setFixedSize(scaled(69), scaled(24));
    buttons->addWidget(m_pCancelButton);
    layout->addLayout(buttons);
    layout->addStretch();
    SetContentLayout(layout, true, true);

    connect(m_pDeleteButton, &QAbstractButton::clicked, this,
        &CDeleteChatHistoryDialog::OnButtonConfirm);
    connect(
        m_pCancelButton, &QAbstractButton::clicked, this, &CDeleteChatHistoryDialog::OnButtonClose);
    // Picking a period means deleting by it.
    connect(m_pPeriodBox, qOverload<int>(&QComboBox::activated), m_pOlderRadio,
        [this] { m_pOlderRadio->setChecked(true); });
    // Comes last because it writes to the labels, radio buttons, box rows and push buttons made
    // above.
    retranslateUi();
}

CDeleteChatHistoryDialog::~CDeleteChatHistoryDialog() = default;

int CDeleteChatHistoryDialog::periodDays(int entry)
{
    // Entry 2 gives 90 days; -1 (no current row) and 6 fail the range test and give 0.
    return entry >= 0 && entry < PeriodCount ? kPeriodDays[entry] : 0;
}

int CDeleteChatHistoryDialog::chosenDays() const
{
    // The box keeps its row while the other radio button is chosen, so the row counts only when
    // this one is checked.
    if (!m_pOlderRadio->isChecked())
        return 0;
    return periodDays(m_pPeriodBox->currentIndex());
}

void CDeleteChatHistoryDialog::retranslateUi()
{
    // Looked up on each call; when no display name is found, the prompt shows the jid itself.
    const QString name
        = CIMModels::GetInstance()->getDisplayNameByJID(m_strJid, JID_TYPE_UNKNOWN, false, true);
    m_pPromptLabel->setText(translated(QStringLiteral("IDS_DELETECHATHISTORY_PROMPT"))
                                .arg(name.isEmpty() ? m_strJid : name));
    m_pAllRadio->setText(translated(QStringLiteral("IDS_DELETECHATHISTORY_SELECT_ALL")));
    m_pOlderRadio->setText(translated(QStringLiteral("IDS_DELETECHATHISTORY_SELECT_OTHER")));
    m_pPeriodLabel->setText(translated(QStringLiteral("IDS_DELETECHATHISTORY_SELECT_OTHER_2")));
    for (int i = 0; i < PeriodCount; ++i)
        m_pPeriodBox->setItemText(
            i, translated(QStringLiteral("IDS_DELETECHATHISTORY_OPTION_%1").arg(i)));
    m_pDeleteButton->setText(translated(QStringLiteral("IDS_Button_Delete")));
    m_pCancelButton->setText(translated(QStringLiteral("IDS_Button_Cancel")));
}

void CDeleteChatHistoryDialog::changeEvent(QEvent *event)
{
    CKxGeneralDialog::changeEvent(event);
    // Installing a translator makes Qt send LanguageChange to the widgets, which is how an open
    // dialog follows ReloadTranslate.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void CDeleteChatHistoryDialog::OnSkinChanged()
{
    m_pDeleteButton->ApplySkinColors();
    m_pCancelButton->ApplySkinColors();
    CKxGeneralDialog::UpdateSkinColors();
}

void CDeleteChatHistoryDialog::OnButtonConfirm()
{
    const int days = chosenDays();
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    // Without a signed-in account there is no history to delete from. That case and a failed
    // removal are only logged, and the result is still Confirmed, so a caller cannot tell them
    // from success.
    CMessageHistoryManager *history = account ? account->getMessageHistoryManager() : nullptr;
    // The page reloads after a confirmed dialog either way, so the user sees what is left.
    if (!history || !history->removeMessageHistoryItems(m_strJid, days))
        qCWarning(lcKxHistory) << "the history of" << m_strJid << "older than" << days
                               << "days (0: all) could not be deleted";
    done(Confirmed);
}

void CDeleteChatHistoryDialog::OnButtonClose()
{
    // Uses its own code so that the Cancel button stays distinct from the 0 of the title bar.
    done(Cancelled);
}
