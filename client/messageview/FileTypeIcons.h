#pragma once

#include <QPixmap>
#include <QString>

#include <cstdint>

// File size texts and file-type icons, for every window that lists or shows files. GUI thread.

// "512 B", "1.50 KB", "1024.00 KB", "3.25 MB", "5.00 GB": B below 1024, then KB, MB and GB with
// two decimals, rounded to nearest.
QString formatFileSize(uint64_t size);

// The extension: the text after the last '.', when the name holds a '.' that is not its last
// character; otherwise empty ("archive.tar.gz" gives "gz", "README" and "name." nothing).
QString FileNameExtension(const QString &name);

// The themed path of the extension's icon (":/file/skin/file/word.png"), matched exactly and
// case-sensitively against the eighteen lists; any other extension has the "other" icon.
QString IconPathForExtension(const QString &extension);
QString IconPathForFileName(const QString &name);
// The icon picture for list rows, loaded once per extension; an empty name gives the generic
// file icon (":/icon/file").
QPixmap getFileTypePixmap(const QString &name);
// Fills the lists when they are still empty (the callers above do it first).
void InitFileTypeLists();
