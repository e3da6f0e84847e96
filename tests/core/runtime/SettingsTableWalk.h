#pragma once

#include "KxTestSupport.h"
#include "runtime/CIniFile.h"
#include "runtime/CSettingsTable.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kxtest {

// A value of the row's kind that is not its default and that the row's rules take.
inline QVariant sampleFor(const CSettingField &field)
{
    const QVariant def = field.defaultValue();
    switch (field.kind()) {
    case SettingKind::Bool:
    case SettingKind::Flag:
        return !def.toBool();
    case SettingKind::Int:
        return def.toInt() + 7;
    case SettingKind::Hex64:
        return QVariant::fromValue(quint64(def.toULongLong() ^ Q_UINT64_C(0x1122334455667788)));
    case SettingKind::HexBytes:
        return QByteArray("\x01\x23\x45\x67\x89\xAB\xCD\xEF");
    case SettingKind::Text:
        return QStringLiteral("sample %1 \"%2\"; ok").arg(field.group(), field.key());
    case SettingKind::Code:
        break;
    }
    return QVariant();
}

// Walks every row of a file's table: set alone to a value of its own and then to its default,
// each saved and loaded into a fresh object, it reads back the same; the saved file holds the row's
// key; a group's rows lie together. loaded: a fresh object loaded from the file; save: writes it to
// filePath. samples: values for keys whose rules refuse the generic sample.
template <class Owner>
void expectEveryRowRoundTrips(const CSettingsTable<Owner> &table,
    const std::function<std::unique_ptr<Owner>()> &loaded, const std::function<bool(Owner &)> &save,
    const QString &filePath, const QMap<QString, QVariant> &samples = {},
    const QByteArray &codec = "UTF-8")
{
    QSet<QString> closedGroups;
    QString group;
    int typedRows = 0;
    for (const auto &field : table.fields()) {
        if (field.group() != group) {
            EXPECT_FALSE(closedGroups.contains(field.group()))
                << "rows of [" << qPrintable(field.group()) << "] are split";
            closedGroups.insert(group);
            group = field.group();
        }
        if (field.isCode())
            continue;
        ++typedRows;
        const QString name = field.group() + QLatin1Char('/') + field.key();
        const QVariant sample = samples.value(field.key(), sampleFor(field));
        ASSERT_NE(sample, field.defaultValue()) << qPrintable(name);

        // The default goes second: a row that read one fixed value would pass with either alone.
        for (const QVariant &value : { sample, field.defaultValue() }) {
            auto owner = loaded();
            field.setValue(*owner, value);
            EXPECT_EQ(field.value(*owner), value) << qPrintable(name);
            ASSERT_TRUE(save(*owner)) << qPrintable(name);

            CIniFile written(filePath, codec);
            ASSERT_TRUE(written.load()) << qPrintable(name);
            for (const auto &other : table.fields()) {
                if (!other.isCode()) {
                    EXPECT_TRUE(written.contains(other.group(), other.key())) << qPrintable(
                        other.group() + QLatin1Char('/') + other.key()) << " is not saved";
                }
            }
            EXPECT_EQ(field.value(*loaded()), value) << qPrintable(name) << " does not read back";
        }
    }
    EXPECT_GT(typedRows, 0);
}

} // namespace kxtest
