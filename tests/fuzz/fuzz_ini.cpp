// The settings file reader and writer. Properties: a file read and written reads back to the
// same groups, keys and values, and writing that again gives the same bytes; any text set as a
// value or key comes back from the written file as it was set.
#include "FuzzSupport.h"

#include "runtime/CIniFile.h"

#include <QString>

namespace {

void checkSame(const CIniFile &a, const CIniFile &b)
{
    for (const QString &group : a.groups()) {
        KX_FUZZ_CHECK(b.keys(group) == a.keys(group), "keys of a group differ");
        for (const QString &key : a.keys(group)) {
            if (b.value(group, key) != a.value(group, key)) {
                std::fprintf(stderr, "[%s] %s: \"%s\" became \"%s\"\n", qPrintable(group),
                             qPrintable(key), qPrintable(a.value(group, key)),
                             qPrintable(b.value(group, key)));
                KX_FUZZ_CHECK(false, "a value did not survive its write");
            }
        }
    }
    // A group without keys holds nothing, and the group without a name is written without a
    // header, so only then may it be missing.
    for (const QString &group : b.groups())
        KX_FUZZ_CHECK(a.groups().contains(group), "a group appeared");
    for (const QString &group : a.groups()) {
        if (!b.groups().contains(group)) {
            std::fprintf(stderr, "group [%s] of %d keys lost\n", qPrintable(group),
                         int(a.keys(group).size()));
            KX_FUZZ_CHECK(group.isEmpty() && a.keys(group).isEmpty(), "a group was lost");
        }
    }
}

void checkFile(const QByteArray &codec, const QByteArray &bytes)
{
    CIniFile first(QString(), codec);
    first.loadFromData(bytes);
    const QByteArray written = first.toData();
    CIniFile second(QString(), codec);
    second.loadFromData(written);
    checkSame(first, second);
    KX_FUZZ_CHECK(second.malformedLines() == 0, "our own file has malformed lines");
    KX_FUZZ_CHECK(second.toData() == written, "writing a written file changed it");
}

void checkSetText(const QByteArray &codec, const QString &text)
{
    const int cut = text.size() / 3;
    QString group = text.left(cut);
    const QString key = text.mid(cut, cut).isEmpty() ? QStringLiteral("k") : text.mid(cut, cut);
    const QString value = text.mid(2 * cut);
    CIniFile out(QString(), codec);
    out.setValue(group, key, value);
    out.setValue(QString(), QStringLiteral("root"), value);
    CIniFile in(QString(), codec);
    in.loadFromData(out.toData());
    checkSame(out, in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray codec = (data[0] & 1) ? QByteArray("GBK") : QByteArray("UTF-8");
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, static_cast<int>(size - 1));
    if (data[0] & 2) {
        // Any sequence of UTF-16 units, unpaired surrogates included.
        checkSetText(codec, QString(reinterpret_cast<const QChar *>(rest.constData()),
                                    rest.size() / 2));
    } else {
        checkFile(codec, rest);
    }
    return 0;
}
