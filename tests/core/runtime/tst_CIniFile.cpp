/*
 * Checks an INI reader and writer by parsing byte strings, comparing the exact bytes it writes,
 * and sending values through a write and a read. Values, keys and groups are held as text in file
 * order, and the typed getters convert only when asked. Several tests depend on the codec given to
 * the constructor, as it decides which characters are stored directly and which become escapes.
 * The last tests use real files, first for saving and failure, then for exchange with QSettings in
 * both directions.
 */
#include "KxTestSupport.h"
#include "runtime/CIniFile.h"

#include <QFileInfo>
#include <QSettings>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One line of input and the text it should yield; the name is printed on failure to tell which row
// broke.
struct ValueCase
{
    const char *name;
    QByteArray line; // the text after "key="
    QString expected;
};

} // namespace

// Values as people write them and as the Qt settings class writes them read back as one text.
TEST(CIniFile, ReadsHandWrittenAndQtWrittenValues)
{
    // Quotes may open and close inside a value and vanish, while what they enclose is kept as it
    // stands: ab"c,d"e reads as abc,de. A hex escape ends at the first character that isn't a hex
    // digit, so the z after 6587 is ordinary text. A leading double @ stands for a single one,
    // because QSettings marks its typed values with @.
    const ValueCase cases[] = {
        { "comma list stays one text", "a,b", QStringLiteral("a,b") },
        { "trailing comma kept", "a,b,", QStringLiteral("a,b,") },
        { "quoted list", "\"a,b,\"", QStringLiteral("a,b,") },
        { "blanks around are dropped", "  spaced out  ", QStringLiteral("spaced out") },
        { "quoted blanks are kept", "\" x \"", QStringLiteral(" x ") },
        { "semicolon starts a comment", "x ; note", QStringLiteral("x") },
        { "quoted semicolon", "\"x;y\"", QStringLiteral("x;y") },
        { "hex escapes", "\\x4e2d\\x6587z", QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87z") },
        { "double at", "@@foo", QStringLiteral("@foo") },
        { "backslash escapes", "a\\\\b\\n\\t\\\"", QStringLiteral("a\\b\n\t\"") },
        { "quotes inside", "ab\"c,d\"e", QStringLiteral("abc,de") },
        { "empty", "", QString() },
        { "equals in value", "x=y", QStringLiteral("x=y") },
        { "url with query", "http://h/p?a=1&b=2", QStringLiteral("http://h/p?a=1&b=2") },
        { "raw utf-8", "\xE4\xB8\xAD", QString::fromUtf8("\xE4\xB8\xAD") },
    };
    for (const ValueCase &c : cases) {
        // A new object for each row keeps an earlier value from hiding a failed read.
        CIniFile ini;
        ini.loadFromData("[g]\nkey=" + c.line + "\n");
        EXPECT_EQ(ini.value(QStringLiteral("g"), QStringLiteral("key")), c.expected) << c.name;
    }
}

TEST(CIniFile, UnescapesKeysAndGroupsLikeQt)
{
    CIniFile ini;
    // %20 and %40 are single bytes, a blank and @, while %U takes four hex digits for one UTF-16
    // unit. A backslash in a key becomes a slash, which is how Qt separates nested groups.
    ini.loadFromData("[a%20b%40]\nuser%40app=1\n%U4E2D=2\nx\\y=3\n");
    EXPECT_EQ(ini.groups(), QStringList { QStringLiteral("a b@") });
    EXPECT_EQ(ini.keys(QStringLiteral("a b@")),
        (QStringList { QStringLiteral("user@app"), QString::fromUtf8("\xE4\xB8\xAD"),
            QStringLiteral("x/y") }));
    // The writing direction must give the same escapes that were read above, and a hyphen stays as
    // it is.
    EXPECT_EQ(CIniFile::escapedKey(QStringLiteral("user@app")), QByteArray("user%40app"));
    EXPECT_EQ(CIniFile::escapedKey(QString::fromUtf8("\xE4\xB8\xAD")), QByteArray("%U4E2D"));
    EXPECT_EQ(CIniFile::escapedKey(QStringLiteral("x-identity")), QByteArray("x-identity"));
}

TEST(CIniFile, WritesTheHandWrittenForm)
{
    CIniFile ini;
    ini.setValue(
        QStringLiteral("network"), QStringLiteral("msg_server_ip"), QStringLiteral("a,b,"));
    ini.setValue(
        QStringLiteral("network"), QStringLiteral("msg_server_port"), QStringLiteral("1,2,"));
    ini.setInt(QStringLiteral("network"), QStringLiteral("size"), 0);
    ini.setBool(QStringLiteral("sys"), QStringLiteral("AutoStartup"), true);
    ini.setValue(QStringLiteral("sys"), QStringLiteral("x-identity"), QString());
    // Lists are written without quotes, a null string as an empty value, and a blank line stands
    // between groups but not after the last. Groups and keys come in the order in which they were
    // first set.
    EXPECT_EQ(ini.toData(),
        QByteArray("[network]\n"
                   "msg_server_ip=a,b,\n"
                   "msg_server_port=1,2,\n"
                   "size=0\n"
                   "\n"
                   "[sys]\n"
                   "AutoStartup=true\n"
                   "x-identity=\n"));
}

TEST(CIniFile, KeysWithoutAGroupStayOutsideEveryGroup)
{
    CIniFile out;
    out.setValue(QStringLiteral("sys"), QStringLiteral("a"), QStringLiteral("1"));
    // Set between two groups on purpose: written at this place in the file, the key would fall
    // under [sys] when read back.
    out.setValue(QString(), QStringLiteral("loose"), QStringLiteral("2"));
    out.setValue(QStringLiteral("zev"), QStringLiteral("b"), QStringLiteral("3"));
    CIniFile in;
    in.loadFromData(out.toData());
    EXPECT_EQ(in.value(QString(), QStringLiteral("loose")), QStringLiteral("2")) << out.toData().constData();
    EXPECT_FALSE(in.contains(QStringLiteral("sys"), QStringLiteral("loose")));
    EXPECT_FALSE(in.contains(QStringLiteral("zev"), QStringLiteral("loose")));
    EXPECT_EQ(in.value(QStringLiteral("sys"), QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(in.value(QStringLiteral("zev"), QStringLiteral("b")), QStringLiteral("3"));
}

TEST(CIniFile, KeepsOrderAndRewritesItsOwnFilesUnchanged)
{
    // Neither group nor key order is alphabetical, so sorting would change the output, and so
    // would quoting the value with the trailing comma.
    const QByteArray file = "[zev]\n"
                            "SsoToken=velka_sso_token\n"
                            "Language=1\n"
                            "size=0\n"
                            "\n"
                            "[network]\n"
                            "user_server_port=8443\n"
                            "msg_server_ip=10.1.1.1,10.1.1.2,\n";
    CIniFile ini;
    ini.loadFromData(file);
    EXPECT_EQ(ini.groups(), (QStringList { QStringLiteral("zev"), QStringLiteral("network") }));
    EXPECT_EQ(ini.keys(QStringLiteral("zev")),
        (QStringList {
            QStringLiteral("SsoToken"), QStringLiteral("Language"), QStringLiteral("size") }));
    EXPECT_EQ(ini.toData(), file);
}

TEST(CIniFile, RoundTripsAwkwardValues)
{
    // Each value would change if written plainly, or looks as if it might. Character 1 followed by
    // abc is the subtle one: written as \x1abc it would read back as one longer escape, so the
    // writer has to keep the digits apart. Outer blanks would be trimmed, and a semicolon would
    // start a comment.
    const QString values[] = {
        QStringLiteral("a,b,"),
        QStringLiteral(" leading"),
        QStringLiteral("trailing "),
        QStringLiteral("x;y"),
        QStringLiteral("quote\"inside"),
        QStringLiteral("back\\slash"),
        QStringLiteral("tab\tand\nnewline\r"),
        QStringLiteral("@starts with at"),
        QStringLiteral("@@two"),
        QString::fromUtf8("\xE5\xA5\xBD\xE4\xBA\x86,\xE6\x88\x91"),
        QString::fromUtf8("emoji \xF0\x9F\x98\x80 here"),
        QString(QChar(1)) + QStringLiteral("abc"), // an escape followed by hex digits
        QStringLiteral("%25 percent"),
        QStringLiteral("[not a group]"),
        // Unpaired surrogates (a text cut in the middle of an emoji) come back as they were.
        QString(QChar(0xD83D)),
        QStringLiteral("end ") + QChar(0xD83D),
        QString(QChar(0xDE00)) + QStringLiteral("a1"),
        QString(QChar(0xDE00)) + QChar(0xD83D),
    };
    // GBK can't hold the emoji or the lone surrogates, so the second round also exercises the
    // escapes that stand in for them.
    for (const QByteArray &codec : { QByteArray("UTF-8"), QByteArray("GBK") }) {
        CIniFile out(QString(), codec);
        int n = 0;
        for (const QString &v : values)
            out.setValue(QStringLiteral("g"), QStringLiteral("k%1").arg(n++), v);
        CIniFile in(QString(), codec);
        in.loadFromData(out.toData());
        // The numbering restarts so that key k0 meets the first value again, in the same order as
        // it was written.
        n = 0;
        for (const QString &v : values) {
            EXPECT_EQ(in.value(QStringLiteral("g"), QStringLiteral("k%1").arg(n++)), v)
                << codec.constData() << " " << out.toData().constData();
        }
    }
}

TEST(CIniFile, GbkFilesKeepTheirEncodingAndLoseNothing)
{
    const QString chinese = QString::fromUtf8("\xE5\x93\xA6");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    CIniFile out(QString(), "GBK");
    out.setValue(QStringLiteral("quick_reply_phrase"), QStringLiteral("1"), chinese);
    out.setValue(QStringLiteral("quick_reply_phrase"), QStringLiteral("2"), emoji);
    const QByteArray data = out.toData();
    // The Chinese phrase is GBK bytes, as earlier files have it; the emoji, which GBK cannot
    // hold, becomes escapes instead of a question mark.
    EXPECT_TRUE(data.contains("1=" + QTextCodec::codecForName("GBK")->fromUnicode(chinese)));
    // The emoji is U+1F600, which UTF-16 stores as the pair d83d de00, so it takes two escapes.
    EXPECT_TRUE(data.contains("2=\\xd83d\\xde00"));

    CIniFile in(QString(), "GBK");
    in.loadFromData(data);
    EXPECT_EQ(in.value(QStringLiteral("quick_reply_phrase"), QStringLiteral("1")), chinese);
    EXPECT_EQ(in.value(QStringLiteral("quick_reply_phrase"), QStringLiteral("2")), emoji);

    // A hand-made file saved as UTF-8 with a byte-order mark is read as UTF-8.
    CIniFile bom(QString(), "GBK");
    // The mark overrides the codec given to the constructor; read as GBK, the same three bytes
    // would give other text.
    bom.loadFromData("\xEF\xBB\xBF[g]\nk=\xE5\x93\xA6\n");
    EXPECT_EQ(bom.value(QStringLiteral("g"), QStringLiteral("k")), chinese);
}

TEST(CIniFile, DuplicatesCommentsAndMalformedLines)
{
    CIniFile ini;
    // The three malformed lines are the one without an equals sign, the one with an empty key and
    // the group header that isn't closed. The broken header doesn't end the current group, so c
    // lands in g, and the carriage return is not part of its value.
    ini.loadFromData("; comment\n# also a comment\n[g]\na=1\nb=2\na=3\nnot a key line\n=4\n"
                     "[broken\nc=5\r\n");
    // A repeated key keeps its first position but takes the last value, so a stays ahead of b and
    // reads 3.
    EXPECT_EQ(ini.keys(QStringLiteral("g")),
        (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
    EXPECT_EQ(ini.value(QStringLiteral("g"), QStringLiteral("a")), QStringLiteral("3"));
    EXPECT_EQ(ini.value(QStringLiteral("g"), QStringLiteral("c")), QStringLiteral("5"));
    EXPECT_EQ(ini.malformedLines(), 3);
}

TEST(CIniFile, ConvertsLikeTheSettingsClass)
{
    CIniFile ini;
    ini.loadFromData("[g]\nt=true\nT=TRUE\none=1\nzero=0\nf=false\ne=\nword=yes\n"
                     "n=42\nneg=-7\nbad=12x\nsp= 5 \n");
    const QString g = QStringLiteral("g");
    EXPECT_TRUE(ini.boolValue(g, QStringLiteral("t")));
    EXPECT_TRUE(ini.boolValue(g, QStringLiteral("T")));
    EXPECT_TRUE(ini.boolValue(g, QStringLiteral("one")));
    EXPECT_TRUE(ini.boolValue(g, QStringLiteral("word")));
    // True is passed as the default so that a false result must come from the stored text. An
    // empty value is present and counts as false; the default applies just to a missing key.
    EXPECT_FALSE(ini.boolValue(g, QStringLiteral("zero"), true));
    EXPECT_FALSE(ini.boolValue(g, QStringLiteral("f"), true));
    EXPECT_FALSE(ini.boolValue(g, QStringLiteral("e"), true));
    EXPECT_TRUE(ini.boolValue(g, QStringLiteral("missing"), true));
    EXPECT_EQ(ini.intValue(g, QStringLiteral("n")), 42);
    EXPECT_EQ(ini.intValue(g, QStringLiteral("neg")), -7);
    // Text that isn't a whole number gives 0 and not the default of 9, for the same reason: the
    // key exists.
    EXPECT_EQ(ini.intValue(g, QStringLiteral("bad"), 9), 0);
    EXPECT_EQ(ini.intValue(g, QStringLiteral("sp")), 5);
    EXPECT_EQ(ini.intValue(g, QStringLiteral("missing"), -1), -1);
}

TEST(CIniFile, SavesAtomicallyWithPermissions)
{
    kxtest::TempDataRoot root;
    // The test doesn't create the sub directory itself.
    const QString path = root.filePath(QStringLiteral("sub/secret.ini"));
    CIniFile ini(path);
    ini.setValue(QStringLiteral("security"), QStringLiteral("key"), QStringLiteral("v1"));
    ASSERT_TRUE(ini.save(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    CIniFile again(path);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.value(QStringLiteral("security"), QStringLiteral("key")), QStringLiteral("v1"));

    // A path that cannot be written reports it and leaves no file behind.
    ASSERT_TRUE(kxtest::writeFile(root.filePath(QStringLiteral("plain")), "x"));
    // The parent of this path is an ordinary file, so nothing can be created below it. The failed
    // save must leave that file's content alone.
    CIniFile bad(root.filePath(QStringLiteral("plain/inside.ini")));
    bad.setValue(QStringLiteral("g"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_FALSE(bad.save());
    EXPECT_FALSE(bad.errorString().isEmpty());
    EXPECT_EQ(kxtest::readFile(root.filePath(QStringLiteral("plain"))), QByteArray("x"));

    CIniFile missing(root.filePath(QStringLiteral("none.ini")));
    // A missing file makes load return false and leaves the object empty, with no groups.
    EXPECT_FALSE(missing.load());
    EXPECT_TRUE(missing.groups().isEmpty());
}

// Files of earlier installations were written by the Qt settings class; what it wrote must read
// back the same, and what we write must read the same there (a text with commas aside, which the
// settings class splits into a list).
TEST(CIniFile, CompatibleWithFilesOfTheSettingsClass)
{
    kxtest::TempDataRoot root;
    const QString path = root.filePath(QStringLiteral("qt.ini"));
    const QStringList values = {
        QStringLiteral("plain"),
        QStringLiteral("a,b,"),
        QStringLiteral("x;y=z"),
        QStringLiteral(" spaced "),
        QStringLiteral("quote\"back\\slash"),
        QStringLiteral("@at"),
        QString::fromUtf8("\xE5\xA5\xBD\xE4\xBA\x86,\xE6\x88\x91"),
        QStringLiteral("tab\there"),
        QString(QChar(1)) + QStringLiteral("af"),
    };
    const QStringList keys
        = { QStringLiteral("k0"), QStringLiteral("user@app"), QStringLiteral("with space") };
    {
        // The enclosing block matters: QSettings writes its pending changes when it is destroyed,
        // so the file is complete before it is loaded below.
        QSettings qt(path, QSettings::IniFormat);
        qt.setIniCodec("GBK");
        // No array index is set, so the keys go directly under the group, and endArray adds a size
        // entry of 0, which is checked further down.
        qt.beginWriteArray(QStringLiteral("phrases"));
        for (int i = 0; i < values.size(); ++i)
            qt.setValue(QStringLiteral("v%1").arg(i), values.at(i));
        for (const QString &key : keys)
            qt.setValue(key, true);
        qt.setValue(QStringLiteral("n"), 42);
        qt.endArray();
    }
    // The codec must match the one QSettings wrote with, or the value with Chinese text would read
    // back differently.
    CIniFile ours(path, "GBK");
    ASSERT_TRUE(ours.load());
    const QString g = QStringLiteral("phrases");
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(ours.value(g, QStringLiteral("v%1").arg(i)), values.at(i)) << i;
    for (const QString &key : keys)
        EXPECT_TRUE(ours.boolValue(g, key)) << qPrintable(key);
    EXPECT_EQ(ours.intValue(g, QStringLiteral("n")), 42);
    EXPECT_EQ(ours.value(g, QStringLiteral("size")), QStringLiteral("0"));

    const QString mine = root.filePath(QStringLiteral("ours.ini"));
    CIniFile out(mine, "GBK");
    for (int i = 0; i < values.size(); ++i)
        out.setValue(g, QStringLiteral("v%1").arg(i), values.at(i));
    for (const QString &key : keys)
        out.setBool(g, key, true);
    ASSERT_TRUE(out.save());
    // Opened after the save, so that it reads the finished file; the codec has to be set before
    // the first value is read.
    QSettings qt(mine, QSettings::IniFormat);
    qt.setIniCodec("GBK");
    for (int i = 0; i < values.size(); ++i) {
        // QSettings splits an unquoted a,b, into a, b and an empty piece, and joining them with
        // commas restores the text. Calling toString on a list of several pieces would give an
        // empty string.
        const QVariant read = qt.value(g + QStringLiteral("/v%1").arg(i));
        const bool list = values.at(i).contains(QLatin1Char(','));
        EXPECT_EQ(list ? read.toStringList().join(QLatin1Char(',')) : read.toString(), values.at(i))
            << i;
    }
    for (const QString &key : keys)
        EXPECT_TRUE(qt.value(g + QLatin1Char('/') + key).toBool()) << qPrintable(key);
}
