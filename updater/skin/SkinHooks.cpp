/*
 * Keeps one process-wide set of function pointers and sends each question to its pointer, or gives
 * a built-in answer when that pointer is null.
 */
#include "updater/skin/SkinHooks.h"

namespace {

SkinHooks g_hooks;

} // namespace

void SkinHooks::Install(const SkinHooks &hooks)
{
    // The whole set is replaced, so a member left null here also drops a hook installed earlier.
    g_hooks = hooks;
}

QString GetSkinFilePath(const QString &path)
{
    return g_hooks.skinFilePath ? g_hooks.skinFilePath(path) : path;
}

QString TranslateText(const QString &text)
{
    return g_hooks.translateText ? g_hooks.translateText(text) : text;
}

QString LookupLanguageString(const QString &text, bool byKey)
{
    return g_hooks.lookupLanguageString ? g_hooks.lookupLanguageString(text, byKey) : QString();
}

QString GetCurrentLanguage()
{
    return g_hooks.currentLanguage ? g_hooks.currentLanguage() : QStringLiteral("en-US");
}
