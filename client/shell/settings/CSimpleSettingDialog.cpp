/*
 * Shows the client's settings as one long scrolling page with a section menu beside it, and writes
 * them back on request. The constructor builds the menu and the page, then fills the controls from
 * the system settings, the user settings and the account's cached options. Menu clicks scroll the
 * page and scrolling moves the menu's selection; both use the same table of section positions,
 * which also fixes the height of the first sections. Nothing the user changes in this dialog's own
 * controls is stored until OnButtonSave, which checks the paths first and then writes each store
 * in turn. One instance exists at a time, reached through GetInstance and dropped through Release.
 */
#include "shell/settings/CSimpleSettingDialog.h"

#include "controls/CKxTreelist.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CKxShortcutEdit.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/MainWindowLink.h"
#include "mainwindow/CHistoryItemData.h"
#include "mainwindow/CKxHistoryController.h"
#include "mainwindow/IMainWindowOps.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "runtime/CSettingItem.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messages/CSetCacheParam.h"
#include "session/user/CIMUserHandler.h"
#include "shell/CAppInstance.h"
#include "shell/FormLogin.h"
#include "shell/SettingsWindowLink.h"
#include "shell/ShellLog.h"
#include "shell/settings/CUserSettingPages.h"
#include "store/CUserAccount.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using SettingPages::scaled;
using SettingPages::translated;

namespace {

// An entry's place is the section's index everywhere: the menu row, the slot in m_sections and the
// slot in the position tables. The order here must therefore match the Section constants and the
// order in which buildPage adds the sections.
const char *const kSectionKeys[CSimpleSettingDialog::SectionCount] = {
    "IDS_SETTING_LOGIN",
    "IDS_SETTING_PANEL",
    "IDS_SETTING_SOUND",
    "IDS_SETTING_SHORTCUT",
    "IDS_SETTING_FILEMANAGER",
    "IDS_SETTING_FILEMANAGER_QUICKREPLYPHRASE",
    "IDS_SETTING_SECURITY",
    "IDS_SETTING_LANGUAGE",
    "IDS_SETTING_CHATDLG",
};

// Where each section starts on the page, as the scroll bar counts: at factor 1 and above it.
constexpr std::array<int, CSimpleSettingDialog::SectionCount> kPositions
    = { 0, 58, 206, 274, 350, 370, 390, 410, 430 };
// These are pixel values used as they stand, not multiplied by the UI factor. Factors of 1.25 and
// 2.0 therefore share this table.
constexpr std::array<int, CSimpleSettingDialog::SectionCount> kHighDpiPositions
    = { 0, 78, 299, 399, 520, 540, 560, 580, 600 };
// The scroll tracking follows the first five sections.
constexpr int kTrackedSections = 5;
// The controls' text size before the UI factor, and the buttons' light blue-grey look.
constexpr int kControlFontSize = 12;
constexpr int kButtonColorType = 1;

// These two serve as the stored value of the send-key setting and as the radio buttons' captions.
// readControls compares the stored text with them exactly, so changing one also changes what older
// settings are read as.
const QString kCtrlEnter = QStringLiteral("Ctrl+Enter");
const QString kEnter = QStringLiteral("Enter");
const QString kCaptureDefault = QStringLiteral("Ctrl+Alt+P");
const QString kOpenSessionDefault = QStringLiteral("Ctrl+Shift+Z");
const QString kOpenLogDefault = QStringLiteral("Ctrl+Shift+D");

// The callback sits in a function-local static, so it exists whenever it is first asked for. It is
// empty until one is installed, and callers must test it before calling.
std::function<void()> &hotKeyRegistration()
{
    static std::function<void()> registration;
    return registration;
}

CUICheckBox *checkBox(QWidget *parent)
{
    auto *box = new CUICheckBox(parent, QStringLiteral("#000000"), scaled(kControlFontSize));
    return box;
}

CUIRadioButton *radio(QWidget *parent)
{
    auto *r = new CUIRadioButton(parent, QStringLiteral("#303030"), scaled(kControlFontSize));
    return r;
}

CKxShortcutEdit *hotKeyEdit(QWidget *parent)
{
    auto *edit = new CKxShortcutEdit(parent);
    edit->setFixedSize(scaled(162), scaled(30));
    edit->setStyleSheet(QStringLiteral("border-color: rgb(203, 207, 214);"));
    return edit;
}

// The text goes to the settings just as the edit shows it, and showKeys reads it back on the next
// load.
QString keyText(const CKxShortcutEdit *edit)
{
    return edit->text();
}

// Stored keys are shown in the edit's own portable form.
void showKeys(CKxShortcutEdit *edit, const QString &keys)
{
    // The text is parsed as a key sequence and written out again, so different spellings of one
    // sequence look the same. An empty string parses to an empty sequence and clears the edit.
    edit->setText(
        QKeySequence(keys, QKeySequence::PortableText).toString(QKeySequence::PortableText));
}

QLabel *plainLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(SettingPages::labelStyle(CSkinStyle().getFontSize()));
    return label;
}

// Returns the widget and hands its layout back through the pointer, so that buildPage can reuse
// one variable for section after section. The margins are zero because section() puts its own
// around the contents.
QWidget *column(QWidget *parent, QVBoxLayout **layout)
{
    auto *widget = new QWidget(parent);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(0);
    return widget;
}

} // namespace

CSimpleSettingDialog *CSimpleSettingDialog::s_instance = nullptr;

// Creates the dialog on first use and gives the application instance the function that releases
// it, so that the application can drop the window without knowing this class.
CSimpleSettingDialog *CSimpleSettingDialog::GetInstance()
{
    if (!s_instance) {
        s_instance = new CSimpleSettingDialog;
        CAppInstance::setSettingsWindowRelease(&CSimpleSettingDialog::Release);
    }
    return s_instance;
}

void CSimpleSettingDialog::Release()
{
    if (!s_instance)
        return;
    CSimpleSettingDialog *dialog = s_instance;
    // The pointer is cleared before the dialog is closed, so a GetInstance call made meanwhile
    // creates a new window instead of returning the dying one. Deletion waits for the event loop,
    // because the dialog's own code may still be on the stack.
    s_instance = nullptr;
    dialog->reject();
    dialog->deleteLater();
}

// A later call replaces the callback, and an empty function switches the step off.
void CSimpleSettingDialog::setUserHotKeyRegistration(std::function<void()> registration)
{
    hotKeyRegistration() = std::move(registration);
}

// Called at program start; it stores two callbacks and creates no window. The dialog is built when
// the opener first runs, and the login form is looked up at each call, so it may be missing or
// replaced in between.
void CSimpleSettingDialog::installInApplication()
{
    setUserHotKeyRegistration([] {
        if (FormLogin *form = CAppInstance::GetInstance()->getLoginForm())
            form->registerUserHotKeys();
    });
    KxShell::setSettingsWindowOpener([]() -> QWidget * {
        CSimpleSettingDialog *window = GetInstance();
        ActivateWindow(window);
        return window;
    });
}

// The order of the steps matters. The positions come before buildPage, which takes section heights
// from them; the menu comes before the scroll bar is connected, since that slot reads the menu's
// selection; and readControls and RetranslateUi need the controls that buildPage makes.
CSimpleSettingDialog::CSimpleSettingDialog()
    : CKxGeneralDialog(KX_SYSTEM_BUTTON_MINIMIZE | KX_SYSTEM_BUTTON_CLOSE, nullptr, scaled(702),
        scaled(517), QString(), true, scaled(kHeaderHeight), scaled(kFooterHeight), 0, true)
{
    SetTitle(translated("IDS_SETTING_TITLE"));
    setWindowTitle(translated("IDS_SETTING_TITLE"));

    // A factor of exactly 1.0 or less takes the plain table.
    const bool highDpi = KxClient::uiFactor() > 1.0;
    m_positions = highDpi ? kHighDpiPositions : kPositions;
    m_sectionCount = kTrackedSections;

    buildMenu();
    QWidget *page = buildPage();
    m_pageArea = new QScrollArea(this);
    m_pageArea->setFrameShape(QFrame::NoFrame);
    m_pageArea->setWidgetResizable(true);
    // One column that fits the page's width.
    m_pageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The menu has the same height, so the two columns end together. The page's minimum height is
    // also worked out from this value.
    m_pageArea->setFixedHeight(scaled(kPageHeight));
    m_pageArea->setWidget(page);
    connect(m_pageArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &CSimpleSettingDialog::onScrollPosChanged);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(m_menu, 0, Qt::AlignTop);
    middle->addWidget(m_pageArea, 1, Qt::AlignTop);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("settingsplitterbackgroundframe"));
    // The factor is cut to whole pixels: 1.5 gives a line of 1 pixel, 2.0 one of 2.
    line->setFixedHeight(int(KxClient::uiFactor()));
    line->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; }")
                            .arg(line->objectName(), QStringLiteral("rgb(204,212,227)")));

    m_restore = new CUIPushButton(this, kButtonColorType, scaled(kControlFontSize));
    m_restore->setFixedSize(scaled(98), scaled(24));
    m_save = new CUIPushButton(this, kButtonColorType, scaled(kControlFontSize));
    m_save->setFixedSize(scaled(63), scaled(24));
    m_close = new CUIPushButton(this, kButtonColorType, scaled(kControlFontSize));
    m_close->setFixedSize(scaled(63), scaled(24));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, scaled(15), 0);
    buttons->setSpacing(scaled(15));
    buttons->addStretch();
    buttons->addWidget(m_restore);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    connect(m_restore, &QPushButton::clicked, this, &CSimpleSettingDialog::OnButtonRestore);
    connect(m_save, &QPushButton::clicked, this, &CSimpleSettingDialog::OnButtonSave);
    connect(m_close, &QPushButton::clicked, this, &CSimpleSettingDialog::OnButtonClose);

    auto *layout = new QVBoxLayout;
    // The title bar is shorter than the header band; the page starts below the band.
    layout->setContentsMargins(0, scaled(kHeaderHeight) - scaled(kTitleBarHeight), 0, 0);
    layout->setSpacing(0);
    layout->addLayout(middle);
    layout->addStretch();
    layout->addWidget(line);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();

    SetContentLayout(layout, true, true);
    readControls();
    RetranslateUi();
}

// The controller was created without a parent and must be deleted by hand; this happens while the
// tree list it is attached to still exists. After Release the static pointer may already name a
// newer dialog, so it is cleared only if it still points here.
CSimpleSettingDialog::~CSimpleSettingDialog()
{
    delete m_menuController;
    if (s_instance == this)
        s_instance = nullptr;
}

// Builds the section menu from a tree list and a controller that fills it. Styles and signal
// connections are in place before the first row is added, so the rows get the right height and the
// finished signal is not missed.
void CSimpleSettingDialog::buildMenu()
{
    m_menuController = new CKxHistoryController;
    m_menu = new CKxTreelist(this);
    m_menu->setFixedSize(scaled(kMenuWidth), scaled(kPageHeight));
    m_menu->setStyleSheet(
        QStringLiteral("background-color: %1;").arg(CSkinStyle::getLightSkinColorString()));
    m_menuController->setTreelist(m_menu);
    m_menuController->setShakeDelayMs(50);
    m_menuController->setNoDuplicateRemoval(true);
    m_menuController->setNameCentred(true);
    m_menuController->setPhoto(false);
    // A reference to the controller's own style, so the changes take effect there.
    CTreeItemStyle &style = m_menuController->firstStyle();
    style.rowHeight = scaled(35);
    style.indentation = scaled(4);
    connect(m_menuController, &CKxBasicController::finished, this,
        &CSimpleSettingDialog::loadMenuListFinish);
    connect(m_menu, &CKxTreelist::mouseRelease, this, &CSimpleSettingDialog::listMenuClick);
    for (int row = 0; row < SectionCount; ++row) {
        auto *record = new CHistoryItemData;
        record->id = QStringLiteral("setting-section-%1").arg(row);
        record->name = QStringLiteral("      ") + translated(kSectionKeys[row]);
        m_menuController->addItem(record, -1);
    }
}

// Puts the title at the left and the contents at the right, with an optional thin line at the
// bottom. Sections 0 to 3 get a fixed height, the distance to the next position: at factor 1 the
// panel section is 206 - 58 = 148 pixels high. Contents that need more room than that are
// squeezed, so a new control there means changing both tables. The later sections take their
// natural height.
QWidget *CSimpleSettingDialog::section(
    int index, const char *titleKey, QWidget *contents, bool line)
{
    auto *widget = new QWidget;
    auto *outer = new QVBoxLayout(widget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(scaled(10), scaled(6), scaled(2), scaled(2));
    row->setSpacing(scaled(4));
    auto *title = new QLabel(translated(titleKey), widget);
    title->setStyleSheet(QStringLiteral("QLabel { color: #000000; font-family: %1; font-size: "
                                        "%2px; }")
                             .arg(CSkinStyle::getFontName())
                             .arg(CSkinStyle().getFontSize()));
    title->setFixedWidth(scaled(74));
    title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(title, 0, Qt::AlignTop);
    row->addWidget(contents, 1, Qt::AlignTop);
    outer->addLayout(row);
    outer->addStretch();
    if (line) {
        auto *separator = new QLabel(widget);
        separator->setFixedSize(453, 1);
        separator->setStyleSheet(
            QStringLiteral("QLabel { background-color: rgba(120,120,120,100);}"));
        outer->addWidget(separator, 0, Qt::AlignHCenter);
    }
    // The first sections end where the next one's scroll position lies.
    if (index + 1 < kTrackedSections)
        widget->setFixedHeight(m_positions[size_t(index + 1)] - m_positions[size_t(index)]);
    m_sections[size_t(index)] = widget;
    return widget;
}

// Creates the controls section by section, from top to bottom in index order, and leaves most of
// them without text or state. RetranslateUi gives the captions and readControls the values, so a
// new control usually needs a line in both, and one in OnButtonSave.
QWidget *CSimpleSettingDialog::buildPage()
{
    auto *page = new QWidget;
    page->setStyleSheet(QStringLiteral("QWidget {background-color: rgba(255,255,255);}"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Each column() call points this at the new section's layout, so rows must be added before the
    // next call.
    QVBoxLayout *c = nullptr;
    QWidget *login = column(page, &c);
    m_startup = checkBox(login);
    c->addWidget(m_startup);
    layout->addWidget(section(SectionLogin, kSectionKeys[SectionLogin], login, true));

    QWidget *panel = column(page, &c);
    m_topMost = checkBox(panel);
    m_popup = checkBox(panel);
    m_autoHide = checkBox(panel);
    m_autoLogout = checkBox(panel);
    m_ignoreShake = checkBox(panel);
    for (CUICheckBox *box : { m_topMost, m_popup, m_autoHide, m_autoLogout, m_ignoreShake })
        c->addWidget(box);
    c->addWidget(plainLabel(panel, translated("IDS_SETTING_PANEL_CLOSE_TIP")));
    m_closeHides = radio(panel);
    m_closeExits = radio(panel);
    // The group makes the two choices exclusive: checking one clears the other. The code that
    // reads and restores the settings relies on this and only ever checks a button.
    auto *closeGroup = new QButtonGroup(panel);
    closeGroup->addButton(m_closeHides);
    closeGroup->addButton(m_closeExits);
    c->addWidget(m_closeHides);
    c->addWidget(m_closeExits);
    layout->addWidget(section(SectionPanel, kSectionKeys[SectionPanel], panel, true));

    QWidget *sound = column(page, &c);
    m_sound = checkBox(sound);
    c->addWidget(m_sound);
    auto *soundRow = new QHBoxLayout;
    soundRow->setSpacing(scaled(12));
    auto *soundGroup = new QButtonGroup(sound);
    // The index is the sound's number in readControls and OnButtonSave, and also picks the caption
    // in RetranslateUi.
    for (size_t i = 0; i < m_soundRadios.size(); ++i) {
        m_soundRadios[i] = radio(sound);
        soundGroup->addButton(m_soundRadios[i]);
        soundRow->addWidget(m_soundRadios[i]);
    }
    soundRow->addStretch();
    c->addLayout(soundRow);
    layout->addWidget(section(SectionSound, kSectionKeys[SectionSound], sound, true));

    // Two rows, so that the section keeps the height its scroll position leaves it: the send
    // keys and the log key, then the capture and open-session keys.
    QWidget *shortcut = column(page, &c);
    m_sendCtrlEnter = radio(shortcut);
    m_sendEnter = radio(shortcut);
    auto *sendGroup = new QButtonGroup(shortcut);
    sendGroup->addButton(m_sendCtrlEnter);
    sendGroup->addButton(m_sendEnter);
    m_captureEdit = hotKeyEdit(shortcut);
    m_openSessionEdit = hotKeyEdit(shortcut);
    m_openLogEdit = hotKeyEdit(shortcut);
    // The labels have a fixed narrow width and wrap, so a long translation grows downwards and
    // does not push the key edits out of a page that has no horizontal scroll bar.
    const auto keyLabel = [shortcut](const char *key) {
        QLabel *label = plainLabel(shortcut, translated(key));
        label->setWordWrap(true);
        label->setFixedWidth(scaled(50));
        return label;
    };
    auto *first = new QHBoxLayout;
    first->setSpacing(scaled(2));
    first->addWidget(plainLabel(shortcut, translated("IDS_SETTING_SHORTCUT_SENDMESSAGE")));
    first->addWidget(m_sendCtrlEnter);
    first->addWidget(m_sendEnter);
    first->addStretch();
    first->addWidget(keyLabel("IDS_SETTING_TREE_USER_SHORTCUT_OPENLOG"));
    first->addWidget(m_openLogEdit);
    c->addLayout(first);
    auto *second = new QHBoxLayout;
    second->setSpacing(scaled(2));
    second->addWidget(keyLabel("IDS_SETTING_SHORTCUT_SCREENCAPTURE"));
    second->addWidget(m_captureEdit);
    second->addStretch();
    second->addWidget(keyLabel("IDS_SETTING_SHORTCUT_OPENSESSION"));
    second->addWidget(m_openSessionEdit);
    c->addLayout(second);
    layout->addWidget(section(SectionShortcut, kSectionKeys[SectionShortcut], shortcut, true));

    // This page and the security and language ones hold their own controls. OnButtonSave asks them
    // to check or save themselves, so their values do not appear in readControls.
    m_storage = new CUserSettingStorage(page);
    layout->addWidget(
        section(SectionFileManager, kSectionKeys[SectionFileManager], m_storage, true));
    m_quickReply = new CUserSettingQuickReplyPhrase(page);
    layout->addWidget(
        section(SectionQuickReply, kSectionKeys[SectionQuickReply], m_quickReply, true));
    m_security = new CUserSettingSecurity(page);
    layout->addWidget(section(SectionSecurity, kSectionKeys[SectionSecurity], m_security, true));

    QWidget *language = column(page, &c);
    m_language = new CUserSettingLanguage(language);
    c->addWidget(m_language);
    auto *warning = new QLabel(translated("IDS_SETTING_LANGUAGE_WARNINGMSG"), language);
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("QLabel { background-color : rgba(0,0,0,0); color : "
                                          "rgb(0,0,0); font-size:%1px; font-family:%2;}")
                               .arg(CSkinStyle().getFontSize())
                               .arg(CSkinStyle::getFontName()));
    c->addWidget(warning);
    layout->addWidget(section(SectionLanguage, kSectionKeys[SectionLanguage], language, false));

    QWidget *chat = column(page, &c);
    m_combine = checkBox(chat);
    c->addWidget(m_combine);
    layout->addWidget(section(SectionChatWindow, kSectionKeys[SectionChatWindow], chat, false));
    layout->addStretch();
    // Every section position can be scrolled to.
    page->setMinimumHeight(m_positions.back() + scaled(kPageHeight));
    return page;
}

// Copies the stored settings into the controls. Any of the sources may be missing, for example
// before a login: without system settings the start-up box is clear and disabled, and without an
// account the shake box is clear.
void CSimpleSettingDialog::readControls()
{
    CSystemSettings *system = SettingPages::systemSettings();
    CUserSettings *user = SettingPages::userSettings();
    CIMModels *models = CIMModels::instanceIfCreated();
    CUserAccount *account = models ? models->getUserAccount() : nullptr;

    m_startup->setChecked(system && system->isAutoStartup());
    m_startup->setEnabled(system && system->isEnableAutoStartup());
    showKeys(m_openLogEdit, system ? system->getOpenLogHotKey() : QString());
    m_ignoreShake->setChecked(account && account->getUserCacheInfo().getVibrateIgnore());
    // Without user settings each radio group still gets one checked button, so that no group is
    // left without a choice. The remaining boxes stay as they were built.
    if (!user) {
        m_closeHides->setChecked(true);
        m_soundRadios[0]->setChecked(true);
        m_sendEnter->setChecked(true);
        return;
    }
    m_autoLogout->setChecked(user->isAutoLogoutWhenIdle());
    m_topMost->setChecked(user->isMainDialogAsTopMost());
    m_popup->setChecked(user->isPromptPopup());
    m_autoHide->setChecked(user->isAutoHideMainPanel());
    (user->isExitWhenClickClose() ? m_closeExits : m_closeHides)->setChecked(true);
    m_sound->setChecked(user->isPromptSound());
    const QString voice = user->getDefaultVoice();
    // The default voice is stored as a value, not as a number, so the radio button is found by
    // comparison. A voice equal to the system-notice one gives 2; one that matches none of the
    // three gives 0, and if two voices are equal the lower number wins.
    size_t soundRadio = 0;
    if (voice == user->getVoiceGroupChat())
        soundRadio = 1;
    else if (voice == user->getVoiceSysNotice())
        soundRadio = 2;
    else if (voice == user->getVoiceNormalNotice())
        soundRadio = 3;
    m_soundRadios[soundRadio]->setChecked(true);
    // Anything other than the exact Ctrl+Enter text, a missing item included, counts as Enter.
    const CSettingItem *send = user->getShortcutItem(SHORTCUT_SENDMESSAGE);
    (send && send->getValue() == kCtrlEnter ? m_sendCtrlEnter : m_sendEnter)->setChecked(true);
    const CSettingItem *capture = user->getShortcutItem(SHORTCUT_SCREENCAPTURE);
    const CSettingItem *open = user->getShortcutItem(SHORTCUT_OPENSESSION);
    showKeys(m_captureEdit, capture ? capture->getValue() : QString());
    showKeys(m_openSessionEdit, open ? open->getValue() : QString());
    m_combine->setChecked(user->isCombineChatDialog());
}

// Sets the captions of the controls that were built without text. It runs at the end of the
// constructor and again at each language change, so it must only touch text and never a control's
// state.
void CSimpleSettingDialog::RetranslateUi()
{
    m_startup->setText(translated("IDS_SETTING_TREE_SYSTEM_GENERAL_STARTUP"));
    m_autoLogout->setText(translated("IDS_SETTING_AUTO_LOGOUT_IDLE"));
    m_topMost->setText(translated("IDS_SETTING_PANEL_TOP"));
    m_popup->setText(translated("IDS_SETTING_PANEL_POPUP_PROMPT"));
    m_autoHide->setText(translated("IDS_SETTING_DISPLAY_PANEL_AUDOHIDE"));
    m_ignoreShake->setText(translated("IDS_SETTING_VIBRATE_IGNORE"));
    m_closeHides->setText(translated("IDS_SETTING_PANEL_CLOSE_HIDE"));
    m_closeExits->setText(translated("IDS_SETTING_PANEL_CLOSE_EXIT"));
    m_sound->setText(translated("IDS_SETTING_SOUND_ENABLE"));
    const char *sounds[] = { "IDS_SETTING_SOUND_1", "IDS_SETTING_SOUND_2", "IDS_SETTING_SOUND_3",
        "IDS_SETTING_SOUND_4" };
    for (size_t i = 0; i < m_soundRadios.size(); ++i)
        m_soundRadios[i]->setText(translated(sounds[i]));
    m_sendCtrlEnter->setText(kCtrlEnter);
    m_sendEnter->setText(kEnter);
    m_combine->setText(translated("IDS_SETTING_COMBINEDLG"));
    m_restore->setText(translated("IDS_SETTING_BTN_RESTORE"));
    m_save->setText(translated("IDS_SETTING_BTN_SAVE"));
    m_close->setText(translated("IDS_SETTING_BTN_CLOSE"));
}

void CSimpleSettingDialog::changeEvent(QEvent *event)
{
    // The base class handles the event first, whatever its type.
    CKxGeneralDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
}

// The current row can be valid without being selected, so both are checked. -1 means that no
// section is selected.
int CSimpleSettingDialog::selectedSection() const
{
    const QModelIndex current = m_menu->currentIndex();
    return current.isValid() && m_menu->selectionModel()->isSelected(current) ? current.row() : -1;
}

// Making a row current does not send mouseRelease, so listMenuClick is not called and the page
// does not scroll. This keeps the menu and the scroll bar from driving each other in a circle.
void CSimpleSettingDialog::selectSection(int row)
{
    const QModelIndex index = m_menu->model()->index(row, 0);
    if (index.isValid())
        m_menu->setCurrentIndex(index);
}

void CSimpleSettingDialog::loadMenuListFinish()
{
    if (m_menu->model()->rowCount() > 0)
        selectSection(0);
}

void CSimpleSettingDialog::listMenuClick(const QModelIndex &index)
{
    const int row = index.row();
    // The row is checked before it is used as an index into the positions. At factor 1 row 2
    // scrolls to 206, and the scroll bar's signal then runs onScrollPosChanged, which finds the
    // same section.
    if (index.isValid() && row >= 0 && row < SectionCount)
        m_pageArea->verticalScrollBar()->setValue(m_positions[size_t(row)]);
}

// Picks the first tracked section whose position plus 5 is not below the scroll value. At factor
// 1, 60 passes over section 0 (5) and stops at section 1 (63), while 100 already gives section 2
// (211). Beyond 355 none fits and the selection stays, so a click on a later row, such as 370 for
// row 5, keeps that row selected.
void CSimpleSettingDialog::onScrollPosChanged(int nPos)
{
    for (int i = 0; i < m_sectionCount; ++i) {
        if (m_positions[size_t(i)] + 5 < nPos)
            continue;
        const int selected = selectedSection();
        // A row that is already selected is not set again.
        if (selected < 0 || m_positions[size_t(selected)] != m_positions[size_t(i)])
            selectSection(i);
        return;
    }
}

void CSimpleSettingDialog::showError(const char *key)
{
    ShowMessageBox(QString(), translated(key), this, 0, 0, scaled(344), scaled(178));
}

// Stores the controls' values. Both path checks come before the first write, so a wrong path
// leaves every store untouched and the window open. After that a failed write does not stop the
// rest; it only changes the closing message.
void CSimpleSettingDialog::OnButtonSave()
{
    if (!m_storage->isPathValid()) {
        showError("IDS_SETTING_STORAGE_PATH_ERROR");
        return;
    }
    if (!m_security->isPathValid()) {
        showError("IDS_SETTING_SECURITY_WEBBROWSER_ERROR");
        return;
    }
    bool written = true;
    m_language->saveSettings();
    // The system settings are written apart from the user's, so they are saved even when no user
    // settings exist.
    if (CSystemSettings *system = SettingPages::systemSettings()) {
        system->setAutoStartup(m_startup->isChecked());
        system->setOptnLogHotKey(keyText(m_openLogEdit));
        if (!system->saveSettings()) {
            qCWarning(lcKxShell, "settings: the installation's settings could not be written");
            written = false;
        }
    }
    CIMModels *models = CIMModels::instanceIfCreated();
    CUserAccount *account = models ? models->getUserAccount() : nullptr;
    if (CUserSettings *user = SettingPages::userSettings()) {
        user->setMainDialogAsTopMost(m_topMost->isChecked());
        IMainWindowOps *main = IMainWindowOps::installed();
        // The main window may not exist yet; then the choice is only stored.
        if (QWidget *window = main ? main->mainWindowWidget() : nullptr) {
            // Changing a window flag hides the window in Qt, so it is shown again, but only if it
            // was visible before.
            const bool visible = window->isVisible();
            window->setWindowFlag(Qt::WindowStaysOnTopHint, m_topMost->isChecked());
            if (visible)
                window->show();
        }
        user->setAutoLogoutWhenIdle(m_autoLogout->isChecked());
        // The change is made in a local copy, which is uploaded further down. An unchanged shake
        // option, or a missing account, causes no upload.
        CSetCacheParam cache = account ? account->getUserCacheInfo() : CSetCacheParam();
        const bool cacheChanged = account && cache.getVibrateIgnore() != m_ignoreShake->isChecked();
        if (cacheChanged)
            cache.setVibrateIgnore(m_ignoreShake->isChecked());
        user->setPromptPopup(m_popup->isChecked());
        user->setAutoHideMainPanel(m_autoHide->isChecked());
        user->setIsExitWhenClickClose(m_closeExits->isChecked());
        user->setPromptSound(m_sound->isChecked());
        // The reverse of the comparison in readControls: buttons 1 to 3 store their voice, and
        // button 0 stores the chat voice.
        if (m_soundRadios[1]->isChecked())
            user->setDefaultVoice(user->getVoiceGroupChat());
        else if (m_soundRadios[2]->isChecked())
            user->setDefaultVoice(user->getVoiceSysNotice());
        else if (m_soundRadios[3]->isChecked())
            user->setDefaultVoice(user->getVoiceNormalNotice());
        else
            user->setDefaultVoice(user->getVoiceChat());
        user->setShortcutItem(
            SHORTCUT_SENDMESSAGE, m_sendCtrlEnter->isChecked() ? kCtrlEnter : kEnter);
        user->setShortcutItem(SHORTCUT_SCREENCAPTURE, keyText(m_captureEdit));
        user->setShortcutItem(SHORTCUT_OPENSESSION, keyText(m_openSessionEdit));
        // The callback runs after the new key texts are in the settings, so a registration that
        // reads them there finds the new keys.
        if (hotKeyRegistration())
            hotKeyRegistration()();
        user->setCombineChatDialog(m_combine->isChecked());
        m_storage->saveSettings();
        if (cacheChanged) {
            CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated();
            if (CIMUserHandler *handler = handlers ? handlers->GetUserHandler() : nullptr)
                handler->uploadCacheInfo(cache);
        }
        m_security->saveSettings();
        // Written last, after the storage and security pages have saved their part.
        if (!user->saveSettings()) {
            qCWarning(lcKxShell, "settings: the user's settings could not be written");
            written = false;
        }
    }
    // A write that failed is not confirmed as saved; the controls keep what the user chose.
    // Deleted when its loop ends; the window stays open.
    auto *box = new CKxMessageBoxEx(QString(),
        translated(written ? "IDS_SETTING_SAVE_SUCCESS" : "IDS_SETTING_SAVE_FAILED"), this, 0, 0,
        scaled(344), scaled(178), true);
    KxClient::execDialog(box);
}

// Puts default values into the controls only; they are stored when the user presses Save. The
// shake option and the storage, quick-reply, security and language parts keep what they show.
void CSimpleSettingDialog::OnButtonRestore()
{
    m_startup->setChecked(true);
    m_autoLogout->setChecked(true);
    m_topMost->setChecked(false);
    m_popup->setChecked(true);
    m_autoHide->setChecked(false);
    m_closeHides->setChecked(true);
    m_sound->setChecked(false);
    m_soundRadios[0]->setChecked(true);
    m_sendEnter->setChecked(true);
    showKeys(m_captureEdit, kCaptureDefault);
    showKeys(m_openSessionEdit, kOpenSessionDefault);
    showKeys(m_openLogEdit, kOpenLogDefault);
    m_combine->setChecked(true);
    update();
}

void CSimpleSettingDialog::OnButtonClose()
{
    // Ends the dialog with its own result code and writes no settings.
    done(kCloseResult);
}

// Brings a window to the front whether it is hidden, minimized or covered; null is ignored. Only
// the minimized bit is cleared, so a window that was maximized before comes back maximized.
void ActivateWindow(QWidget *widget)
{
    if (!widget)
        return;
    widget->show();
    if (widget->isMinimized())
        widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
    widget->raise();
    widget->activateWindow();
}
