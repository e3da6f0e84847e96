/*
 * Reads a text list of pictures, one per line: prefix, path, size and kind, then optional
 * key=value words. readSkinList() splits each line, checks the fields with parseSize() and
 * parseColor(), and appends a SkinPicture to the caller's list. The first bad line ends the
 * reading with an error that names file and line; pictures from earlier lines stay in the list.
 */
#include "SkinList.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Accepts width and height joined by a small x, each from 1 to 1024: "16x24" passes, while "16",
// "16x0" and "16x24x2" do not. size may be overwritten even when the result is false.
bool parseSize(const QString &text, QSize &size)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    bool okW = false, okH = false;
    size = QSize(parts.at(0).toInt(&okW), parts.at(1).toInt(&okH));
    return okW && okH && size.width() > 0 && size.height() > 0 && size.width() <= 1024
        && size.height() <= 1024;
}

// "none" succeeds with an invalid QColor that stands for no colour, so callers that need a real
// one must also test isValid().
bool parseColor(const QString &text, QColor &color)
{
    if (text == QLatin1String("none")) {
        color = QColor();
        return true;
    }
    color = QColor(text);
    return color.isValid();
}

} // namespace

bool readSkinList(const QString &fileName, QList<SkinPicture> &pictures, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("%1: cannot be read").arg(fileName);
        return false;
    }
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QTextStream in(&file);
    in.setCodec("UTF-8");
    int lineNo = 0;
    while (!in.atEnd()) {
        // Counted before comments and blank lines are skipped, so the number in an error matches
        // the line in the file.
        ++lineNo;
        const QString line = in.readLine();
        // Only a whole line can be a comment; a '#' further on may begin a colour.
        if (line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = line.split(spaces, Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        // Returns false so that a check can set the error and leave in one statement.
        const auto fail = [&](const QString &why) {
            error = QStringLiteral("%1:%2: %3").arg(fileName).arg(lineNo).arg(why);
            return false;
        };
        if (words.size() < 4)
            return fail(QStringLiteral("expected prefix, path, size and kind"));
        SkinPicture picture;
        picture.prefix = words.at(0);
        picture.path = words.at(1);
        if (!picture.path.startsWith(QLatin1Char('/'))
            || picture.path.contains(QLatin1String("..")))
            return fail(QStringLiteral("the path must start with '/' and stay below it"));
        if (!parseSize(words.at(2), picture.size))
            return fail(QStringLiteral("bad size %1").arg(words.at(2)));
        picture.kind = words.at(3);
        picture.foreground = QColor(QStringLiteral("#2F9AF5"));
        picture.shape = QStringLiteral("none");
        for (int i = 4; i < words.size(); ++i) {
            const QString key = words.at(i).section(QLatin1Char('='), 0, 0);
            // Takes everything after the first '=', so a value may hold more of them. A word
            // without '=' gives an empty value.
            const QString value = words.at(i).section(QLatin1Char('='), 1);
            if (key == QLatin1String("fg")) {
                // A foreground must be a real colour, so "none" is refused here but accepted for
                // bg.
                if (!parseColor(value, picture.foreground) || !picture.foreground.isValid())
                    return fail(QStringLiteral("bad colour %1").arg(value));
            } else if (key == QLatin1String("bg")) {
                if (!parseColor(value, picture.background))
                    return fail(QStringLiteral("bad colour %1").arg(value));
            } else if (key == QLatin1String("shape")) {
                picture.shape = value;
            } else if (key == QLatin1String("count")) {
                bool ok = false;
                picture.count = value.toInt(&ok);
                if (!ok || picture.count < 1 || picture.count > 9)
                    return fail(QStringLiteral("bad count %1").arg(value));
            } else if (key == QLatin1String("at")) {
                // The size test refuses a bare ":/", which names no file.
                if (!value.startsWith(QLatin1String(":/")) || value.size() < 3
                    || value.contains(QLatin1String("..")) || value.endsWith(QLatin1Char('/')))
                    return fail(QStringLiteral("bad resource path %1").arg(value));
                picture.at = value;
            } else if (key == QLatin1String("frames")) {
                // Colours add up if the key is repeated, whereas a second fg replaces the first.
                // An empty value still splits into one empty item, which fails as a colour.
                for (const QString &colour : value.split(QLatin1Char(','))) {
                    QColor c;
                    if (!parseColor(colour, c) || !c.isValid())
                        return fail(QStringLiteral("bad colour %1").arg(colour));
                    picture.frameColors.append(c);
                }
            } else if (key == QLatin1String("delays")) {
                for (const QString &delay : value.split(QLatin1Char(','))) {
                    bool ok = false;
                    const int d = delay.toInt(&ok);
                    // 65535 is the largest delay that fits the two bytes a GIF has for it.
                    if (!ok || d < 0 || d > 65535)
                        return fail(QStringLiteral("bad delay %1").arg(delay));
                    picture.delays.append(d);
                }
            } else {
                return fail(QStringLiteral("unknown key %1").arg(key));
            }
        }
        // Compares with the whole list, including pictures the caller had in it before the call.
        // The resource path is tested as well, since entries with different prefixes or paths may
        // still end at the same one.
        for (const SkinPicture &other : qAsConst(pictures)) {
            if ((other.prefix == picture.prefix && other.path == picture.path)
                || other.resourcePath() == picture.resourcePath())
                return fail(QStringLiteral("%1 is listed twice").arg(picture.resourcePath()));
        }
        pictures.append(picture);
    }
    // A file with only comments and blank lines also succeeds and adds nothing.
    return true;
}
