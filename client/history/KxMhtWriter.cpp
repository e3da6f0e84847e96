#include "history/KxMhtWriter.h"

#include "history/HistoryLog.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace KxMht {
namespace {

// One reference as it stands in the page: where its text lies and what it names.
struct Occurrence
{
    int start;
    int length;
    QString value;
};

// One pass over the page: an attribute's value (quoted either way or bare), or a CSS url().
QList<Occurrence> occurrences(const QString &html)
{
    static const QRegularExpression reference(
        QStringLiteral("(?:src|href)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"
                       "|url\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s)\"']+))\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<Occurrence> out;
    QRegularExpressionMatchIterator it = reference.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // An attribute's name starts a word ("xsrc=" is none); checked here, as a leading \b
        // keeps the expression from skipping ahead to its first letters.
        const int at = match.capturedStart(0);
        if (at > 0 && match.capturedStart(4) < 0 && match.capturedStart(5) < 0
            && match.capturedStart(6) < 0) {
            const QChar before = html.at(at - 1);
            if (before.isLetterOrNumber() || before == QLatin1Char('_'))
                continue;
        }
        for (int group = 1; group <= 6; ++group) {
            if (match.capturedStart(group) < 0)
                continue;
            QString value = match.captured(group);
            value.replace(QLatin1String("&quot;"), QLatin1String("\""));
            value.replace(QLatin1String("&#39;"), QLatin1String("'"));
            value.replace(QLatin1String("&lt;"), QLatin1String("<"));
            value.replace(QLatin1String("&gt;"), QLatin1String(">"));
            value.replace(QLatin1String("&amp;"), QLatin1String("&"));
            value = value.trimmed();
            if (!value.isEmpty())
                out.append({ match.capturedStart(group), match.capturedLength(group), value });
            break;
        }
    }
    return out;
}

// Base64 in lines of 76 characters, as mail readers expect; '-' never occurs in it, so no
// part can contain the boundary.
void appendBase64(QByteArray &out, const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    const int lines = (encoded.size() + 75) / 76;
    out.reserve(out.size() + encoded.size() + 2 * lines);
    for (int at = 0; at < encoded.size(); at += 76) {
        out.append(encoded.constData() + at, std::min(76, encoded.size() - at));
        out.append("\r\n", 2);
    }
}

// The allowed folders as the file system resolves them, each ending in '/'.
QStringList canonicalFolders(const QStringList &folders)
{
    QStringList out;
    for (const QString &folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty())
            out << canonical + QLatin1Char('/');
    }
    return out;
}

// The file (or ":/" resource) a reference names when it may be embedded, else empty.
QString embeddable(
    const QString &reference, const QString &baseFolder, const QStringList &allowedFolders)
{
    const QUrl url(reference);
    if (url.scheme() == QLatin1String("qrc")) {
        const QString resource = QStringLiteral(":") + url.path();
        return QFileInfo(resource).isFile() ? resource : QString();
    }
    QString path;
    if (url.scheme() == QLatin1String("file"))
        path = url.toLocalFile();
    else if (!url.scheme().isEmpty() || reference.startsWith(QLatin1String("//")))
        return QString(); // http, https, data, mailto and the like stay as they are
    else
        path = QDir(baseFolder)
                   .absoluteFilePath(
                       QUrl::fromPercentEncoding(reference.section(QLatin1Char('?'), 0, 0)
                                                     .section(QLatin1Char('#'), 0, 0)
                                                     .toUtf8()));
    // Resolved first: neither ".." nor a link leads out of the allowed folders.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !info.isFile())
        return QString();
    for (const QString &folder : allowedFolders)
        if (canonical.startsWith(folder))
            return canonical;
    return QString();
}

} // namespace

Sources defaultSources()
{
    Sources sources;
    CIMModels *hub = CIMModels::instanceIfCreated();
    if (!hub)
        return sources;
    CUserAccount *account = hub->getUserAccount();
    if (CUserSettings *settings = account ? account->getUserSettings() : nullptr) {
        const QString save = settings->getLocalSavePath();
        if (!save.isEmpty())
            sources.folders << save;
    }
    // Where the export puts its copies of built-in pictures.
    if (!hub->getRootPath().isEmpty())
        sources.folders << hub->getRootPath() + QStringLiteral("qrc");
    return sources;
}

QStringList references(const QString &html)
{
    QStringList out;
    for (const Occurrence &o : occurrences(html))
        if (!out.contains(o.value))
            out << o.value;
    return out;
}

bool writeArchive(
    QIODevice *device, const QString &html, const QString &baseFolder, const Sources &sources)
{
    const QByteArray tag = QUuid::createUuid().toByteArray(QUuid::WithoutBraces).replace('-', '_');
    const QByteArray boundary = "----=_NextPart_" + tag;

    // What is embedded gets a content id, and the page names it by that id: a browser takes a
    // page's files only from its archive, never from the disk (for a file:// name it refuses).
    struct Embedded
    {
        QString reference;
        QString file;
        QByteArray id;
    };
    QList<Embedded> parts;
    QHash<QString, int> partOf;
    const QStringList allowed = canonicalFolders(sources.folders);
    const QList<Occurrence> found = occurrences(html);
    QString page;
    page.reserve(html.size());
    int copied = 0;
    for (const Occurrence &o : found) {
        auto known = partOf.constFind(o.value);
        if (known == partOf.constEnd()) {
            const QString file = embeddable(o.value, baseFolder, allowed);
            int index = -1;
            if (!file.isEmpty()) {
                index = parts.size();
                parts.append({ o.value, file, "part" + QByteArray::number(index + 1) + "." + tag });
            }
            known = partOf.insert(o.value, index);
        }
        if (known.value() < 0)
            continue;
        page += QStringView(html).mid(copied, o.start - copied);
        page += QStringLiteral("cid:") + QString::fromLatin1(parts.at(known.value()).id);
        copied = o.start + o.length;
    }
    page += QStringView(html).mid(copied);

    QByteArray out;
    // Written part by part: a page of many pictures is not held twice in memory.
    const auto flush = [&] {
        const bool ok = device->write(out) == out.size();
        out.resize(0); // keeps the buffer for the next part
        return ok;
    };
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"" + boundary
        + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/html; charset=\"utf-8\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Location: "
        + QUrl::fromLocalFile(QDir(baseFolder).filePath(QStringLiteral("history.html"))).toEncoded()
        + "\r\n\r\n";
    appendBase64(out, page.toUtf8());
    if (!flush())
        return false;

    static const QMimeDatabase types;
    for (const Embedded &part : qAsConst(parts)) {
        QFile file(part.file);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcKxHistory) << "the export could not read" << part.file;
            continue;
        }
        const QByteArray data = file.readAll();
        // The magic numbers of pictures and style sheets lie in their first bytes.
        const QString type = types.mimeTypeForFileNameAndData(part.file, data.left(4096)).name();
        QByteArray location = part.reference.toUtf8();
        location.replace('\r', "").replace('\n', "");
        out += "\r\n--" + boundary + "\r\n";
        out += "Content-Type: " + type.toLatin1() + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-ID: <" + part.id + ">\r\n";
        out += "Content-Location: " + location + "\r\n\r\n";
        appendBase64(out, data);
        if (!flush())
            return false;
    }
    out += "\r\n--" + boundary + "--\r\n";
    return flush();
}

QByteArray archive(const QString &html, const QString &baseFolder, const Sources &sources)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeArchive(&buffer, html, baseFolder, sources);
    return buffer.data();
}

} // namespace KxMht

int ConvertHtmlToMht(const QString &target, const QString &html)
{
    if (target.isEmpty()) {
        qCWarning(lcKxHistory) << "a web archive without a target was not written";
        return -1;
    }
    const QString folder = QFileInfo(target).absolutePath();
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)
        || !KxMht::writeArchive(&file, html, folder, KxMht::defaultSources()) || !file.commit()) {
        qCWarning(lcKxHistory) << "the web archive" << target
                               << "was not written:" << file.errorString();
        return -1;
    }
    return 1;
}
