#include "history/KxMhtWriter.h"

#include "history/HistoryLog.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace KxMht {
namespace {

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

QString decodeEntities(QString value)
{
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&#39;"), QLatin1String("'"));
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    value.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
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

bool insideFolder(const QString &canonicalFile, const QStringList &canonicalFolders)
{
    for (const QString &folder : canonicalFolders)
        if (canonicalFile.startsWith(folder))
            return true;
    return false;
}

bool readReference(const QString &reference, const QString &baseFolder,
    const QStringList &allowedFolders, QByteArray *data, QString *type)
{
    static const QMimeDatabase types;
    const QUrl url(reference);
    QString path;
    if (url.scheme() == QLatin1String("qrc")) {
        path = QStringLiteral(":") + url.path();
        QFile resource(path);
        if (!resource.open(QIODevice::ReadOnly))
            return false;
        *data = resource.readAll();
        *type = types.mimeTypeForFileNameAndData(path, *data).name();
        return true;
    }
    if (url.scheme() == QLatin1String("file"))
        path = url.toLocalFile();
    else if (!url.scheme().isEmpty() || reference.startsWith(QLatin1String("//")))
        return false; // http, https, data, mailto and the like stay as they are
    else
        path = QDir(baseFolder)
                   .absoluteFilePath(
                       QUrl::fromPercentEncoding(reference.section(QLatin1Char('?'), 0, 0)
                                                     .section(QLatin1Char('#'), 0, 0)
                                                     .toUtf8()));
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !info.isFile() || !insideFolder(canonical, allowedFolders))
        return false;
    QFile file(canonical);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcKxHistory) << "the export could not read" << canonical;
        return false;
    }
    *data = file.readAll();
    // The magic numbers of pictures and style sheets lie in their first bytes.
    *type = types.mimeTypeForFileNameAndData(canonical, data->left(4096)).name();
    return true;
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
    // One pass over the page: an attribute's value (quoted either way or bare), or a CSS url().
    static const QRegularExpression reference(
        QStringLiteral("\\b(?:src|href)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"
                       "|url\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s)\"']+))\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QRegularExpressionMatchIterator it = reference.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        for (int group = 1; group <= 6; ++group) {
            if (match.capturedStart(group) < 0)
                continue;
            const QString value = decodeEntities(match.captured(group)).trimmed();
            if (!value.isEmpty() && !out.contains(value))
                out << value;
            break;
        }
    }
    return out;
}

bool writeArchive(
    QIODevice *device, const QString &html, const QString &baseFolder, const Sources &sources)
{
    const QByteArray boundary = "----=_NextPart_"
        + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).replace('-', '_');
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
    appendBase64(out, html.toUtf8());
    if (!flush())
        return false;

    const QStringList allowed = canonicalFolders(sources.folders);
    for (const QString &reference : references(html)) {
        QByteArray data;
        QString type;
        if (!readReference(reference, baseFolder, allowed, &data, &type))
            continue;
        // The reader finds a part by the reference the document uses.
        QByteArray location = reference.toUtf8();
        location.replace('\r', "").replace('\n', "");
        out += "\r\n--" + boundary + "\r\n";
        out += "Content-Type: " + type.toLatin1() + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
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
