/*
 * Keeps the client's language index in the settings and turns text keys into texts through one
 * QTranslator. The instance is made on first use, but a translation file is loaded only once
 * InitApplication has supplied the application. SetLanguage changes and saves the index alone, so
 * ReloadTranslate must follow before the texts change. Release saves the index and deletes the
 * instance.
 */
#include "foundation/Localizer.h"

#include "foundation/FoundationLog.h"
#include "platform/IKnownFolders.h"
#include "platform/KxPlatform.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

Localizer *Localizer::m_pInstance = nullptr;

namespace {

const char kContext[] = "DUX-client";
const QString kGroup = QStringLiteral("Setting");
const QString kKey = QStringLiteral("Language_Idx");

std::function<QLocale()> &systemLocaleSource()
{
    static std::function<QLocale()> source;
    return source;
}

QString languageKey()
{
    return kGroup + QLatin1Char('/') + kKey;
}

} // namespace

Localizer::Localizer()
{
    m_languageCodes.insert(English, QStringLiteral("enu"));
    m_languageCodes.insert(SimplifiedChinese, QStringLiteral("chs"));
    m_languageCodes.insert(TraditionalChinese, QStringLiteral("cht"));
    m_languageCodes.insert(Japanese, QStringLiteral("ja"));
    // Created empty so that Translate has a translator to ask even before a file is loaded.
    m_pTranslator = new QTranslator();

    const QSettings settings;
    // The system language is used when nothing is stored or the stored index is negative. If that
    // gives -1 too, as for Korean, English is taken.
    int index = settings.value(languageKey(), GetSystemLanguage()).toInt();
    if (index < 0)
        index = GetSystemLanguage();
    if (index < 0)
        index = English;
    // m_nLanguage starts as English, so a result of 8 is saved, while a result of 0 writes
    // nothing.
    if (index != m_nLanguage) {
        m_nLanguage = index;
        SaveLanguage();
    }
}

Localizer::~Localizer()
{
    if (m_pApplication)
        QCoreApplication::removeTranslator(m_pTranslator);
    delete m_pTranslator;
}

Localizer *Localizer::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new Localizer();
    return m_pInstance;
}

void Localizer::Release()
{
    qCDebug(lcKxFoundation) << "Localizer::Release() called";
    if (!m_pInstance)
        return;
    m_pInstance->SaveLanguage();
    delete m_pInstance;
    m_pInstance = nullptr;
}

bool Localizer::InitApplication(QCoreApplication *application)
{
    m_pApplication = application;
    qCDebug(lcKxFoundation) << "Localizer::InitApplication";
    return ReloadTranslate();
}

bool Localizer::ReloadTranslate()
{
    if (!m_pApplication)
        return false;
    // An index without a code, such as 3, leaves the name ending in "i18n_".
    const QString file = QStringLiteral("i18n/i18n_") + m_languageCodes.value(m_nLanguage);
    // Other threads translate through the installed translator at any time (Qt's own texts
    // do), so the new file goes into a fresh one; the old one leaves the application, under
    // its lock, before it is deleted.
    auto *fresh = new QTranslator();
    const bool loaded = fresh->load(file, KxPlatform::knownFolders()->applicationDir());
    qCDebug(lcKxFoundation) << "Localizer::ReloadTranslate" << loaded << "lang:" << file;
    QTranslator *old = m_pTranslator;
    // Switched before installing, because installing and removing translators send LanguageChange
    // events, and widgets that answer them through Translate must already reach the new one. After
    // a failed load it stays empty, so Translate returns the default texts.
    m_pTranslator = fresh;
    if (loaded)
        QCoreApplication::installTranslator(m_pTranslator);
    QCoreApplication::removeTranslator(old);
    delete old;
    return loaded;
}

QString Localizer::Translate(const QString &key, const QString &defaultText) const
{
    const QString text = m_pTranslator->translate(kContext, key.toLatin1().constData());
    return text.isEmpty() ? defaultText : text;
}

void Localizer::SetLanguage(int index)
{
    if (index < 0)
        index = GetSystemLanguage();
    if (index < 0)
        index = English;
    if (index == m_nLanguage)
        return;
    m_nLanguage = index;
    SaveLanguage();
}

void Localizer::SaveLanguage()
{
    QSettings settings;
    settings.setValue(languageKey(), m_nLanguage);
}

int Localizer::GetSystemLanguage()
{
    const std::function<QLocale()> &source = systemLocaleSource();
    return LanguageOfLocale(source ? source() : QLocale::system());
}

int Localizer::LanguageOfLocale(const QLocale &locale)
{
    // Chinese is split by country, with traditional script for Taiwan, Hong Kong and Macau. The -1
    // group is left for the callers to turn into English.
    switch (locale.language()) {
    case QLocale::Arabic:
        return 3;
    case QLocale::Chinese:
        switch (locale.country()) {
        case QLocale::Taiwan:
        case QLocale::HongKong:
        case QLocale::Macau:
            return TraditionalChinese;
        default:
            return SimplifiedChinese;
        }
    case QLocale::Japanese:
        return Japanese;
    case QLocale::Thai:
        return 4;
    case QLocale::Danish:
    case QLocale::Spanish:
    case QLocale::Korean:
    case QLocale::Dutch:
    case QLocale::Portuguese:
    case QLocale::Russian:
    case QLocale::Swedish:
    case QLocale::Turkish:
    case QLocale::Indonesian:
        return -1;
    default:
        return English;
    }
}

void Localizer::SetSystemLocaleSource(std::function<QLocale()> source)
{
    systemLocaleSource() = std::move(source);
}
