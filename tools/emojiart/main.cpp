// Draws one picture per emoji code of the client's emoji table into a folder, and copies the
// font package's licence beside them ("<package>.copyright"):
//   kx-emojiart --font <NotoColorEmoji.ttf> --licence <copyright> --out <folder> [--size 64]
// Every code must come out as one coloured glyph of that font; anything else fails the run, so
// a build never ships a table code without its picture.
#include "EmojiGlyphs.h"
#include "input/EmojiTable.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSet>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "kx-emojiart: %s\n", qPrintable(message));
    return 1;
}

bool savePng(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG"))
        return false;
    return file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption fontOption(
        QStringLiteral("font"), QStringLiteral("font file"), QStringLiteral("file"));
    const QCommandLineOption licenceOption(QStringLiteral("licence"),
        QStringLiteral("the font's licence, copied beside the pictures"), QStringLiteral("file"));
    const QCommandLineOption outOption(
        QStringLiteral("out"), QStringLiteral("output folder"), QStringLiteral("folder"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("picture side"),
        QStringLiteral("pixels"), QStringLiteral("64"));
    parser.addOptions({ fontOption, licenceOption, outOption, sizeOption });
    parser.process(app);
    if (!parser.isSet(fontOption) || !parser.isSet(licenceOption) || !parser.isSet(outOption))
        return fail(QStringLiteral("--font, --licence and --out are needed"));
    bool sizeOk = false;
    const int size = parser.value(sizeOption).toInt(&sizeOk);
    if (!sizeOk || size < 8 || size > 512)
        return fail(QStringLiteral("--size must be 8 to 512"));

    const int id = QFontDatabase::addApplicationFont(parser.value(fontOption));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty())
        return fail(QStringLiteral("cannot load the font %1").arg(parser.value(fontOption)));
    QFont font(families.first());
    // The size of the colour font's own pictures, so they are scaled only once.
    font.setPixelSize(109);
    font.setStyleStrategy(QFont::NoFontMerging);

    const QString out = parser.value(outOption);
    if (!QDir().mkpath(out))
        return fail(QStringLiteral("cannot make %1").arg(out));
    QSet<QString> done;
    for (int c = 0; c < kxemoji::kClassCount; ++c) {
        for (int i = 0; i < kxemoji::kClassSizes[c]; ++i) {
            const QString code = QLatin1String(kxemoji::kClassCodes[c][i]);
            if (code.isEmpty() || done.contains(code))
                continue;
            QString error;
            const QImage picture = drawEmojiPicture(font, code, size, error);
            if (picture.isNull())
                return fail(error);
            const QString path = out + QStringLiteral("/emoji_") + code + QStringLiteral(".png");
            if (!savePng(picture, path))
                return fail(QStringLiteral("cannot write %1").arg(path));
            done.insert(code);
        }
    }
    // "/usr/share/doc/<package>/copyright" lies beside them as "<package>.copyright".
    const QFileInfo licenceFile(parser.value(licenceOption));
    const QString licence = out + QLatin1Char('/') + licenceFile.dir().dirName() + QLatin1Char('.')
        + licenceFile.fileName();
    QFile::remove(licence);
    if (!QFile::copy(parser.value(licenceOption), licence))
        return fail(QStringLiteral("cannot copy the licence to %1").arg(licence));
    std::printf("kx-emojiart: %d pictures in %s\n", int(done.size()), qPrintable(out));
    return 0;
}
