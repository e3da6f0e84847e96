// The settings window of a signed-in client over its real settings files, on a display of its
// own: the menu and the page by geometry, Save and Restore read back from the files, and the
// four pages.
#include "KxClientCoreTest.h"
#include "KxClientTestSupport.h"
#include "KxGrab.h"
#include "KxRecordingMainWindow.h"
#include "KxTestLoop.h"
#include "KxX11Input.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"

#include "controls/CKxLabel.h"
#include "controls/CKxTreelist.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CKxShortcutEdit.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "runtime/CSettingItem.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "session/messages/CSetCacheParam.h"
#include "shell/CHiddenWindow.h"
#include "shell/FormLogin.h"
#include "shell/SettingsWindowLink.h"
#include "shell/settings/CSimpleSettingDialog.h"
#include "shell/settings/CUserSettingPages.h"
#include "store/CUserAccount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QX11Info>

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

// Fixture for tests that run one signed-in client each. The settings window is a process-wide
// single instance, so tests open it with openWindow and drop it with closeWindow. What a save did
// is judged through userFromFile and systemFromFile, which load separate objects, because user()
// and system() would show only what is in memory.
class SettingsWindowTest : public kxclienttest::ClientCoreTest
{
protected:
    // Sign-in comes first, since user() reaches its settings through the account. An ASSERT that
    // fails inside startClient returns only from startClient, so HasFatalFailure has to be asked
    // here, or the lines below would run without a client.
    void SetUp() override
    {
        startClient(kxclienttest::kTeamFixture, "alice", "alice-pass");
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_folders.isValid());
        m_boxes = std::make_unique<kxclienttest::BoxAnswers>();
        // A save folder and a browser program that exist.
        user()->setLocalSavePath(m_folders.path());
        m_browser = QDir(m_folders.path()).filePath(QStringLiteral("browser"));
        // Opening for writing is enough to create the file. The tests need the browser path only
        // to exist; the file stays empty and is never run.
        QFile program(m_browser);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        user()->setWebBrowser(m_browser);
        // Saving now makes the files agree with memory, so a later difference in the files comes
        // from the test itself.
        ASSERT_TRUE(user()->saveSettings());
        // Takes the place of the real hot key registration with a counter. The lambda holds this
        // fixture's pointer, so TearDown has to remove it before the fixture goes.
        CSimpleSettingDialog::setUserHotKeyRegistration([this] { ++m_registrations; });
    }

    // The hook goes first because it points into this fixture. The window is then deleted while
    // the client and its settings are still up, and the base class stops the client last. The UI
    // factor is global and would otherwise carry over into the next test.
    void TearDown() override
    {
        CSimpleSettingDialog::setUserHotKeyRegistration(nullptr);
        closeWindow();
        KxClient::setUIFactor(1.0);
        m_boxes.reset();
        ClientCoreTest::TearDown();
    }

    static CUserSettings *user()
    {
        return CIMModels::GetInstance()->getUserAccount()->getUserSettings();
    }
    static CSystemSettings *system() { return CIMModels::GetInstance()->getSystemSettings(); }
    static QString tr(const char *key)
    {
        return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
    }

    // The window as a fresh process would make it, shown with its menu filled.
    CSimpleSettingDialog *openWindow()
    {
        // GetInstance makes the window if closeWindow released the last one, so it is built from
        // the settings and the UI factor in force at this moment. Set both before calling
        // openWindow.
        CSimpleSettingDialog *dialog = CSimpleSettingDialog::GetInstance();
        ActivateWindow(dialog);
        // Waits until all nine menu rows are there and the first section is selected; clicking or
        // scrolling earlier would work on a half-filled menu. It is an EXPECT because ASSERT
        // macros cannot be used in a function that returns a value.
        EXPECT_TRUE(kxtest::waitUntil(
            [&] {
                return dialog->menu()->model()->rowCount() == 9 && dialog->selectedSection() == 0;
            },
            10000));
        return dialog;
    }
    static void closeWindow()
    {
        CSimpleSettingDialog::Release();
        // Release leaves the deletion to the event loop. Sending the DeferredDelete events here
        // destroys the window at once, so the next openWindow in the same test starts without the
        // old one around.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The settings as the files hold them.
    CUserSettings userFromFile() const
    {
        // A separate object pointed at the same home path, so its values can come only from the
        // file or from defaults. The path has to be set before loadSettings, which reads from it.
        CUserSettings fresh;
        fresh.setUserHomePath(user()->getUserHomePath());
        fresh.setAccountActive(true);
        fresh.loadSettings();
        return fresh;
    }
    std::unique_ptr<CSystemSettings> systemFromFile() const
    {
        // The same idea for the installation's settings: same data path, separate object, loaded
        // after the path is set.
        auto fresh = std::make_unique<CSystemSettings>();
        fresh->setDataPath(system()->getDataPath());
        fresh->loadSettings();
        return fresh;
    }
    // Counts the messages holding "setCache" that the local server received on its connections
    // since the start. The number is a running total, so a test takes it once before acting and
    // compares with that. A message counts once however often the word stands in it.
    int cacheUploads() const
    {
        int n = 0;
        for (CLocalImConnection *connection : servers->imServer()->connections()) {
            for (const QByteArray &text : connection->texts())
                n += text.contains("setCache") ? 1 : 0;
        }
        return n;
    }
    // Puts the text in directly, without key events. Turning pressed keys into text is checked
    // separately, on the capture edit.
    static void setKeys(CKxShortcutEdit *edit, const QString &keys) { edit->setText(keys); }
    static void clickMenuRow(CSimpleSettingDialog *dialog, int row)
    {
        CKxTreelist *menu = dialog->menu();
        // visualRect answers in the viewport's coordinates, so the click has to be sent to the
        // viewport and not to the menu widget.
        const QRect rect = menu->visualRect(menu->model()->index(row, 0));
        QTest::mouseClick(menu->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    // Where a section's top lies in the page's visible area.
    static int sectionTop(CSimpleSettingDialog *dialog, int section)
    {
        // Zero means the section starts exactly at the upper edge of the visible page; a negative
        // value means the page has scrolled past its start.
        return dialog->sectionWidget(section)
            ->mapTo(dialog->pageArea()->viewport(), QPoint(0, 0))
            .y();
    }

    // Removed from disk with the fixture, after TearDown has run, so the save folder and the
    // browser file exist as long as the client does.
    QTemporaryDir m_folders;
    QString m_browser;
    std::unique_ptr<kxclienttest::BoxAnswers> m_boxes;
    // Calls of the registration hook set in SetUp: one is expected for a successful save, none for
    // a refused one.
    int m_registrations = 0;
};

// At both factors a menu click lands on its section: the scroll bar takes the section's
// position and the section's top is at the top of the page.
TEST_F(SettingsWindowTest, AMenuClickScrollsToItsSection)
{
    ASSERT_FALSE(HasFatalFailure());
    for (double factor : { 1.0, 1.5 }) {
        SCOPED_TRACE(factor);
        // Has to come before openWindow, and closeWindow ends each round, because the window of
        // the last factor would otherwise be handed out again.
        KxClient::setUIFactor(factor);
        CSimpleSettingDialog *dialog = openWindow();
        EXPECT_EQ(dialog->sectionCount(), 5);
        // The positions are not plain products of the factor: 274 * 1.5 would be 411, while 399 is
        // expected.
        EXPECT_EQ(dialog->sectionPositions()[3], factor > 1 ? 399 : 274);
        // Sizes are cut to whole pixels: at 1.5 the width 134 becomes 201 and the height 409
        // becomes 613, from 613.5.
        EXPECT_EQ(dialog->menu()->size(), QSize(int(134 * factor), int(409 * factor)));
        EXPECT_EQ(dialog->pageArea()->height(), int(409 * factor));
        // Runs from the last section up because the window opens with row 0 selected. Starting at
        // 4 makes each click a real move, and the final click on row 0 has to bring the page back
        // to its top.
        for (int row = 4; row >= 0; --row) {
            SCOPED_TRACE(row);
            clickMenuRow(dialog, row);
            EXPECT_EQ(dialog->pageArea()->verticalScrollBar()->value(),
                dialog->sectionPositions()[size_t(row)]);
            EXPECT_EQ(sectionTop(dialog, row), 0);
            EXPECT_EQ(dialog->selectedSection(), row);
        }
        // A later row scrolls to its position too.
        clickMenuRow(dialog, 8);
        // The positions cover the nine menu rows although sectionCount is 5. The selection is not
        // checked here, since it follows the scroll bar only up to the fifth section.
        EXPECT_EQ(dialog->pageArea()->verticalScrollBar()->value(), dialog->sectionPositions()[8]);
        kxtest::grabToFile(dialog, QStringLiteral("settings-pages-%1").arg(factor));
        // Back to the top for the second picture; the first one shows the page scrolled to the
        // last row.
        dialog->pageArea()->verticalScrollBar()->setValue(0);
        kxtest::grabToFile(dialog, QStringLiteral("settings-%1").arg(factor));
        closeWindow();
    }
}

TEST_F(SettingsWindowTest, ScrollingMovesTheMenusSelection)
{
    ASSERT_FALSE(HasFatalFailure());
    CSimpleSettingDialog *dialog = openWindow();
    QScrollBar *bar = dialog->pageArea()->verticalScrollBar();
    struct Row
    {
        int position;
        int selected;
    };
    // 206 + 5 is not below 210; past the fifth section the selection stays.
    const Row rows[] = { { 210, 2 }, { 212, 3 }, { 280, 4 }, { 60, 1 }, { 0, 0 }, { 355, 4 },
        { 400, 4 }, { 63, 1 }, { 64, 2 } };
    // A bar value selects the first section whose position plus 5 is not below it. With the fourth
    // section at 274, the value 280 is past 279 and gives the fifth. Likewise 63 still gives the
    // second section and 64 the third. The rows jump both ways, so the selection must not depend
    // on the previous one. No waiting is needed: the selection changes within setValue.
    for (const Row &row : rows) {
        bar->setValue(row.position);
        EXPECT_EQ(dialog->selectedSection(), row.selected) << row.position;
    }
}

TEST_F(SettingsWindowTest, SaveIsRefusedForAMissingFolderOrBrowser)
{
    ASSERT_FALSE(HasFatalFailure());
    // The stored value. Each row flips the box in the window, so a refused save that wrote
    // anything would show as a change of this setting.
    const bool popup = user()->isPromptPopup();
    struct Row
    {
        const char *name;
        bool badFolder;
        const char *notice;
    };
    const Row rows[] = { { "folder", true, "IDS_SETTING_STORAGE_PATH_ERROR" },
        { "browser", false, "IDS_SETTING_SECURITY_WEBBROWSER_ERROR" } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh window for each row, so the bad path typed in the first round is not still there
        // in the second.
        CSimpleSettingDialog *dialog = openWindow();
        dialog->popupBox()->setChecked(!popup);
        // Never created, so neither a folder nor a file of that name exists. Only one of the two
        // edits gets it; the other keeps its valid path from SetUp, which ties the notice to the
        // check under test.
        const QString missing = QDir(m_folders.path()).filePath(QStringLiteral("gone"));
        (row.badFolder ? dialog->storagePage()->pathEdit() : dialog->securityPage()->browserEdit())
            ->setText(missing);
        // The list of seen boxes grows over both rows, so the new box is recognised by the count
        // going up by one. The ASSERT below also protects the call of last(), which needs a list
        // that is not empty.
        const int shown = m_boxes->seen.size();
        dialog->saveButton()->click();
        ASSERT_EQ(m_boxes->seen.size(), shown + 1);
        EXPECT_EQ(m_boxes->seen.last().text, tr(row.notice));
        EXPECT_FALSE(m_boxes->seen.last().yesNo);
        EXPECT_EQ(m_boxes->seen.last().size, QSize(344, 178));
        // The refusal must come before anything is taken over: neither the file nor the settings
        // in memory may have the flipped box, and the hot keys are not registered again.
        EXPECT_EQ(userFromFile().isPromptPopup(), popup);
        EXPECT_EQ(user()->isPromptPopup(), popup);
        EXPECT_EQ(m_registrations, 0);
        closeWindow();
    }
}

TEST_F(SettingsWindowTest, SaveWritesBothFilesAndRegistersTheHotKeys)
{
    ASSERT_FALSE(HasFatalFailure());
    // Start values opposite to what the window will save, so the checks at the end cannot pass on
    // values that were there already. The Ctrl+Enter radio then also shows that the window reads
    // the stored key.
    user()->setPromptPopup(true);
    user()->setShortcutItem(SHORTCUT_SENDMESSAGE, QStringLiteral("Ctrl+Enter"));
    CSimpleSettingDialog *dialog = openWindow();
    EXPECT_TRUE(dialog->sendWithCtrlEnterRadio()->isChecked());
    dialog->popupBox()->setChecked(false);
    dialog->autoHideBox()->setChecked(true);
    dialog->closeExitsRadio()->setChecked(true);
    dialog->soundBox()->setChecked(true);
    dialog->soundRadio(2)->setChecked(true);
    dialog->sendWithEnterRadio()->setChecked(true);
    // The capture keys as the user presses them.
    QTest::keyClick(dialog->captureEdit(), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(dialog->captureEdit()->text(), QStringLiteral("Ctrl+Alt+Q"));
    setKeys(dialog->openSessionEdit(), QStringLiteral("Ctrl+Shift+X"));
    setKeys(dialog->openLogEdit(), QStringLiteral("Ctrl+Shift+L"));
    dialog->combineBox()->setChecked(false);
    dialog->languagePage()->englishRadio()->setChecked(true);
    // The folder has to exist before Save, which refuses a missing one.
    QDir(m_folders.path()).mkdir(QStringLiteral("saved"));
    const QString saved = QDir(m_folders.path()).filePath(QStringLiteral("saved"));
    dialog->storagePage()->pathEdit()->setText(saved);

    dialog->saveButton()->click();
    ASSERT_FALSE(m_boxes->seen.isEmpty());
    EXPECT_EQ(m_boxes->seen.last().text, tr("IDS_SETTING_SAVE_SUCCESS"));
    EXPECT_EQ(m_boxes->seen.last().size, QSize(344, 178));
    EXPECT_TRUE(m_boxes->seen.last().modal);
    EXPECT_EQ(m_registrations, 1);
    // A successful save leaves the window open.
    EXPECT_TRUE(dialog->isVisible());

    // Loaded only now, after Save, so these values have been through the file.
    CUserSettings file = userFromFile();
    EXPECT_FALSE(file.isPromptPopup());
    EXPECT_TRUE(file.isAutoHideMainPanel());
    EXPECT_TRUE(file.isExitWhenClickClose());
    EXPECT_TRUE(file.isPromptSound());
    // The third sound radio, index 2, stands for the system notice voice, so the default voice
    // must equal that one.
    EXPECT_EQ(file.getDefaultVoice(), file.getVoiceSysNotice());
    EXPECT_EQ(file.getShortcutItem(SHORTCUT_SENDMESSAGE)->getValue(), QStringLiteral("Enter"));
    EXPECT_EQ(
        file.getShortcutItem(SHORTCUT_SCREENCAPTURE)->getValue(), QStringLiteral("Ctrl+Alt+Q"));
    EXPECT_EQ(
        file.getShortcutItem(SHORTCUT_OPENSESSION)->getValue(), QStringLiteral("Ctrl+Shift+X"));
    EXPECT_FALSE(file.isCombineChatDialog());
    // Compared as QDir, so a different spelling of the same folder, such as a trailing slash, does
    // not fail the test.
    EXPECT_EQ(QDir(file.getLocalSavePath()), QDir(saved));
    EXPECT_EQ(file.getWebBrowser(), m_browser);
    // The open-log key and the language belong to the whole installation and so are read from the
    // system settings, not the user's. Language 1 is English.
    std::unique_ptr<CSystemSettings> installation = systemFromFile();
    EXPECT_EQ(installation->getOpenLogHotKey(), QStringLiteral("Ctrl+Shift+L"));
    EXPECT_EQ(installation->getLanguage(), 1);
}

TEST_F(SettingsWindowTest, RestoreThenCloseChangesNoSetting)
{
    ASSERT_FALSE(HasFatalFailure());
    // Both values differ from what Restore will show. If Restore or Close wrote the controls back,
    // the file would change and the byte comparison would fail.
    user()->setPromptPopup(false);
    user()->setCombineChatDialog(false);
    ASSERT_TRUE(user()->saveSettings());
    QFile before(user()->userFilePath());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();

    CSimpleSettingDialog *dialog = openWindow();
    // Unsaved edits that Restore has to overwrite in the controls.
    setKeys(dialog->captureEdit(), QStringLiteral("Ctrl+Q"));
    dialog->sendWithCtrlEnterRadio()->setChecked(true);
    dialog->restoreButton()->click();
    // Restore puts default values into the controls only; the stored settings, set to false above,
    // still differ from what the boxes now show.
    EXPECT_TRUE(dialog->popupBox()->isChecked());
    EXPECT_TRUE(dialog->combineBox()->isChecked());
    EXPECT_TRUE(dialog->sendWithEnterRadio()->isChecked());
    EXPECT_TRUE(dialog->closeHidesRadio()->isChecked());
    EXPECT_TRUE(dialog->soundRadio(0)->isChecked());
    EXPECT_EQ(dialog->captureEdit()->text(), QStringLiteral("Ctrl+Alt+P"));
    EXPECT_EQ(dialog->openSessionEdit()->text(), QStringLiteral("Ctrl+Shift+Z"));
    EXPECT_EQ(dialog->openLogEdit()->text(), QStringLiteral("Ctrl+Shift+D"));
    dialog->closeButton()->click();
    // Closing hides the window and keeps the object: GetInstance still returns the same pointer
    // until Release is called.
    EXPECT_EQ(dialog->result(), CSimpleSettingDialog::kCloseResult);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(CSimpleSettingDialog::GetInstance(), dialog);

    QFile after(user()->userFilePath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    // The settings in memory are untouched as well, not just the file. The empty box list shows
    // that neither Restore nor Close asked or told the user anything.
    EXPECT_FALSE(user()->isPromptPopup());
    EXPECT_TRUE(m_boxes->seen.isEmpty());
}

TEST_F(SettingsWindowTest, TheDefaultVoiceByItsSoundRadio)
{
    ASSERT_FALSE(HasFatalFailure());
    // Four different names, so the checked radio tells which voice the default was matched with.
    user()->setVoiceChat(QStringLiteral("chat.wav"));
    user()->setVoiceGroupChat(QStringLiteral("group.wav"));
    user()->setVoiceSysNotice(QStringLiteral("system.wav"));
    user()->setVoiceNormalNotice(QStringLiteral("notice.wav"));
    struct Row
    {
        const char *voice;
        int radio;
        const char *saved;
    };
    // Voices compare with their letter case; none of the three is the chat voice.
    const Row rows[] = { { "group.wav", 1, "group.wav" }, { "system.wav", 2, "system.wav" },
        { "notice.wav", 3, "notice.wav" }, { "other.wav", 0, "chat.wav" },
        { "GROUP.wav", 0, "chat.wav" } };
    // The default is matched by name against the group, system and normal notice voices.
    // "other.wav" matches none and falls to radio 0; "GROUP.wav" does too, because of its case.
    // Saving then writes the voice of the checked radio, so such a default is replaced by
    // "chat.wav".
    for (const Row &row : rows) {
        SCOPED_TRACE(row.voice);
        // Set before the window is opened, because the window picks its radio from the settings
        // when it is made.
        user()->setDefaultVoice(QString::fromLatin1(row.voice));
        CSimpleSettingDialog *dialog = openWindow();
        EXPECT_TRUE(dialog->soundRadio(row.radio)->isChecked());
        dialog->saveButton()->click();
        EXPECT_EQ(userFromFile().getDefaultVoice(), QString::fromLatin1(row.saved));
        closeWindow();
    }
}

TEST_F(SettingsWindowTest, TheShakeSettingIsUploadedOnlyWhenChanged)
{
    ASSERT_FALSE(HasFatalFailure());
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    const bool ignore = account->getUserCacheInfo().getVibrateIgnore();
    CSimpleSettingDialog *dialog = openWindow();
    EXPECT_EQ(dialog->ignoreShakeBox()->isChecked(), ignore);
    // A baseline, because setCache messages sent before this point also count.
    const int before = cacheUploads();
    dialog->saveButton()->click();
    // Then a changed one: commands leave in order, so one upload means none came before it.
    dialog->ignoreShakeBox()->setChecked(!ignore);
    dialog->saveButton()->click();
    ASSERT_TRUE(kxtest::waitUntil([&] { return cacheUploads() > before; }, 10000));
    // The account takes the new value some time after the click, so this is waited for too. The
    // exact count is checked only afterwards.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return account->getUserCacheInfo().getVibrateIgnore() == !ignore; }, 10000));
    EXPECT_EQ(cacheUploads(), before + 1);
}

TEST_F(SettingsWindowTest, TopMostIsAppliedToTheMainWindowAtOnce)
{
    ASSERT_FALSE(HasFatalFailure());
    // Installed before the window opens, so that Save finds a main window to apply the flag to.
    kxclienttest::InstalledMainWindow main;
    main.window.show();
    CSimpleSettingDialog *dialog = openWindow();
    dialog->topMostBox()->setChecked(true);
    dialog->saveButton()->click();
    EXPECT_TRUE(main.window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags change, so the main window has to be shown again after the
    // flag is set; otherwise it would vanish on Save.
    EXPECT_TRUE(main.window.isVisible());
    EXPECT_TRUE(userFromFile().isMainDialogAsTopMost());
    dialog->topMostBox()->setChecked(false);
    dialog->saveButton()->click();
    EXPECT_FALSE(main.window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(SettingsWindowTest, QuickReplyPhrasesKeepTheirLimitAndAreTrimmed)
{
    ASSERT_FALSE(HasFatalFailure());
    // Starts from an empty list, so that the ten phrases below are exactly the limit and have
    // known positions.
    while (user()->getQuickReplyPhraseCount() > 0)
        user()->removeQuickReplyPhrase(0);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(user()->addQuickReplyPhrase(QStringLiteral("phrase %1").arg(i)));
    {
        // The page works on the user's settings directly, without the settings window. At the
        // limit of ten its add button is off from the start. The block ends its life before the
        // second page is made, which has to read the shortened list.
        CUserSettingQuickReplyPhrase page;
        EXPECT_FALSE(page.addButton()->isEnabled());
        EXPECT_EQ(page.phraseList()->count(), 10);
        EXPECT_EQ(page.phraseEdit()->toPlainText(), QStringLiteral("phrase 0"));
        page.phraseList()->setCurrentIndex(3);
        EXPECT_EQ(page.phraseEdit()->toPlainText(), QStringLiteral("phrase 3"));
        page.removeButton()->click();
        EXPECT_TRUE(page.addButton()->isEnabled());
        EXPECT_EQ(user()->getQuickReplyPhraseCount(), 9);
        // After the removal the edit must follow whichever phrase the list now selects, not keep
        // the removed text.
        EXPECT_EQ(page.phraseEdit()->toPlainText(), page.phraseList()->currentText());
        page.phraseEdit()->setPlainText(QStringLiteral("  spaced out \n"));
        page.addButton()->click();
        // Nine phrases are left, so the new one lands at index 9, stored without the spaces and
        // the line break. That makes ten again, which turns the add button off.
        EXPECT_EQ(user()->getQuickReplyPhrase(9), QStringLiteral("spaced out"));
        EXPECT_EQ(page.phraseList()->itemText(9), QStringLiteral("spaced out"));
        EXPECT_FALSE(page.addButton()->isEnabled());
    }
    // Removes from the front, so the phrase left over is the last one added, "spaced out". The
    // repeated phrase below has to match it.
    while (user()->getQuickReplyPhraseCount() > 1)
        user()->removeQuickReplyPhrase(0);
    CUserSettingQuickReplyPhrase page;
    // Blank and repeated phrases are not added.
    page.phraseEdit()->setPlainText(QStringLiteral("   "));
    page.addButton()->click();
    page.phraseEdit()->setPlainText(QStringLiteral("spaced out"));
    page.addButton()->click();
    EXPECT_EQ(user()->getQuickReplyPhraseCount(), 1);
    EXPECT_EQ(page.phraseList()->count(), 1);
    // The last one removed leaves the list and the edit empty.
    page.removeButton()->click();
    EXPECT_EQ(page.phraseList()->count(), 0);
    EXPECT_TRUE(page.phraseEdit()->toPlainText().isEmpty());
    EXPECT_EQ(user()->getQuickReplyPhraseCount(), 0);
}

TEST_F(SettingsWindowTest, OneWindowReleasedByTheApplicationObject)
{
    ASSERT_FALSE(HasFatalFailure());
    CSimpleSettingDialog *dialog = openWindow();
    EXPECT_EQ(CSimpleSettingDialog::GetInstance(), dialog);
    // A QPointer turns null when its object is destroyed, which makes the deferred deletion
    // visible.
    QPointer<CSimpleSettingDialog> watched(dialog);
    CSimpleSettingDialog::Release();
    // instanceIfCreated only looks; GetInstance would make a new window here.
    EXPECT_EQ(CSimpleSettingDialog::instanceIfCreated(), nullptr);
    // The raw pointer is still valid at this point, because the deletion waits for the event loop,
    // which runs only in the wait below.
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(kxtest::waitUntil([&] { return watched.isNull(); }));
}

TEST_F(SettingsWindowTest, LanguageAndPathPages)
{
    ASSERT_FALSE(HasFatalFailure());
    struct Row
    {
        int stored;
        int checked; // 0 Chinese, 1 English, 2 Japanese
        int saved;
    };
    // The values 7 and -1 belong to no language: the page shows Chinese for them, and saving
    // writes 0 in their place.
    const Row rows[] = { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 }, { 7, 0, 0 }, { -1, 0, 0 } };
    for (const Row &row : rows) {
        system()->setLanguage(row.stored);
        CUserSettingLanguage page;
        // Indexed by the row's checked column, so the order has to stay Chinese, English,
        // Japanese.
        QRadioButton *radios[] = { page.chineseRadio(), page.englishRadio(), page.japaneseRadio() };
        EXPECT_TRUE(radios[row.checked]->isChecked()) << row.stored;
        page.saveSettings();
        EXPECT_EQ(system()->getLanguage(), row.saved) << row.stored;
    }

    CUserSettingStorage storage;
    EXPECT_TRUE(storage.isPathValid());
    // An empty path counts as invalid, just as a missing browser program does below. These page
    // checks are what can be asked without a full window and Save.
    storage.pathEdit()->clear();
    EXPECT_FALSE(storage.isPathValid());
    CUserSettingSecurity security;
    EXPECT_EQ(security.browserEdit()->text(), m_browser);
    EXPECT_TRUE(security.isPathValid());
    security.browserEdit()->setText(m_browser + QStringLiteral(".missing"));
    EXPECT_FALSE(security.isPathValid());
}

} // namespace

// The program's links: the shell's opener shows the window in front, and Save registers the
// login form's hot keys again, so the new open key works at once.
TEST_F(SettingsWindowTest, TheProgramsOpenerShowsItAndSaveRegistersTheLoginsHotKeys)
{
    // Sends real input through the X server, which the hot key needs at the end; without a display
    // the test stops here.
    kxtest::X11Input input;
    ASSERT_TRUE(input.isValid());
    CSimpleSettingDialog::installInApplication();
    auto hidden = std::make_unique<CHiddenWindow>();
    FormLogin *form = hidden->loginForm();

    QWidget *opened = KxShell::openSettingsWindow();
    ASSERT_NE(opened, nullptr);
    // The opener returns a plain QWidget. Checking that it is the single settings window is what
    // makes the static_cast below valid.
    EXPECT_EQ(opened, CSimpleSettingDialog::instanceIfCreated());
    EXPECT_TRUE(kxtest::waitUntil([&] { return opened->isVisible() && opened->isActiveWindow(); }));
    EXPECT_EQ(KxShell::openSettingsWindow(), opened) << "one window";

    auto *dialog = static_cast<CSimpleSettingDialog *>(opened);
    setKeys(dialog->openSessionEdit(), QStringLiteral("Ctrl+Alt+K"));
    dialog->saveButton()->click();
    ASSERT_FALSE(m_boxes->seen.isEmpty());
    EXPECT_EQ(m_boxes->seen.last().text, tr("IDS_SETTING_SAVE_SUCCESS"));
    // A nonzero id means that the login form holds a registered key after Save.
    ASSERT_NE(form->openDialogHotKeyId(), 0);

    // Without a main window the key shows the login form; the keyboard is the desktop's.
    form->hide();
    // With both windows hidden and the focus on the root window, no window of the client would
    // receive the key as ordinary input. Only the desktop-wide hot key can bring the login form
    // back.
    dialog->hide();
    input.focus(QX11Info::appRootWindow());
    input.tapKey(XK_k, { XK_Control_L, XK_Alt_L });
    EXPECT_TRUE(kxtest::waitUntil([&] { return form->isVisible(); }));

    // The opener is process-wide and is cleared for the tests that follow. The settings window
    // then goes before the hidden window, whose login form its Save reaches.
    KxShell::setSettingsWindowOpener({});
    closeWindow();
    hidden.reset();
}
