/*
 * Formats byte counts and resolves a file name to an icon in stages: the name is cut to its
 * extension, the extension is searched in a table built on first use, and the path found passes
 * through the application's skin before a pixmap is loaded from it. The table and the pixmap cache
 * are function-local statics without a lock, shared by all callers.
 */
#include "messageview/FileTypeIcons.h"

#include "shell/CAppInstance.h"

#include <QHash>
#include <QStringList>
#include <QVector>

namespace {

struct FileTypeList
{
    QStringList extensions;
    QString icon;
};

QVector<FileTypeList> &fileTypeLists()
{
    static QVector<FileTypeList> lists;
    return lists;
}

QHash<QString, QPixmap> &iconCache()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

QString themed(const QString &icon)
{
    return CAppInstance::GetInstance()->getSkinPath(QStringLiteral(":/file"), icon);
}

} // namespace

QString formatFileSize(uint64_t size)
{
    constexpr uint64_t kKilo = 1024;
    constexpr uint64_t kMega = kKilo * 1024;
    constexpr uint64_t kGiga = kMega * 1024;
    // Divides as double so the fraction survives: 1536 bytes over 1024 is 1.5 and prints as "1.50
    // KB".
    const auto scaled = [size](uint64_t unit, const char *name) {
        return QStringLiteral("%1 %2").arg(
            QString::number(double(size) / double(unit), 'f', 2), QLatin1String(name));
    };
    // The unit is chosen from the exact size, before rounding: 1048575 is still below kMega, so it
    // prints as "1024.00 KB" and not as "1.00 MB".
    if (size < kKilo)
        return QStringLiteral("%1 B").arg(size);
    if (size < kMega)
        return scaled(kKilo, "KB");
    if (size < kGiga)
        return scaled(kMega, "MB");
    return scaled(kGiga, "GB");
}

QString FileNameExtension(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place counts too: ".profile" gives "profile".
    if (dot < 0 || dot == name.size() - 1)
        return QString();
    return name.mid(dot + 1);
}

void InitFileTypeLists()
{
    QVector<FileTypeList> &lists = fileTypeLists();
    // A filled table is left alone, so the repeated calls below cost no more than this test.
    if (!lists.isEmpty() && !lists.first().extensions.isEmpty())
        return;
    lists = {
        { { "7z", "7zip" }, "/file/7z.png" },
        { { "ai" }, "/file/ai.png" },
        { { "apk" }, "/file/apk.png" },
        { { "xls", "xlsx" }, "/file/excel.png" },
        { { "exe", "msi" }, "/file/exe.png" },
        { { "gz" }, "/file/gzip.png" },
        { { "html", "htm", "jsp", "php", "js", "css" }, "/file/html.png" },
        { { "png", "jpg", "jpeg", "gif", "psd", "bmp", "exif", "PNG", "JPG", "JPEG", "GIF" },
            "/file/img.png" },
        { { "cda", "mp3", "wav", "mid", "wma", "aif", "mmf", "voc", "svc", "MP3" },
            "/file/music.png" },
        { { "pdf" }, "/file/pdf.png" },
        { { "ppt", "pptx" }, "/file/ppt.png" },
        { { "ps" }, "/file/ps.png" },
        { { "rar" }, "/file/rar.png" },
        { { "tar" }, "/file/tar.png" },
        { { "txt" }, "/file/txt.png" },
        { { "rmvb", "avi", "3gp", "mov", "aiff", "mpeg", "mpg", "ra", "rm", "vob", "wmv", "flv",
              "mp4" },
            "/file/video.png" },
        { { "doc", "docx" }, "/file/word.png" },
        { { "zip" }, "/file/zip.png" },
    };
}

QString IconPathForExtension(const QString &extension)
{
    // Also right when asked before the lists were filled.
    InitFileTypeLists();
    for (const FileTypeList &list : qAsConst(fileTypeLists())) {
        if (list.extensions.contains(extension, Qt::CaseSensitive))
            return themed(list.icon);
    }
    return themed(QStringLiteral("/file/other.png"));
}

QString IconPathForFileName(const QString &name)
{
    InitFileTypeLists();
    return IconPathForExtension(FileNameExtension(name));
}

QPixmap getFileTypePixmap(const QString &name)
{
    InitFileTypeLists();
    // An empty name must be handled before the cache: "README" has an empty extension too and
    // stores the "other" icon under the empty key.
    if (name.isEmpty())
        return QPixmap(QStringLiteral(":/icon/file"));
    const QString extension = FileNameExtension(name);
    QHash<QString, QPixmap> &cache = iconCache();
    const auto found = cache.constFind(extension);
    if (found != cache.constEnd())
        return found.value();
    const QPixmap pixmap(IconPathForExtension(extension));
    // A picture that fails to load is stored as a null pixmap, so the load is not tried again for
    // that extension.
    cache.insert(extension, pixmap);
    return pixmap;
}
