// What a drop on the chat window brings: the stored picture a message-view link names (and the
// links that must reach nothing), and the files of a drop from elsewhere with the folder limit.
#include "chat/ChatDrops.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Reports false when the file cannot be opened or its one byte is not taken. The folder must exist
// already, since QFile does not create one.
bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

// A private link of the message view as a drag carries it: below the page's base.
QUrl link(const QString &text)
{
    return QUrl(QStringLiteral("qrc:/") + text);
}

TEST(ChatDrops, AViewLinkNamesOnlyAStoredPicture)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString images = root.filePath(QStringLiteral("images"));
    ASSERT_TRUE(QDir().mkpath(images));
    // full and full_org both exist, so the first row shows which of the two wins; small has no
    // _org beside it and shows the fallback.
    ASSERT_TRUE(touch(images + QStringLiteral("/full_org")));
    ASSERT_TRUE(touch(images + QStringLiteral("/full")));
    ASSERT_TRUE(touch(images + QStringLiteral("/small")));
    // A directory under the name that is tried first: a test for mere existence would pick it, so
    // its row expects the plain name, although no file folder was made.
    ASSERT_TRUE(QDir().mkpath(images + QStringLiteral("/folder_org")));
    // Lies one level above images, just where ../secret points. As the file is really there, an
    // empty result for that row cannot come from a missing target.
    ASSERT_TRUE(touch(root.filePath(QStringLiteral("secret"))));
    ASSERT_TRUE(touch(root.filePath(QStringLiteral("plain.png"))));
    const auto file = [&](const QString &name) {
        return QUrl::fromLocalFile(images + QLatin1Char('/') + name).toString();
    };
    const struct
    {
        const char *name;
        QUrl url;
        // Empty when the drop must insert nothing. QString() equals any empty string in the
        // comparison, so the rows do not tell null from empty.
        QString inserted;
    } rows[] = {
        { "the full-size picture first", link(QStringLiteral("@KXLINK:viewimage:m1|full")),
            file(QStringLiteral("full_org")) },
        { "else the picture", link(QStringLiteral("@KXLINK:viewimage:m1|small")),
            file(QStringLiteral("small")) },
        { "a folder named like the full size is no file",
            link(QStringLiteral("@KXLINK:viewimage:m1|folder")), file(QStringLiteral("folder")) },
        { "a missing picture still names its place",
            link(QStringLiteral("@KXLINK:viewimage:m1|missing")), file(QStringLiteral("missing")) },
        { "a task id climbing out of the folder",
            link(QStringLiteral("@KXLINK:viewimage:m1|../secret")), QString() },
        { "a task id with a backslash", link(QStringLiteral("@KXLINK:viewimage:m1|..\\secret")),
            QString() },
        { "a task id that is a path", link(QStringLiteral("@KXLINK:viewimage:m1|/etc/passwd")),
            QString() },
        { "a hidden name", link(QStringLiteral("@KXLINK:viewimage:m1|.full")), QString() },
        { "the folder itself", link(QStringLiteral("@KXLINK:viewimage:m1|..")), QString() },
        { "another action", link(QStringLiteral("@KXLINK:openfile:m1|full")), QString() },
        { "an action in another letter case", link(QStringLiteral("@KXLINK:ViewImage:m1|full")),
            QString() },
        { "no action separator", link(QStringLiteral("@KXLINK:viewimage")), QString() },
        { "the action separator first", link(QStringLiteral("@KXLINK::m1|full")), QString() },
        { "no id separator", link(QStringLiteral("@KXLINK:viewimage:full")), QString() },
        { "the id separator first", link(QStringLiteral("@KXLINK:viewimage:|full")), QString() },
        { "an empty task id", link(QStringLiteral("@KXLINK:viewimage:m1|")), QString() },
        { "a local file", QUrl::fromLocalFile(root.filePath(QStringLiteral("plain.png"))),
            QUrl::fromLocalFile(root.filePath(QStringLiteral("plain.png"))).toString() },
        { "a web address", QUrl(QStringLiteral("https://example.com/a.png")), QString() },
    };
    for (const auto &row : rows)
        EXPECT_EQ(ChatDrops::viewDropPicture(row.url, images), row.inserted) << row.name;
    // The link of the first row again, now without a picture folder: a name that is accepted above
    // gives nothing when there is no place to look in.
    EXPECT_EQ(
        ChatDrops::viewDropPicture(link(QStringLiteral("@KXLINK:viewimage:m1|full")), QString()),
        QString());
}

TEST(ChatDrops, DroppedFilesKeepTheirOrderUpToTheFolderLimit)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Zero-padded names (f000.txt, f001.txt) make name order and number order the same, which the
    // last check relies on. The checks inside are EXPECT because ASSERT needs a function that
    // returns void.
    const auto folderOf = [&](const QString &name, int files) {
        const QString dir = root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(dir));
        for (int i = 0; i < files; ++i)
            EXPECT_TRUE(touch(dir + QStringLiteral("/f%1.txt").arg(i, 3, 10, QLatin1Char('0'))));
        return dir;
    };
    const QString hundred = folderOf(QStringLiteral("hundred"), 100);
    const QString tooMany = folderOf(QStringLiteral("many"), 101);
    const QString nested = folderOf(QStringLiteral("nested"), 2);
    // One file a level deeper. The last check does not list it, so a dropped folder brings its
    // direct files and not those of its subfolders.
    folderOf(QStringLiteral("nested/inner"), 1);
    const QString single = root.filePath(QStringLiteral("single.doc"));
    ASSERT_TRUE(touch(single));
    const QString gone = root.filePath(QStringLiteral("gone.doc"));
    const auto url = [](const QString &path) { return QUrl::fromLocalFile(path); };

    ChatDrops::FileList list = ChatDrops::droppedFiles({ url(hundred) });
    EXPECT_FALSE(list.tooMany);
    EXPECT_EQ(list.files.size(), 100);

    // The single file stands first and could be taken, yet the folder of 101 files, one over the
    // limit, leaves the list empty: no partial result.
    list = ChatDrops::droppedFiles({ url(single), url(tooMany) });
    EXPECT_TRUE(list.tooMany);
    EXPECT_TRUE(list.files.isEmpty());

    // Five URLs give four paths: the missing file and the web address drop out, the folder is
    // replaced in its place by its two files, and the repeated file stays twice.
    list = ChatDrops::droppedFiles({ url(single), url(gone), url(nested),
        QUrl(QStringLiteral("https://example.com/x")), url(single) });
    EXPECT_FALSE(list.tooMany);
    EXPECT_EQ(list.files,
        (QStringList { single, nested + QStringLiteral("/f000.txt"),
            nested + QStringLiteral("/f001.txt"), single }));
}

} // namespace
