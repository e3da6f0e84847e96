#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// What a drop on the chat window brings. GUI thread (reads the file system).
namespace ChatDrops {

// A picture dragged from a message view: its link "@KXLINK:viewimage:<message id>|<task id>"
// names the stored picture "<imageFolder>/<task id>_org" when that file exists, else
// "<imageFolder>/<task id>", as a file URL the input places. A local file URL gives that file.
// Empty for links of other actions, broken links, and task ids that are no plain name (a
// crafted link must not reach a file outside the picture folder).
QString viewDropPicture(const QUrl &url, const QString &imageFolder);

// The files a drop from elsewhere sends, in URL order: each local file, the files (not
// recursively) of each folder; paths that are neither are skipped.
struct FileList
{
    QStringList files;
    // A folder held more than the limit: nothing of the drop is sent.
    bool tooMany = false;
};
inline constexpr int MaxFolderFiles = 100;
FileList droppedFiles(const QList<QUrl> &urls);

} // namespace ChatDrops
