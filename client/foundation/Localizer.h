#pragma once

#include <QMap>
#include <QString>

#include <functional>

class QCoreApplication;
class QLocale;
class QTranslator;

// The current language and the translation of IDS keys. The texts live in compiled translation
// files beside the program, "i18n/i18n_<code>.qm", whose source texts are the IDS keys under the
// context "DUX-client". GUI thread; Translate only reads the translator.
class Localizer
{
public:
    // The language indexes that have a file code.
    enum Language { English = 0, SimplifiedChinese = 1, TraditionalChinese = 2, Japanese = 8 };

    static Localizer *GetInstance();
    // Saves the language and deletes the localizer (program exit).
    static void Release();

    // Keeps the application and loads the current language's file; returns whether it loaded.
    bool InitApplication(QCoreApplication *application);
    // Loads and installs the current language's file; false without an application, or when the
    // file is missing or unreadable (then nothing is installed and texts are the defaults).
    bool ReloadTranslate();
    // The key's text in the current language, or defaultText when it has none.
    QString Translate(const QString &key, const QString &defaultText = QString()) const;

    int GetLanguage() const { return m_nLanguage; }
    // A negative index means the system's language (0 when that has none either). Saved when it
    // changes; loading the file is the caller's next step.
    void SetLanguage(int index);
    // Writes the index to the settings, group "Setting", key "Language_Idx".
    void SaveLanguage();
    bool IsChinese() const { return m_nLanguage == SimplifiedChinese; }
    // The file code of an index; empty when the index has no file.
    QString LanguageCode(int index) const { return m_languageCodes.value(index); }

    // The index of the system's user-interface language; -1 for a language the client has no
    // texts for and does not fall back to English for.
    static int GetSystemLanguage();
    static int LanguageOfLocale(const QLocale &locale);
    // Where the system's language is read from (QLocale::system() by default); tests pass
    // their own, an empty function restores the default.
    static void SetSystemLocaleSource(std::function<QLocale()> source);

    Localizer(const Localizer &) = delete;
    Localizer &operator=(const Localizer &) = delete;

private:
    Localizer();
    ~Localizer();

    static Localizer *m_pInstance;

    QTranslator *m_pTranslator = nullptr;
    QCoreApplication *m_pApplication = nullptr;
    int m_nLanguage = English;
    QMap<int, QString> m_languageCodes;
};
