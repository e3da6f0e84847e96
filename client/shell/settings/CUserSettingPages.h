#pragma once

#include <QWidget>

class CSystemSettings;
class CUserSettings;
class CKxLabel;
class CKxLineEdit;
class CKxTextEdit;
class CUIComboBox;
class CUIPushButton;
class CUIRadioButton;

// The four sections of the settings window that are widgets of their own. Each reads its
// setting when it is built; the storage, security and language pages store theirs only when
// the window saves (saveSettings writes no file), while the quick-reply page changes the user's
// phrases at once. Texts are set once, at the end of construction. GUI thread.

// The local save folder.
class CUserSettingStorage : public QWidget
{
    Q_OBJECT
public:
    explicit CUserSettingStorage(QWidget *parent = nullptr);

    virtual void RetranslateUi();
    // Whether a file or folder of the edit's text exists (relative to the current folder).
    bool isPathValid() const;
    void saveSettings();
    CKxLineEdit *pathEdit() const { return m_pathEdit; }

public slots:
    void OnButtonChangePath();
    void OnButtonOpenPath();

private:
    CKxLabel *m_label = nullptr;
    CKxLineEdit *m_pathEdit = nullptr;
    CUIPushButton *m_changeButton = nullptr;
    CUIPushButton *m_openButton = nullptr;
};

// The quick-reply phrases: at most ten, each added trimmed and only once.
class CUserSettingQuickReplyPhrase : public QWidget
{
    Q_OBJECT
public:
    explicit CUserSettingQuickReplyPhrase(QWidget *parent = nullptr);

    virtual void RetranslateUi();
    CUIComboBox *phraseList() const { return m_phraseList; }
    CKxTextEdit *phraseEdit() const { return m_phraseEdit; }
    CUIPushButton *addButton() const { return m_addButton; }
    CUIPushButton *removeButton() const { return m_removeButton; }

public slots:
    void onComboChanged(int nIndex);
    void OnButtonAdd();
    void OnButtonRemove();

private:
    CKxLabel *m_label = nullptr;
    CUIComboBox *m_phraseList = nullptr;
    CKxTextEdit *m_phraseEdit = nullptr;
    CUIPushButton *m_addButton = nullptr;
    CUIPushButton *m_removeButton = nullptr;
};

// The web browser program links open in.
class CUserSettingSecurity : public QWidget
{
    Q_OBJECT
public:
    explicit CUserSettingSecurity(QWidget *parent = nullptr);

    virtual void RetranslateUi();
    bool isPathValid() const;
    void saveSettings();
    CKxLineEdit *browserEdit() const { return m_browserEdit; }

public slots:
    void OnButtonChange();
    // Starts the program, without arguments and never through a shell.
    void OnButtonOpen();
    // Fills in the desktop's default browser.
    void OnButtonSetIE();

private:
    CKxLabel *m_label = nullptr;
    CKxLineEdit *m_browserEdit = nullptr;
    CUIPushButton *m_changeButton = nullptr;
    CUIPushButton *m_openButton = nullptr;
    CUIPushButton *m_ieButton = nullptr;
};

// The interface language, taken at the next start: 0 Chinese, 1 English, 2 Japanese.
class CUserSettingLanguage : public QWidget
{
    Q_OBJECT
public:
    explicit CUserSettingLanguage(QWidget *parent = nullptr);

    virtual void RetranslateUi();
    void saveSettings();
    CUIRadioButton *chineseRadio() const { return m_chinese; }
    CUIRadioButton *englishRadio() const { return m_english; }
    CUIRadioButton *japaneseRadio() const { return m_japanese; }

private:
    CUIRadioButton *m_chinese = nullptr;
    CUIRadioButton *m_english = nullptr;
    CUIRadioButton *m_japanese = nullptr;
};

// Shared by the settings window and its pages.
namespace SettingPages {
// A size in pixels times the UI factor, truncated.
int scaled(double pixels);
QString translated(const char *key);
// The labels' style sheet with the skin font at the given (scaled) pixel size.
QString labelStyle(int fontPixels);
// The settings of the signed-in user and of the installation; null when there are none.
CUserSettings *userSettings();
CSystemSettings *systemSettings();
} // namespace SettingPages
