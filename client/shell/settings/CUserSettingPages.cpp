/*
 * Builds four pages of the settings window and moves values between their controls and the
 * settings objects. Each constructor makes the controls, lays them out, fills them from the
 * settings and sets the translated texts last. The storage, security and language pages then work
 * on their controls alone until saveSettings copies the state out, so a path picked in a dialog is
 * still unsaved. The quick-reply page instead keeps its combo box and the user's stored phrases in
 * step, row by row. Settings are looked up again through SettingPages at each use; with none
 * present the pages show defaults and store nothing.
 */
#include "shell/settings/CUserSettingPages.h"

#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "foundation/NativeFileDialogs.h"
#include "models/hub/CIMModels.h"
#include "platform/IDefaultBrowser.h"
#include "platform/IShellOpen.h"
#include "platform/KxPlatform.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "shell/ShellLog.h"
#include "store/CUserAccount.h"

#include "controls/CKxLabel.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char kEditStyle[] = "border-color: rgb(203, 207, 214);";
// Reaching this count turns the Add button off, both when the page is built and after an addition;
// OnButtonAdd itself does not compare the count before it adds.
const int kMaxPhrases = 10;

bool pathExists(const QString &text)
{
    // An empty edit counts as missing, so a page without a path fails its check.
    return !text.isEmpty() && QFileInfo::exists(text);
}

// Takes unscaled sizes and scales them here, so callers must not pass values that went through
// scaled() already.
CUIPushButton *button(QWidget *parent, int width, int height)
{
    auto *b = new CUIPushButton(parent, 1, SettingPages::scaled(12));
    b->setFixedSize(SettingPages::scaled(width), SettingPages::scaled(height));
    return b;
}

CKxLineEdit *lineEdit(QWidget *parent, const QString &text)
{
    auto *edit = new CKxLineEdit(parent);
    edit->setStyleSheet(QString::fromLatin1(kEditStyle));
    edit->setText(text);
    // setText leaves the cursor at the end, which would scroll the beginning of a long path out of
    // view.
    edit->setCursorPosition(0);
    return edit;
}

CKxLabel *label(QWidget *parent, int width)
{
    auto *l = new CKxLabel(parent);
    l->setStyleSheet(SettingPages::labelStyle(SettingPages::scaled(12)));
    l->setFixedWidth(SettingPages::scaled(width));
    return l;
}

} // namespace

namespace SettingPages {

int scaled(double pixels)
{
    // With a factor of 1.25, a width of 65 gives 81.25 and so 81.
    return int(pixels * KxClient::uiFactor());
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

QString labelStyle(int fontPixels)
{
    // Expects a size that is already scaled. The first arg fills %1 and the second the remaining
    // %2, so the order of the two calls matters.
    return QStringLiteral("QLabel { background-color : rgba(0,0,0,0); color : rgb(0,0,0); "
                          "font-size:%1px; font-family:%2;}")
        .arg(fontPixels)
        .arg(CSkinStyle::getFontName());
}

CUserSettings *userSettings()
{
    // Both steps can yield null, with no models yet or no account in them, so callers test the
    // result before each use.
    CIMModels *models = CIMModels::instanceIfCreated();
    CUserAccount *account = models ? models->getUserAccount() : nullptr;
    return account ? account->getUserSettings() : nullptr;
}

CSystemSettings *systemSettings()
{
    CIMModels *models = CIMModels::instanceIfCreated();
    return models ? models->getSystemSettings() : nullptr;
}

} // namespace SettingPages

using SettingPages::scaled;
using SettingPages::translated;

// ---- storage ----------------------------------------------------------------------------------

CUserSettingStorage::CUserSettingStorage(QWidget *parent)
    : QWidget(parent)
{
    CUserSettings *settings = SettingPages::userSettings();
    m_label = label(this, 72);
    m_pathEdit = lineEdit(this, settings ? settings->getLocalSavePath() : QString());
    m_changeButton = button(this, 65, 24);
    m_openButton = button(this, 75, 24);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(m_label);
    top->addWidget(m_pathEdit);
    layout->addLayout(top);
    layout->addSpacing(scaled(5));
    auto *bottom = new QHBoxLayout;
    // The indent is wider than the label's 72, so the buttons start about where the edit above
    // them does.
    bottom->addSpacing(scaled(84));
    bottom->addWidget(m_changeButton);
    bottom->addSpacing(10);
    bottom->addWidget(m_openButton);
    bottom->addStretch();
    layout->addLayout(bottom);

    connect(m_changeButton, &QPushButton::clicked, this, &CUserSettingStorage::OnButtonChangePath);
    connect(m_openButton, &QPushButton::clicked, this, &CUserSettingStorage::OnButtonOpenPath);
    // Needs all the controls to exist, hence last. Called from a constructor, the virtual call
    // runs this class's version even if a subclass overrides it.
    RetranslateUi();
}

void CUserSettingStorage::RetranslateUi()
{
    m_label->setText(translated("IDS_SETTING_TREE_USER_STORAGE_PATH"));
    m_changeButton->setText(translated("IDS_SETTING_TREE_USER_STORAGE_CHANGEPATH"));
    m_openButton->setText(translated("IDS_SETTING_TREE_USER_STORAGE_OPENPATH"));
}

bool CUserSettingStorage::isPathValid() const
{
    return pathExists(m_pathEdit->text());
}

void CUserSettingStorage::saveSettings()
{
    // Stores the text unchecked; isPathValid has to be asked first. Without a user the text is
    // dropped.
    if (CUserSettings *settings = SettingPages::userSettings())
        settings->setLocalSavePath(m_pathEdit->text());
}

void CUserSettingStorage::OnButtonChangePath()
{
    QString folder;
    // The dialog's folder reaches only the edit; if the call returns false, the edit keeps its
    // text.
    if (SelectFolderDialog(folder, this, QString(), m_pathEdit->text()))
        m_pathEdit->setText(folder);
}

void CUserSettingStorage::OnButtonOpenPath()
{
    // The folder as one whole path, whatever spaces it holds.
    const QString path = m_pathEdit->text();
    // The empty text is ruled out before the URL is built. What is shown is the folder now in the
    // edit, which may differ from the stored one.
    if (path.isEmpty() || !KxPlatform::shellOpen()->showInFileManager(QUrl::fromLocalFile(path)))
        qCWarning(lcKxShell, "settings: the save folder could not be shown");
}

// ---- quick reply ------------------------------------------------------------------------------

CUserSettingQuickReplyPhrase::CUserSettingQuickReplyPhrase(QWidget *parent)
    : QWidget(parent)
{
    m_label = label(this, 200);
    m_phraseList = new CUIComboBox(this);
    m_phraseList->setFixedWidth(scaled(120));
    m_phraseEdit = new CKxTextEdit(this);
    // Phrases are stored as plain text, so formatting in pasted text is dropped.
    m_phraseEdit->setAcceptRichText(false);
    m_phraseEdit->setFixedSize(scaled(200), scaled(80));
    m_phraseEdit->setStyleSheet(
        QStringLiteral("QTextEdit { background-color : rgba(0,0,0,0); color : rgb(0,0,0); "
                       "font-size:%1px; font-family:%2;border-width:1px;border-style: solid; "
                       "border-color: rgb(203, 207, 214);}")
            .arg(CSkinStyle().getFontSize())
            .arg(CSkinStyle::getFontName()));
    m_addButton = button(this, 50, 24);
    m_removeButton = button(this, 50, 24);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(m_label);
    top->addSpacing(scaled(10));
    top->addWidget(m_phraseList);
    top->addStretch();
    layout->addLayout(top);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_phraseEdit);
    bottom->addSpacing(10);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_removeButton);
    buttons->addStretch();
    bottom->addLayout(buttons);
    bottom->addStretch();
    layout->addLayout(bottom);

    // Row i of the combo box is phrase i of the settings. OnButtonRemove relies on this, because
    // it passes the row number on as the phrase's index.
    if (CUserSettings *settings = SettingPages::userSettings()) {
        for (int i = 0; i < settings->getQuickReplyPhraseCount(); ++i)
            m_phraseList->addItem(settings->getQuickReplyPhrase(i));
        if (settings->getQuickReplyPhraseCount() >= kMaxPhrases)
            m_addButton->setEnabled(false);
    }
    // The change signal is not connected yet, so the first phrase is put into the edit by a direct
    // call.
    if (m_phraseList->count() > 0) {
        m_phraseList->setCurrentIndex(0);
        onComboChanged(0);
    }
    connect(m_phraseList, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CUserSettingQuickReplyPhrase::onComboChanged);
    connect(m_addButton, &QPushButton::clicked, this, &CUserSettingQuickReplyPhrase::OnButtonAdd);
    connect(
        m_removeButton, &QPushButton::clicked, this, &CUserSettingQuickReplyPhrase::OnButtonRemove);
    RetranslateUi();
}

void CUserSettingQuickReplyPhrase::RetranslateUi()
{
    m_label->setText(translated("IDS_SETTING_QUICK_REPLY_PHRASE_PROMPT"));
    m_addButton->setText(translated("IDS_SETTING_QUICK_REPLY_PHRASE_ADD"));
    m_removeButton->setText(translated("IDS_SETTING_QUICK_REPLY_PHRASE_REMOVE"));
}

void CUserSettingQuickReplyPhrase::onComboChanged(int nIndex)
{
    // The combo box reports -1 once its last row is gone; the edit is then emptied.
    if (nIndex < 0)
        m_phraseEdit->clear();
    else
        m_phraseEdit->setPlainText(m_phraseList->itemText(nIndex));
}

void CUserSettingQuickReplyPhrase::OnButtonAdd()
{
    const QString text = m_phraseEdit->toPlainText().trimmed();
    CUserSettings *settings = SettingPages::userSettings();
    // The combo box is touched only after the settings have accepted the phrase; a refused one
    // leaves both lists as they were.
    if (text.isEmpty() || !settings || !settings->addQuickReplyPhrase(text))
        return;
    // Counted after the addition: with nine phrases stored, the tenth is accepted and turns the
    // button off.
    if (settings->getQuickReplyPhraseCount() >= kMaxPhrases)
        m_addButton->setEnabled(false);
    // The first row added to an empty combo box becomes current and would signal onComboChanged,
    // which would rewrite the edit the user is typing in. The row goes to the end, so the settings
    // must append too for the indexes to agree.
    const QSignalBlocker keep(m_phraseList);
    m_phraseList->addItem(text);
}

void CUserSettingQuickReplyPhrase::OnButtonRemove()
{
    // Kept in a variable because removeItem changes the current row; the settings need the old
    // number.
    const int index = m_phraseList->currentIndex();
    if (index < 0)
        return;
    // Signals onComboChanged, so the edit moves on to the row that becomes current. Removing row 1
    // of three leaves the former row 2 there, as row 1.
    m_phraseList->removeItem(index);
    if (CUserSettings *settings = SettingPages::userSettings())
        settings->removeQuickReplyPhrase(index);
    // Turned on without counting: a list of at most ten has room after a removal.
    m_addButton->setEnabled(true);
}

// ---- security ---------------------------------------------------------------------------------

CUserSettingSecurity::CUserSettingSecurity(QWidget *parent)
    : QWidget(parent)
{
    CUserSettings *settings = SettingPages::userSettings();
    m_label = label(this, 65);
    m_browserEdit = lineEdit(this, settings ? settings->getWebBrowser() : QString());
    m_changeButton = button(this, 90, 24);
    m_openButton = button(this, 90, 24);
    m_ieButton = button(this, 90, 24);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(m_label);
    top->addWidget(m_browserEdit);
    layout->addLayout(top);
    auto *bottom = new QHBoxLayout;
    // The label's scaled width plus a gap of 5 pixels that does not grow with the UI factor.
    bottom->addSpacing(scaled(65) + 5);
    bottom->addWidget(m_changeButton);
    bottom->addSpacing(scaled(10));
    bottom->addWidget(m_openButton);
    bottom->addSpacing(scaled(10));
    bottom->addWidget(m_ieButton);
    bottom->addStretch();
    layout->addLayout(bottom);

    connect(m_changeButton, &QPushButton::clicked, this, &CUserSettingSecurity::OnButtonChange);
    connect(m_openButton, &QPushButton::clicked, this, &CUserSettingSecurity::OnButtonOpen);
    connect(m_ieButton, &QPushButton::clicked, this, &CUserSettingSecurity::OnButtonSetIE);
    RetranslateUi();
}

void CUserSettingSecurity::RetranslateUi()
{
    m_label->setText(translated("IDS_SETTING_SECURITY_WEBBROWSER"));
    m_changeButton->setText(translated("IDS_SETTING_SECURITY_CHANGE_WEBBROWSER"));
    m_openButton->setText(translated("IDS_SETTING_SECURITY_OPEN_WEBBROWSER"));
    m_ieButton->setText(translated("IDS_SETTING_SECURITY_SET_IE"));
}

bool CUserSettingSecurity::isPathValid() const
{
    // Tests existence only; saveSettings stores the text without repeating this test.
    return pathExists(m_browserEdit->text());
}

void CUserSettingSecurity::saveSettings()
{
    if (CUserSettings *settings = SettingPages::userSettings())
        settings->setWebBrowser(m_browserEdit->text());
}

void CUserSettingSecurity::OnButtonChange()
{
    QString path;
    // Windows file dialog filter form: a description and its pattern, each ended by a null, then
    // one more null to end the list. QString carries its length, so the embedded nulls do not cut
    // it short.
    static const QString filter = QStringLiteral("Web Browser(*.exe)") + QChar(0)
        + QStringLiteral("*.exe") + QChar(0) + QChar(0);
    if (OpenFileDialog(path, this, QString(), QString(), filter))
        m_browserEdit->setText(path);
}

void CUserSettingSecurity::OnButtonOpen()
{
    // Runs what the edit holds now, saved or not; an empty edit only logs the warning.
    const QString program = m_browserEdit->text();
    if (program.isEmpty() || !KxPlatform::shellOpen()->startDetached(program, QStringList()))
        qCWarning(lcKxShell, "settings: the web browser program could not be started");
}

void CUserSettingSecurity::OnButtonSetIE()
{
    QString browser = KxPlatform::defaultBrowser()->defaultBrowser();
    // The user's own IE setting is a fallback for when no default browser is reported. If both are
    // empty, the edit is cleared.
    if (browser.isEmpty()) {
        if (CUserSettings *settings = SettingPages::userSettings())
            browser = settings->getIEBrowser();
    }
    m_browserEdit->setText(browser);
}

// ---- language ---------------------------------------------------------------------------------

CUserSettingLanguage::CUserSettingLanguage(QWidget *parent)
    : QWidget(parent)
{
    // Qt radio buttons exclude each other among children of one parent, so these three share the
    // page as theirs.
    m_chinese = new CUIRadioButton(this, QStringLiteral("#303030"), SettingPages::scaled(12));
    m_english = new CUIRadioButton(this, QStringLiteral("#303030"), SettingPages::scaled(12));
    m_japanese = new CUIRadioButton(this, QStringLiteral("#303030"), SettingPages::scaled(12));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (CUIRadioButton *radio : { m_chinese, m_english, m_japanese }) {
        layout->addWidget(radio);
    }
    layout->addStretch();
    CSystemSettings *settings = SettingPages::systemSettings();
    // Values other than 1 and 2 select Chinese, as does a lack of settings; a stored 7 would
    // therefore be saved back as 0.
    const int language = settings ? settings->getLanguage() : 0;
    (language == 1 ? m_english : language == 2 ? m_japanese : m_chinese)->setChecked(true);
    RetranslateUi();
}

void CUserSettingLanguage::RetranslateUi()
{
    m_chinese->setText(translated("IDS_SETTING_LANGUAGE_CHS"));
    m_english->setText(translated("IDS_SETTING_LANGUAGE_ENU"));
    m_japanese->setText(translated("IDS_SETTING_LANGUAGE_JP"));
}

void CUserSettingLanguage::saveSettings()
{
    // The numbers must match those the constructor reads; Chinese is the remaining case and is not
    // tested.
    if (CSystemSettings *settings = SettingPages::systemSettings())
        settings->setLanguage(m_english->isChecked() ? 1 : m_japanese->isChecked() ? 2 : 0);
}
