#pragma once

#include <QString>

// What the skin asks of the application it runs in: a skin file's full path, a text's
// translation, the reverse lookup of a translated text, and the current language code. The
// application installs its answers once, before any window is built; until then a path and a
// text come back unchanged, a lookup finds nothing and the language is "en-US".
struct SkinHooks
{
    QString (*skinFilePath)(const QString &path) = nullptr;
    QString (*translateText)(const QString &text) = nullptr;
    QString (*lookupLanguageString)(const QString &text, bool byKey) = nullptr;
    QString (*currentLanguage)() = nullptr;

    // Installs the hooks (null members keep the defaults); an empty set puts the defaults back.
    static void Install(const SkinHooks &hooks);
};

QString GetSkinFilePath(const QString &path);
QString TranslateText(const QString &text);
// byKey: the text of a key; otherwise the key of a text.
QString LookupLanguageString(const QString &text, bool byKey);
QString GetCurrentLanguage();
