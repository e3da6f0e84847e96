// Draws the client's built-in pictures into a folder and writes the resource collection file
// that bundles them under their prefixes (or under a path of their own, "at="):
//   kx-skinart --list <skin.list> --out <folder> [--sheet <file.png>] [--files]
// --sheet also writes all pictures side by side, twice their size, for a look at them.
// --files writes plain files at <prefix><path> in the format their suffix names, no bundle
// (the pictures the program reads from beside itself).
#include "GifWriter.h"
#include "SkinList.h"
#include "SkinPainter.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>

namespace {

// Returns 1 so that main can report an error and leave with a failing exit code in one statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "kx-skinart: %s\n", qPrintable(message));
    return 1;
}

// The data goes to a temporary file that takes the target's name only in commit(), so a failed run
// leaves an older file as it was. The result of write() needs no check of its own, because
// commit() returns false after a write error.
bool writeFile(const QString &path, const QByteArray &data)
{
    // mkpath() also succeeds when the folder is already there; QSaveFile itself creates no
    // folders.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    return file.commit();
}

// Covers the double quote as well as angle brackets and the ampersand, so the result fits both
// element text and a double-quoted attribute.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

bool writeSheet(const QString &path, const QList<QImage> &images)
{
    const int cell = 170;
    const int columns = 12;
    // Rounded up: 12 images give (12 + 11) / 12 = 1 row, 13 give 2.
    const int rows = (images.size() + columns - 1) / columns;
    QImage sheet(columns * cell, rows * cell, QImage::Format_ARGB32);
    sheet.fill(QColor(0xE4, 0xE7, 0xEB));
    QPainter p(&sheet);
    for (int i = 0; i < images.size(); ++i) {
        const QImage big = images.at(i).scaled(images.at(i).size() * 2);
        // Centres the doubled picture in its cell. Index 13 with a 20 by 20 picture falls in
        // column 1, row 1 and lands at 170 + (170 - 40) / 2 = 235 both ways. Pictures up to 85
        // pixels a side stay inside their cell.
        const QPoint at((i % columns) * cell + (cell - big.width()) / 2,
            (i / columns) * cell + (cell - big.height()) / 2);
        p.drawImage(at, big);
    }
    p.end();
    return sheet.save(path, "PNG");
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must come after the variable is set, because the platform plugin is chosen in this
    // constructor. A platform named by the caller is kept.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        { QStringLiteral("list"), QStringLiteral("The picture list."), QStringLiteral("file") });
    parser.addOption(
        { QStringLiteral("out"), QStringLiteral("The output folder."), QStringLiteral("folder") });
    parser.addOption({ QStringLiteral("sheet"), QStringLiteral("A contact sheet to write."),
        QStringLiteral("file") });
    parser.addOption({ QStringLiteral("files"), QStringLiteral("Plain files, no bundle.") });
    parser.process(app);
    const bool plainFiles = parser.isSet(QStringLiteral("files"));
    if (!parser.isSet(QStringLiteral("list")) || !parser.isSet(QStringLiteral("out")))
        return fail(QStringLiteral("usage: kx-skinart --list <file> --out <folder>"));

    QList<SkinPicture> pictures;
    QString error;
    if (!readSkinList(parser.value(QStringLiteral("list")), pictures, error))
        return fail(error);

    const QDir out(parser.value(QStringLiteral("out")));
    // The map sorts by prefix, so the collection file has the same order in each run; within a
    // prefix the order of the list remains.
    QMap<QString, QStringList> entries;
    QList<QImage> drawn;
    for (const SkinPicture &picture : qAsConst(pictures)) {
        QByteArray data;
        if (SkinPainter::isAnimated(picture)) {
            const QList<QImage> frames = SkinPainter::drawFrames(picture, error);
            const QList<int> delays = picture.delays.isEmpty() ? QList<int> { 10 } : picture.delays;
            // The empty test comes first, so the encoder gets no empty list and first() below has
            // a frame to return.
            if (frames.isEmpty() || !GifWriter::encode(frames, delays, data, error))
                return fail(picture.resourcePath() + QStringLiteral(": ") + error);
            drawn.append(frames.first());
        } else {
            const QImage image = SkinPainter::draw(picture, error);
            if (image.isNull())
                return fail(error);
            drawn.append(image);
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            // Stills that go into the bundle are PNG data whatever suffix their path has; JPEG is
            // used just for plain files.
            const bool jpeg = plainFiles && picture.path.endsWith(QLatin1String(".jpg"));
            // JPEG keeps no transparency: what is see-through lies on white.
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            // The inner block ends the painter before the flat image is saved.
            if (jpeg) {
                QPainter painter(&flat);
                painter.drawImage(0, 0, image);
            }
            if (!(jpeg ? flat : image).save(&buffer, jpeg ? "JPG" : "PNG", jpeg ? 95 : -1))
                return fail(picture.resourcePath() + QStringLiteral(": picture not written"));
        }
        // Prefix and path are joined as they stand, so a prefix that means a folder has to bring
        // its own slash.
        const QString file = plainFiles ? picture.prefix + picture.path : picture.fileName();
        if (!writeFile(out.filePath(file), data))
            return fail(out.filePath(file) + QStringLiteral(": not written"));
        if (plainFiles)
            continue;
        // The alias is the name inside the bundle, the element text the file on disk, relative to
        // skin.qrc in the same output folder. Both values go into one arg() call, so a percent
        // sign in the first is not taken for a placeholder.
        entries[picture.bundlePrefix()].append(
            QStringLiteral("    <file alias=\"%1\">%2</file>\n")
                .arg(escaped(picture.bundleAlias()), escaped(picture.fileName())));
    }

    // Leaves before the contact sheet too, so --sheet has no effect together with --files.
    if (plainFiles)
        return 0;
    QString qrc = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n");
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        qrc += QStringLiteral("  <qresource prefix=\"%1\">\n").arg(escaped(it.key()));
        qrc += it.value().join(QString());
        qrc += QStringLiteral("  </qresource>\n");
    }
    qrc += QStringLiteral("</RCC>\n");
    // Written after the pictures, so a run that fails on one of them does not replace an earlier
    // collection file.
    if (!writeFile(out.filePath(QStringLiteral("skin.qrc")), qrc.toUtf8()))
        return fail(QStringLiteral("skin.qrc not written"));
    if (parser.isSet(QStringLiteral("sheet"))
        && !writeSheet(parser.value(QStringLiteral("sheet")), drawn))
        return fail(QStringLiteral("the contact sheet was not written"));
    return 0;
}
