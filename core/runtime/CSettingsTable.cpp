/*
 * Converts one settings key between its text in the file and a QVariant. On loading, the table
 * calls read and assigns the member only when it returns true, so false means the member keeps its
 * value. On saving, write stores the member's value in the form its kind prescribes. Code rows
 * pass through neither, as the table hands them to their owner's hooks.
 */
#include "runtime/CSettingsTable.h"

#include "runtime/RuntimeLog.h"

#include <QtDebug>

namespace {

// Each value has the type of the member it is meant for; Text and Code share the empty string at
// the end.
QVariant emptyValue(SettingKind kind)
{
    switch (kind) {
    case SettingKind::Bool:
    case SettingKind::Flag:
        return false;
    case SettingKind::Int:
        return 0;
    case SettingKind::Hex64:
        return QVariant::fromValue(quint64(0));
    case SettingKind::HexBytes:
        return QByteArray();
    case SettingKind::Text:
    case SettingKind::Code:
        break;
    }
    return QString();
}

} // namespace

bool CSettingField::read(const CIniFile &ini, const char *logName, QVariant *value) const
{
    if (m_kind == SettingKind::Code)
        return false;
    if (!ini.contains(m_group, m_key)) {
        if (m_take != SettingTake::Always)
            return false;
        *value = m_ifMissing.isValid() ? m_ifMissing : emptyValue(m_kind);
        return true;
    }

    const QString text = ini.value(m_group, m_key);
    if (m_take == SettingTake::IfNotEmpty && text.isEmpty())
        return false;
    // The check sees the raw text before conversion. Hex64 reuses ok for its own result, so both
    // failures end in the same rejection below.
    bool ok = !m_check || m_check(text);
    if (ok) {
        switch (m_kind) {
        case SettingKind::Text:
            *value = text;
            break;
        case SettingKind::Bool:
        case SettingKind::Flag:
            *value = ini.boolValue(m_group, m_key);
            break;
        case SettingKind::Int:
            *value = ini.intValue(m_group, m_key);
            break;
        case SettingKind::Hex64: {
            // "0x1F" and "1f" both give 31; an empty text, a stray character or a number beyond 64
            // bits clears ok.
            const QString digits
                = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2) : text;
            *value = QVariant::fromValue(quint64(digits.toULongLong(&ok, 16)));
            break;
        }
        case SettingKind::HexBytes:
            *value = QByteArray::fromHex(text.toLatin1());
            break;
        case SettingKind::Code:
            return false;
        }
    }
    if (!ok) {
        if (m_rejected)
            qCWarning(lcKxRuntime, "%s: %s %s; ignored", logName, qPrintable(m_key), m_rejected);
        return false;
    }
    // By now value is already filled, so the result alone tells whether to use it: under
    // IfPositive, 0 or -5 returns false.
    return m_take != SettingTake::IfPositive || value->toInt() > 0;
}

void CSettingField::write(CIniFile &ini, const QVariant &value) const
{
    switch (m_kind) {
    case SettingKind::Text:
        ini.setValue(m_group, m_key, value.toString());
        break;
    case SettingKind::Bool:
        ini.setBool(m_group, m_key, value.toBool());
        break;
    case SettingKind::Flag:
        ini.setInt(m_group, m_key, value.toBool() ? 1 : 0);
        break;
    case SettingKind::Int:
        ini.setInt(m_group, m_key, value.toInt());
        break;
    case SettingKind::Hex64:
        // Padded with zeros to 16 digits: 255 is written as 00000000000000FF.
        ini.setValue(m_group, m_key,
            QStringLiteral("%1").arg(value.toULongLong(), 16, 16, QLatin1Char('0')).toUpper());
        break;
    case SettingKind::HexBytes:
        ini.setValue(m_group, m_key, QString::fromLatin1(value.toByteArray().toHex().toUpper()));
        break;
    case SettingKind::Code:
        break;
    }
}
