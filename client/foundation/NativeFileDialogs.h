#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The open, save and folder dialogs of the client. Each runs modally; while it is open it is in
// the list of open file dialogs, so sign-out and exit can cancel it, and then it returns false.
//
// Arguments: the result (in/out), the owner window, a caption (not shown: the dialogs keep their
// own titles), the start folder, a filter string (pairs of description and pattern, each ended
// by a zero character, the list ended by an empty description; "*.*" all files, "*.exe" the
// executable ones) and a selected filter (not used). A cancelled or failing dialog returns false
// and leaves the result as it was.

// One existing file; path proposes a name and receives the chosen file's full path.
bool OpenFileDialog(QString &path, QWidget *owner, const QString &caption, const QString &folder,
    const QString &filter, QString *selectedFilter = nullptr);
// Several existing files; their full paths are appended in the dialog's order.
bool OpenFilesDialog(QStringList &paths, QWidget *owner, const QString &caption,
    const QString &folder, const QString &filter, QString *selectedFilter = nullptr);
// A name to save as; path proposes it (its extension becomes the default one).
bool SaveFileDialog(QString &path, QWidget *owner, const QString &caption, const QString &folder,
    const QString &filter, QString *selectedFilter = nullptr);
// A folder; the result ends in '/'. Accepting in any folder returns that folder.
bool SelectFolderDialog(
    QString &folder, QWidget *owner, const QString &caption, const QString &startFolder);

// The user's documents folder, the folder picker's start. Linux has no short (8.3) names, so it
// is the long path; empty when there is no documents folder.
QString GetDocumentsShortPath();

// Takes a dialog out of the list of open file dialogs, if it is there.
void unregisterNativeDialogWindow(QWidget *window);
