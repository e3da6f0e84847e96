/*
 * Asks whether closing the combined chat window should close all its chats or only the current
 * one. The constructor lays out the icon, question, check box and two buttons at fixed scaled
 * positions, then fills in the texts through retranslate, which also runs again on a language
 * change. A click on either button stores the choice and closes the dialog. The caller reads the
 * choice and the check box afterwards, so the object must outlive the closing.
 */
#include "dialogs/CKxCloseAllCombineDialog.h"

#include "controls/CKXFrame.h"
#include "controls/CKxLabel.h"
#include "dialogs/DialogButtons.h"
#include "foundation/CImageCache.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "runtime/CSystemSettings.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

using KxClient::scaled;

namespace {

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

// The buttons are wider for the longer texts of any language but the first.
int buttonWidth()
{
    // Without a hub or settings the language counts as 0, which gives the narrow 69; any other
    // language gives 69 + 15 = 84. The result is unscaled, so callers pass it through scaled
    // themselves.
    CIMModels *hub = CIMModels::GetInstance();
    const CSystemSettings *settings = hub ? hub->getSystemSettings() : nullptr;
    const int language = settings ? settings->getLanguage() : 0;
    return language != 0 ? 69 + 15 : 69;
}

} // namespace

CKxCloseAllCombineDialog::CKxCloseAllCombineDialog(QWidget *parent)
    : CKxGeneralDialog(KX_SYSTEM_BUTTON_CLOSE, parent, scaled(340), scaled(160), QString(), true,
        scaled(30), scaled(44), 0, true)
{
    SetTitleBarHeight(scaled(30));
    const QString clear
        = QStringLiteral("border-width: 0px; background-color: transparent;border-image: none;");
    const int fontSize = KxClient::skinStyle()->getFontSize();

    // The label is created only when the cache has a usable picture, so m_pIconLabel, and with it
    // iconLabel(), stays null otherwise. The question text keeps its place either way.
    if (const QImage *icon = KxClient::imageCache()->getImage(CImageCache::MessageBoxIcon);
        icon && !icon->isNull()) {
        m_pIconLabel = new QLabel(m_pContentFrame);
        m_pIconLabel->setStyleSheet(clear);
        const int side = scaled(40);
        m_pIconLabel->setGeometry(scaled(30), scaled(22), side, side);
        m_pIconLabel->setPixmap(QPixmap::fromImage(
            icon->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }

    m_pQuestionLabel = new CKxLabel(m_pContentFrame);
    m_pQuestionLabel->setStyleSheet(
        clear + QStringLiteral(" color:black; /*font: bold;*/ font-size: %1px").arg(fontSize));
    m_pQuestionLabel->setWordWrap(true);
    m_pQuestionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pQuestionLabel->setGeometry(scaled(79), scaled(5), scaled(241), scaled(80));

    const int w = buttonWidth();
    const int top = scaled(87);
    m_pAlwaysBox = new CUICheckBox(m_pContentFrame, QStringLiteral("#303030"), fontSize);
    m_pAlwaysBox->setChecked(false);
    m_pAlwaysBox->setGeometry(scaled(12), top, scaled(2 * w), scaled(24));

    const QSize size(scaled(w), scaled(24));
    m_pCloseAllButton = KxDialogs::makeRoundButton(m_pContentFrame, 0, size, QString());
    // Both buttons are placed back from a right edge at 319 with a gap of 6. For w = 69 they start
    // at 175 and 250; for w = 84 at 145 and 235.
    m_pCloseAllButton->move(scaled(319 - 6 - 2 * w), top);
    m_pCloseCurrentButton = KxDialogs::makeRoundButton(m_pContentFrame, 2, size, QString());
    m_pCloseCurrentButton->move(scaled(319 - 2 * w + w), top);
    connect(m_pCloseAllButton, &QAbstractButton::clicked, this,
        &CKxCloseAllCombineDialog::SLOT_CloseAllBtnClick);
    connect(m_pCloseCurrentButton, &QAbstractButton::clicked, this,
        &CKxCloseAllCombineDialog::SLOT_CloseCurrentBtnClick);
    // Runs last because it writes to the question, the box and both buttons, which must exist by
    // then.
    retranslate();
}

CKxCloseAllCombineDialog::~CKxCloseAllCombineDialog() = default;

// Reports the box however the dialog was closed, so it means something only together with
// GetCloseChoice.
bool CKxCloseAllCombineDialog::IsAlwaysCloseAll() const
{
    return m_pAlwaysBox->isChecked();
}

void CKxCloseAllCombineDialog::SLOT_CloseAllBtnClick()
{
    // The choice is stored before close(), because closing ends the caller's exec(). Closing by
    // the title bar skips both slots and leaves CloseNothing.
    m_nChoice = CloseAll;
    close();
}

void CKxCloseAllCombineDialog::SLOT_CloseCurrentBtnClick()
{
    m_nChoice = CloseCurrent;
    close();
}

void CKxCloseAllCombineDialog::retranslate()
{
    const QString title = translated("IDS_CLOSE_COMBINE_DIALOG");
    SetTitle(title);
    setWindowTitle(title);
    m_pQuestionLabel->setText(translated("IDS_CLOSE_COMBINE_DIALOG_QUESTION"));
    m_pAlwaysBox->setText(translated("IDS_ALWAYS_CLOSE_ALL_COMBINE_DIALOG"));
    m_pCloseAllButton->setText(translated("IDS_CLOSE_COMBINE_ALL_DIALOG"));
    m_pCloseCurrentButton->setText(translated("IDS_CLOSE_COMBINE_CURRENT_DIALOG"));
}

void CKxCloseAllCombineDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    CKxGeneralDialog::changeEvent(event);
}
