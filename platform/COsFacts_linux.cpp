/*
 * Supplies locale ids, firmware texts, kernel names and the two replaceable system texts. The
 * locale id is computed from a small table and the territory. The replaceable texts are read and
 * written under one mutex, while firmware and kernel facts are fetched afresh and come back empty
 * on failure.
 */
#include "platform/COsFacts.h"

#include <QFile>
#include <QLocale>
#include <QMutexLocker>

#include <sys/utsname.h>

IOsFacts::~IOsFacts() = default;

quint32 IOsFacts::systemLocaleId() const
{
    return localeIdOf(QLocale::system());
}

// Builds the id in the layout of a Windows language id: the primary language in the low ten bits,
// the sublanguage above them. German gives 1 << 10 | 0x07 = 0x0407. A language outside the table
// gives 0.
quint32 IOsFacts::localeIdOf(const QLocale &locale)
{
    // The primary language numbers of the system for the languages a desktop commonly runs.
    static const struct
    {
        QLocale::Language language;
        quint32 primary;
    } kPrimary[] = {
        { QLocale::Arabic, 0x01 },
        { QLocale::Czech, 0x05 },
        { QLocale::Danish, 0x06 },
        { QLocale::German, 0x07 },
        { QLocale::Greek, 0x08 },
        { QLocale::English, 0x09 },
        { QLocale::Spanish, 0x0a },
        { QLocale::Finnish, 0x0b },
        { QLocale::French, 0x0c },
        { QLocale::Hebrew, 0x0d },
        { QLocale::Hungarian, 0x0e },
        { QLocale::Italian, 0x10 },
        { QLocale::Japanese, 0x11 },
        { QLocale::Korean, 0x12 },
        { QLocale::Dutch, 0x13 },
        { QLocale::NorwegianBokmal, 0x14 },
        { QLocale::Polish, 0x15 },
        { QLocale::Portuguese, 0x16 },
        { QLocale::Russian, 0x19 },
        { QLocale::Swedish, 0x1d },
        { QLocale::Thai, 0x1e },
        { QLocale::Turkish, 0x1f },
        { QLocale::Indonesian, 0x21 },
        { QLocale::Ukrainian, 0x22 },
        { QLocale::Vietnamese, 0x2a },
        { QLocale::Chinese, 0x04 },
    };
    quint32 primary = 0;
    for (const auto &entry : kPrimary) {
        if (entry.language == locale.language())
            primary = entry.primary;
    }
    // No table entry has the number 0, so it can stand for "not found".
    if (!primary)
        return 0;
    quint32 sub = 1; // the language's default
    // The territory matters only for Chinese and for English in the United Kingdom; other locales
    // keep the 1.
    if (locale.language() == QLocale::Chinese) {
        switch (locale.country()) {
        case QLocale::Taiwan:
            sub = 1;
            break;
        case QLocale::HongKong:
            sub = 3;
            break;
        case QLocale::Singapore:
            sub = 4;
            break;
        case QLocale::Macau:
            sub = 5;
            break;
        default:
            sub = 2; // China, and a Chinese locale without a territory
            break;
        }
    } else if (locale.language() == QLocale::English
        && locale.country() == QLocale::UnitedKingdom) {
        sub = 2;
    }
    // The shift binds tighter than the |. Hong Kong gives 3 << 10 | 0x04 = 0x0C04, British English
    // 2 << 10 | 0x09 = 0x0809.
    return sub << 10 | primary;
}

COsFacts::COsFacts(const QString &dmiDir)
    : m_dmiDir(dmiDir)
    , m_osVersionText(defaultOsVersionText())
    , m_osName(defaultOsName())
{
}

QString COsFacts::osVersionText() const
{
    QMutexLocker lock(&m_mutex);
    return m_osVersionText;
}

void COsFacts::setOsVersionText(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    // An empty text restores the default, so osVersionText() never returns an empty one.
    m_osVersionText = text.isEmpty() ? defaultOsVersionText() : text;
}

QString COsFacts::osName() const
{
    QMutexLocker lock(&m_mutex);
    return m_osName;
}

void COsFacts::setOsName(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_osName = name.isEmpty() ? defaultOsName() : name;
}

QString COsFacts::readDmi(const QString &name) const
{
    QFile file(m_dmiDir + QLatin1Char('/') + name);
    // A file that is missing or may not be read gives an empty text, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The firmware texts are short; anything longer is not one of them.
    return QString::fromUtf8(file.read(256)).trimmed();
}

QString COsFacts::kernelName() const
{
    struct utsname info;
    // On failure the struct is not filled, so it must not be read.
    if (::uname(&info) != 0)
        return QString();
    return QString::fromUtf8(info.sysname);
}

QString COsFacts::kernelRelease() const
{
    struct utsname info;
    if (::uname(&info) != 0)
        return QString();
    return QString::fromUtf8(info.release);
}
