/*
 * Builds the one chat text toolbar from the saved font settings and passes each later choice on
 * twice: to the input being served and to the settings. The boxes and buttons themselves hold the
 * current format, and GetCharFormat reads it from them. The settings pointer is fetched once, in
 * the constructor, so a toolbar must be released and created again before another user's settings
 * can take effect. The input may be absent or already destroyed when a change comes; each slot
 * asks target() first and saves the change in either case.
 */
#include "input/CKXTextToolbar.h"

#include "controls/CKXFrame.h"
#include "controls/CKxPushButtonEx.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "input/CKXGeneralCombobox.h"
#include "input/IKXTextToolbar.h"
#include "input/InputLog.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"

#include <QFontDatabase>
#include <QHBoxLayout>

CKXTextToolbar *CKXTextToolbar::m_pInstance = nullptr;

namespace {

const QString kContentFrame = QStringLiteral("toolbarcontentframe");
const QString kDefaultSize = QStringLiteral("12");

// Cuts the fraction off instead of rounding: at a factor of 1.25, 14 gives 17.5 and so 17.
int scaled(int size)
{
    return int(size * KxClient::uiFactor());
}

QString picture(const QString &name)
{
    return KxClient::skinPath(QStringLiteral(":/ChatDialog"), name);
}

// The settings keep the styles as text; addStyleButton compares with the same "1" when it loads
// them.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

CKXTextToolbar *CKXTextToolbar::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CKXTextToolbar();
    return m_pInstance;
}

void CKXTextToolbar::Release()
{
    delete m_pInstance;
    // Without the reset the next GetInstance would hand out the deleted toolbar; with it a new one
    // is built and reads the settings afresh.
    m_pInstance = nullptr;
}

CKXTextToolbar::CKXTextToolbar()
    : CKXToolbar(false, nullptr)
    , m_color(0, 0, 0, 255)
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    // Null without an account: the defaults then fill the controls and store() writes nothing.
    m_pSettings = account ? account->getUserSettings() : nullptr;
    setFixedHeight(scaled(36));
    UpdateSkin();

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(scaled(10), 0, scaled(16), 0);
    layout->setSpacing(0);

    m_pFontBox = new CKXGeneralFontComboBox(this);
    m_pFontBox->setStyleSheet(QStringLiteral("QFontComboBox { font-size:%1px; }").arg(scaled(14)));
    m_pFontBox->setFixedSize(scaled(100), scaled(20));
    QString family = m_pSettings ? m_pSettings->getFontName() : QString();
    // An empty saved name is replaced by the skin's font and written back at once, so the settings
    // name the family the box shows.
    if (family.isEmpty()) {
        family = CSkinStyle::getFontName();
        store(&CUserSettings::setFontName, family);
    }
    // The saved name itself, also for a family this desktop draws with a substitute.
    m_pFontBox->setCurrentText(family);
    // textActivated comes from the user's choice and not from setCurrentText, so filling a box by
    // code is not echoed to the input or the settings.
    connect(m_pFontBox, &QComboBox::textActivated, this, &CKXTextToolbar::OnTextFamily);
    layout->addWidget(m_pFontBox, 0, Qt::AlignVCenter);
    layout->addSpacing(scaled(10));

    m_pSizeBox = new CKXGeneralCombobox(this);
    m_pSizeBox->setFixedSize(scaled(42), scaled(20));
    for (int size : QFontDatabase::standardSizes())
        m_pSizeBox->addItem(QString::number(size));
    QString size = m_pSettings ? m_pSettings->getFontSize() : QString();
    if (size.isEmpty()) {
        size = kDefaultSize;
        store(&CUserSettings::setFontSize, size);
    }
    m_pSizeBox->setCurrentText(size);
    connect(m_pSizeBox, &QComboBox::textActivated, this, &CKXTextToolbar::OnTextSize);
    layout->addWidget(m_pSizeBox, 0, Qt::AlignVCenter);
    layout->addSpacing(scaled(4));

    m_pBoldButton = addStyleButton(QStringLiteral("Bold"), QStringLiteral("Ctrl+B"),
        &CUserSettings::getFontBold, &CUserSettings::setFontBold);
    connect(m_pBoldButton, &QPushButton::clicked, this, &CKXTextToolbar::OnTextBold);
    m_pItalicButton = addStyleButton(QStringLiteral("Italic"), QStringLiteral("Ctrl+I"),
        &CUserSettings::getFontItalic, &CUserSettings::setFontItalic);
    connect(m_pItalicButton, &QPushButton::clicked, this, &CKXTextToolbar::OnTextItalic);
    m_pUnderlineButton = addStyleButton(QStringLiteral("Underline"), QStringLiteral("Ctrl+U"),
        &CUserSettings::getFontUnderline, &CUserSettings::setFontUnderline);
    connect(m_pUnderlineButton, &QPushButton::clicked, this, &CKXTextToolbar::OnTextUnderline);
    for (CKxPushButtonEx *button : { m_pBoldButton, m_pItalicButton, m_pUnderlineButton })
        layout->addWidget(button, 0, Qt::AlignVCenter);

    layout->addStretch();
    // The boxes and buttons were created as children of the toolbar; setting the layout makes them
    // children of the content frame.
    contentFrame()->setLayout(layout);
}

CKXTextToolbar::~CKXTextToolbar() = default;

// Shared by the three style buttons: the member pointers let each one read and write its own
// setting. The caller connects the click and places the button in the layout.
CKxPushButtonEx *CKXTextToolbar::addStyleButton(const QString &picture, const QString &shortcut,
    QString (CUserSettings::*getter)() const, void (CUserSettings::*setter)(const QString &))
{
    auto *button = new CKxPushButtonEx(this);
    // The leading :: reaches the helper function, which the parameter of the same name hides in
    // here.
    button->SetButtonBGImage(VL_BTN_NORMAL,
        ::picture(QStringLiteral("/ChatDialog/TextToolbar%1Uncheck.png").arg(picture)), 0);
    button->SetButtonBGImage(VL_BTN_CHECKED,
        ::picture(QStringLiteral("/ChatDialog/TextToolbar%1Check.png").arg(picture)), 0);
    button->SetStyleToControl();
    button->setFixedSize(scaled(20), scaled(20));
    button->setCheckable(true);
    button->setShortcut(QKeySequence(shortcut));
    // Checked when "1" is saved; anything else is off and saved as "0".
    const bool on = m_pSettings && (m_pSettings->*getter)() == QLatin1String("1");
    // setChecked does not emit clicked, so showing the saved state does not run the slot for a
    // user's click.
    button->setChecked(on);
    if (!on)
        store(setter, flag(false));
    return button;
}

// Takes a pointer to one of the CUserSettings setters. Without settings the value is dropped, and
// the choice lives only in the controls and the input.
template <class Setter> void CKXTextToolbar::store(Setter setter, const QString &value)
{
    if (m_pSettings)
        (m_pSettings->*setter)(value);
}

void CKXTextToolbar::SetTarget(IKXTextToolbar *target)
{
    // The cast crosses from the interface to QObject and gives null for a target that is not one.
    // Such a target could not be watched for its destruction, so it is replaced by null.
    QObject *object = dynamic_cast<QObject *>(target);
    if (target && !object) {
        qCWarning(lcKxInput) << "text toolbar: a target that is no object is not served";
        target = nullptr;
    }
    m_pTarget = target;
    m_targetObject = object;
}

// Asks the QPointer, which turns null when the object is destroyed; m_pTarget alone would still
// hold the old address.
IKXTextToolbar *CKXTextToolbar::target() const
{
    return m_targetObject ? m_pTarget : nullptr;
}

QTextCharFormat CKXTextToolbar::GetCharFormat() const
{
    QTextCharFormat format;
    format.setFontFamily(m_pFontBox->currentText());
    format.setFontPointSize(m_pSizeBox->currentText().toDouble());
    format.setForeground(QBrush(m_color, Qt::SolidPattern));
    // The off states are set explicitly as well, so merging this format into existing text also
    // takes bold, italic and underline away.
    format.setFontWeight(m_pBoldButton->isChecked() ? QFont::Bold : QFont::Normal);
    format.setFontItalic(m_pItalicButton->isChecked());
    format.setUnderlineStyle(m_pUnderlineButton->isChecked() ? QTextCharFormat::SingleUnderline
                                                             : QTextCharFormat::NoUnderline);
    return format;
}

void CKXTextToolbar::UpdateSkin()
{
    // The selector goes by object name, so the border and background stay off the boxes and
    // buttons inside the frame.
    contentFrame()->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: %2; border-style: solid; "
                       "border-top-width:1px; border-color: rgb(204,212,227); }")
            .arg(kContentFrame, CSkinStyle::getLightSkinColorString()));
}

void CKXTextToolbar::OnTextFamily(const QString &strFamlily)
{
    if (IKXTextToolbar *input = target())
        input->SetFontFamily(strFamlily);
    store(&CUserSettings::setFontName, strFamlily);
}

void CKXTextToolbar::OnTextSize(const QString &strSize)
{
    if (IKXTextToolbar *input = target())
        input->SetFontSize(strSize);
    store(&CUserSettings::setFontSize, strSize);
}

void CKXTextToolbar::OnTextBold()
{
    // A checkable button has already switched when clicked arrives, so this is the new state.
    const bool on = m_pBoldButton->isChecked();
    if (IKXTextToolbar *input = target())
        input->SetFontBold(on);
    store(&CUserSettings::setFontBold, flag(on));
}

void CKXTextToolbar::OnTextItalic()
{
    const bool on = m_pItalicButton->isChecked();
    if (IKXTextToolbar *input = target())
        input->SetFontItalic(on);
    store(&CUserSettings::setFontItalic, flag(on));
}

void CKXTextToolbar::OnTextUnderline()
{
    const bool on = m_pUnderlineButton->isChecked();
    if (IKXTextToolbar *input = target())
        input->SetFontUnderline(on);
    store(&CUserSettings::setFontUnderline, flag(on));
}
