#pragma once

#include "foundation/CKxGeneralDialog.h"

#include <array>
#include <functional>

class CKxHistoryController;
class CKxTreelist;
class CUserSettingLanguage;
class CUserSettingQuickReplyPhrase;
class CUserSettingSecurity;
class CUserSettingStorage;
class CUICheckBox;
class CKxShortcutEdit;
class QModelIndex;
class CUIPushButton;
class CUIRadioButton;
class QScrollArea;

// The settings window: one scrolled page of nine sections with their names in a menu at the
// left; a menu click scrolls to its section and scrolling moves the menu's selection. The
// controls are read once, when the window is made, from the installation's and the user's
// settings; Save checks the two paths, writes both files, registers the user's hot keys again
// and confirms. One window per process; closing only hides it. GUI thread.
class CSimpleSettingDialog : public CKxGeneralDialog
{
    Q_OBJECT
public:
    enum Section {
        SectionLogin,
        SectionPanel,
        SectionSound,
        SectionShortcut,
        SectionFileManager,
        SectionQuickReply,
        SectionSecurity,
        SectionLanguage,
        SectionChatWindow,
        SectionCount
    };
    static constexpr int kMenuWidth = 134;
    static constexpr int kPageHeight = 409;
    static constexpr int kHeaderHeight = 42;
    static constexpr int kFooterHeight = 66;
    static constexpr int kTitleBarHeight = 30;
    // The result of Close: Qt's standard Cancel button.
    static constexpr int kCloseResult = 4194304;

    static CSimpleSettingDialog *GetInstance();
    static CSimpleSettingDialog *instanceIfCreated() { return s_instance; }
    // Rejects the window and deletes it later.
    static void Release();
    // What registers the user's global hot keys again after a save (the login form's).
    static void setUserHotKeyRegistration(std::function<void()> registration);
    // The program's links to the window: the main window opens it through the shell's opener,
    // and Save registers the login form's hot keys again (FormLogin::registerUserHotKeys).
    static void installInApplication();

    ~CSimpleSettingDialog() override;

    virtual void RetranslateUi();

    // The scroll position each section starts at, and how many of them the scroll tracking
    // follows.
    const std::array<int, SectionCount> &sectionPositions() const { return m_positions; }
    int sectionCount() const { return m_sectionCount; }
    // The menu's selected row; -1 without one.
    int selectedSection() const;

    CKxTreelist *menu() const { return m_menu; }
    QScrollArea *pageArea() const { return m_pageArea; }
    QWidget *sectionWidget(int section) const { return m_sections.at(size_t(section)); }
    CUICheckBox *startupBox() const { return m_startup; }
    CUICheckBox *autoLogoutBox() const { return m_autoLogout; }
    CUICheckBox *topMostBox() const { return m_topMost; }
    CUICheckBox *popupBox() const { return m_popup; }
    CUICheckBox *autoHideBox() const { return m_autoHide; }
    CUICheckBox *ignoreShakeBox() const { return m_ignoreShake; }
    CUIRadioButton *closeHidesRadio() const { return m_closeHides; }
    CUIRadioButton *closeExitsRadio() const { return m_closeExits; }
    CUICheckBox *soundBox() const { return m_sound; }
    CUIRadioButton *soundRadio(int i) const { return m_soundRadios.at(size_t(i)); }
    CUIRadioButton *sendWithCtrlEnterRadio() const { return m_sendCtrlEnter; }
    CUIRadioButton *sendWithEnterRadio() const { return m_sendEnter; }
    CKxShortcutEdit *captureEdit() const { return m_captureEdit; }
    CKxShortcutEdit *openSessionEdit() const { return m_openSessionEdit; }
    CKxShortcutEdit *openLogEdit() const { return m_openLogEdit; }
    CUserSettingStorage *storagePage() const { return m_storage; }
    CUserSettingQuickReplyPhrase *quickReplyPage() const { return m_quickReply; }
    CUserSettingSecurity *securityPage() const { return m_security; }
    CUserSettingLanguage *languagePage() const { return m_language; }
    CUICheckBox *combineBox() const { return m_combine; }
    CUIPushButton *restoreButton() const { return m_restore; }
    CUIPushButton *saveButton() const { return m_save; }
    CUIPushButton *closeButton() const { return m_close; }

signals:
    // Declared for the main window, which connects to it; the window never emits it.
    void buttonSave();

public slots:
    void OnButtonRestore();
    void OnButtonSave();
    void OnButtonClose();
    void listMenuClick(const QModelIndex &index);
    void loadMenuListFinish();
    void onScrollPosChanged(int nPos);

protected:
    void changeEvent(QEvent *event) override;

private:
    CSimpleSettingDialog();
    void buildMenu();
    QWidget *buildPage();
    QWidget *section(int index, const char *titleKey, QWidget *contents, bool line);
    void readControls();
    void selectSection(int row);
    // A notice over this window with an OK button.
    // The boxes of Save: an empty title, the text and OK, 344 x 178 times the UI factor.
    void showError(const char *key);

    static CSimpleSettingDialog *s_instance;

    CKxHistoryController *m_menuController = nullptr;
    CKxTreelist *m_menu = nullptr;
    QScrollArea *m_pageArea = nullptr;
    CUICheckBox *m_startup = nullptr;
    CUICheckBox *m_autoLogout = nullptr;
    CUICheckBox *m_topMost = nullptr;
    CUICheckBox *m_popup = nullptr;
    CUICheckBox *m_autoHide = nullptr;
    CUICheckBox *m_ignoreShake = nullptr;
    CUIRadioButton *m_closeHides = nullptr;
    CUIRadioButton *m_closeExits = nullptr;
    CUICheckBox *m_sound = nullptr;
    std::array<CUIRadioButton *, 4> m_soundRadios {};
    CUIRadioButton *m_sendCtrlEnter = nullptr;
    CUIRadioButton *m_sendEnter = nullptr;
    CKxShortcutEdit *m_captureEdit = nullptr;
    CKxShortcutEdit *m_openSessionEdit = nullptr;
    CKxShortcutEdit *m_openLogEdit = nullptr;
    CUserSettingStorage *m_storage = nullptr;
    CUserSettingQuickReplyPhrase *m_quickReply = nullptr;
    CUserSettingSecurity *m_security = nullptr;
    CUserSettingLanguage *m_language = nullptr;
    CUICheckBox *m_combine = nullptr;
    std::array<int, SectionCount> m_positions {};
    int m_sectionCount = 5;
    std::array<QWidget *, SectionCount> m_sections {};
    CUIPushButton *m_restore = nullptr;
    CUIPushButton *m_save = nullptr;
    CUIPushButton *m_close = nullptr;
};

// Shows the widget, restored from the minimised state, as the active window.
void ActivateWindow(QWidget *widget);
