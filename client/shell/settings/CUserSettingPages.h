#pragma once

#include <QWidget>

class CSystemSettings;
class CUserSettings;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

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
    QLineEdit *pathEdit() const { return m_pathEdit; }

public slots:
    void OnButtonChangePath();
    void OnButtonOpenPath();

private:
    QLabel *m_label = nullptr;
    QLineEdit *m_pathEdit = nullptr;
    QPushButton *m_changeButton = nullptr;
    QPushButton *m_openButton = nullptr;
};

// The quick-reply phrases: at most ten, each added trimmed and only once.
class CUserSettingQuickReplyPhrase : public QWidget
{
    Q_OBJECT
public:
    explicit CUserSettingQuickReplyPhrase(QWidget *parent = nullptr);

    virtual void RetranslateUi();
    QComboBox *phraseList() const { return m_phraseList; }
    QTextEdit *phraseEdit() const { return m_phraseEdit; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *removeButton() const { return m_removeButton; }

public slots:
    void onComboChanged(int nIndex);
    void OnButtonAdd();
    void OnButtonRemove();

private:
    QLabel *m_label = nullptr;
    QComboBox *m_phraseList = nullptr;
    QTextEdit *m_phraseEdit = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_removeButton = nullptr;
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
    QLineEdit *browserEdit() const { return m_browserEdit; }

public slots:
    void OnButtonChange();
    // Starts the program, without arguments and never through a shell.
    void OnButtonOpen();
    // Fills in the desktop's default browser.
    void OnButtonSetIE();

private:
    QLabel *m_label = nullptr;
    QLineEdit *m_browserEdit = nullptr;
    QPushButton *m_changeButton = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_ieButton = nullptr;
};

// The interface language, taken at the next start: 0 Chinese, 1 English, 2 Japanese.
class CUserSettingLanguage : public QWidget
{
    Q_OBJECT
public:
    explicit CUserSettingLanguage(QWidget *parent = nullptr);

    virtual void RetranslateUi();
    void saveSettings();
    QRadioButton *chineseRadio() const { return m_chinese; }
    QRadioButton *englishRadio() const { return m_english; }
    QRadioButton *japaneseRadio() const { return m_japanese; }

private:
    QRadioButton *m_chinese = nullptr;
    QRadioButton *m_english = nullptr;
    QRadioButton *m_japanese = nullptr;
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
