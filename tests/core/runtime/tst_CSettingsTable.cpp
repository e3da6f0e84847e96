/*
 * Checks a table that binds members of a plain struct to keys of an ini file. Each field names its
 * group, key, member and default, plus an optional rule for when a read value is taken. The tests
 * load from text held in memory, compare the members, and check saving, resetting and the message
 * for a refused value.
 */
#include "KxTestSupport.h"
#include "runtime/CIniFile.h"
#include "runtime/CSettingsTable.h"

#include <gtest/gtest.h>

namespace {

// The starting values are recognisable, so a test can tell a member that was left alone from one
// that was overwritten.
struct Sample
{
    QString text = QStringLiteral("kept");
    bool on = true;
    int number = 5;
    quint64 key = 0x42;
    QByteArray bytes = QByteArrayLiteral("kept");
};

using F = CSettingsTable<Sample>::Field;

// Four characters pass: "ok" is taken, while "too long" with its eight is refused.
bool isShort(const QString &text)
{
    return text.size() <= 4;
}

} // namespace

// The ifMissing value applies only to an absent key: with ifMissing(-1), no key gives -1, but
// "k=x" gives 0.
TEST(CSettingsTable, ReadingRulesByTable)
{
    const QString g = QStringLiteral("g");
    const struct
    {
        const char *name;
        F field;
        QByteArray line; // the key's line in the file; empty: the key is missing
        // An empty QString is still a valid variant and means the member is cleared; only
        // QVariant() means it is kept.
        QVariant expected; // invalid: the member keeps its value
    } cases[] = {
        { "always text, missing", F::text(g, "k", &Sample::text), "", QString() },
        { "always text, empty", F::text(g, "k", &Sample::text), "k=", QString() },
        { "if not empty, empty", F::text(g, "k", &Sample::text).taken(SettingTake::IfNotEmpty),
            "k=", QVariant() },
        { "if not empty, set", F::text(g, "k", &Sample::text).taken(SettingTake::IfNotEmpty),
            "k=new", QStringLiteral("new") },
        { "checked, refused",
            F::text(g, "k", &Sample::text).taken(SettingTake::IfNotEmpty).checked(isShort, nullptr),
            "k=too long", QVariant() },
        { "checked, taken",
            F::text(g, "k", &Sample::text).taken(SettingTake::IfNotEmpty).checked(isShort, nullptr),
            "k=ok", QStringLiteral("ok") },
        { "bool, missing", F::boolean(g, "k", &Sample::on, true), "", false },
        { "bool, missing value", F::boolean(g, "k", &Sample::on, false).ifMissing(true), "", true },
        { "bool if present, missing",
            F::boolean(g, "k", &Sample::on, false).taken(SettingTake::IfPresent), "", QVariant() },
        { "bool if present, 0", F::boolean(g, "k", &Sample::on, true).taken(SettingTake::IfPresent),
            "k=0", false },
        { "flag FALSE", F::flag(g, "k", &Sample::on, true), "k=FALSE", false },
        { "flag 1", F::flag(g, "k", &Sample::on, false), "k=1", true },
        { "int, missing value", F::number(g, "k", &Sample::number, 0).ifMissing(-1), "", -1 },
        { "int, no number", F::number(g, "k", &Sample::number, 0).ifMissing(-1), "k=x", 0 },
        { "int if positive, 0",
            F::number(g, "k", &Sample::number, 0).taken(SettingTake::IfPositive), "k=0",
            QVariant() },
        { "int if positive, 9",
            F::number(g, "k", &Sample::number, 0).taken(SettingTake::IfPositive), "k= 9 ", 9 },
        { "hex64 with 0x", F::hex64(g, "k", &Sample::key, 0).taken(SettingTake::IfNotEmpty),
            "k=0Xff", QVariant::fromValue(quint64(0xFF)) },
        { "hex64 no number", F::hex64(g, "k", &Sample::key, 0).taken(SettingTake::IfNotEmpty),
            "k=0xzz", QVariant() },
        { "hex bytes", F::hexBytes(g, "k", &Sample::bytes, QByteArray()), "k=00ff",
            QByteArray("\x00\xFF", 2) },
    };
    for (const auto &c : cases) {
        CIniFile ini;
        ini.loadFromData("[g]\n" + c.line + "\n");
        const CSettingsTable<Sample> table("test", { c.field });
        Sample s;
        // Read through the field itself, so one comparison works for every member type.
        const QVariant before = c.field.value(s);
        table.load(s, ini);
        EXPECT_EQ(c.field.value(s), c.expected.isValid() ? c.expected : before) << c.name;
    }
}

TEST(CSettingsTable, RefusedValuesAreNamedByKeyOnly)
{
    const CSettingsTable<Sample> table("test",
        { F::text(QStringLiteral("g"), "Secret", &Sample::text)
                .taken(SettingTake::IfNotEmpty)
                .checked(isShort, "must be short") });
    CIniFile ini;
    ini.loadFromData("[g]\nSecret=HIDDEN-VALUE\n");
    Sample s;
    kxtest::MessageCapture capture;
    table.load(s, ini);
    capture.stop();
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines().first().contains(QStringLiteral("test: Secret must be short")));
    // The message may name the key but must not show the value, which could be confidential.
    EXPECT_FALSE(capture.lines().first().contains(QStringLiteral("HIDDEN")));
    EXPECT_EQ(s.text, QStringLiteral("kept"));
}

TEST(CSettingsTable, SavesInTableOrderAndClosesEachGroup)
{
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    // The member on is bound twice on purpose: flag writes it as 1, boolean as true. The key 0x42
    // is padded to sixteen hex digits, and each group ends with a size line.
    const CSettingsTable<Sample> table("test",
        { F::flag(a, "on", &Sample::on, true), F::hex64(a, "key", &Sample::key, 0),
            F::hexBytes(b, "bytes", &Sample::bytes, QByteArray()),
            F::number(b, "n", &Sample::number, 0), F::boolean(b, "b", &Sample::on, false) });
    Sample s;
    s.bytes = QByteArray("\xAB\x01", 2);
    CIniFile ini;
    table.save(s, ini);
    EXPECT_EQ(ini.toData(),
        QByteArray("[a]\non=1\nkey=0000000000000042\nsize=0\n\n"
                   "[b]\nbytes=AB01\nn=5\nb=true\nsize=0\n"));

    // Reset gives each member its field's default. For on, the later entry's false wins over the
    // earlier true, so table order matters here as well.
    table.reset(s, CSettingsTable<Sample>::Reset::Construction);
    EXPECT_EQ(s.number, 0);
    EXPECT_EQ(s.key, 0u);
    EXPECT_FALSE(s.on);
}
