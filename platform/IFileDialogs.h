#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

// What one open, save or folder dialog asks for.
struct FileDialogRequest
{
    enum Mode { OpenFile, OpenFiles, SaveFile, SelectFolder };

    Mode mode = OpenFile;
    // The window the dialog belongs to; may be null.
    QWidget *owner = nullptr;
    // Empty: the dialog's own title.
    QString title;
    // The folder the dialog starts in; empty: the dialog's choice.
    QString directory;
    // The name or full path the dialog proposes.
    QString proposedName;
    // Pairs of description and pattern list, each ended by a zero character, the whole ended by
    // an empty description: "Images (*.png)\0*.png;*.jpg\0All Files (*.*)\0*.*\0\0". "*.*"
    // means every file, "*.exe" every executable file.
    QString filter;
    // Appended to a name typed without an extension (save dialogs).
    QString defaultSuffix;
    // Texts of the name field's label and of the accept button; empty: the dialog's own.
    QString fileNameLabel;
    QString acceptLabel;
};

// The desktop's common file dialogs, run modally on the GUI thread.
class KXPLATFORM_EXPORT IFileDialogs
{
public:
    using DialogHook = std::function<void(QDialog *dialog)>;

    virtual ~IFileDialogs();
    // Runs the dialog; true when the user chose, and then chosen holds the full paths in the
    // dialog's order (a folder without a trailing separator). opened is called with the dialog
    // before it shows, closed as it ends, however it ends (a rejected dialog is closed too).
    virtual bool exec(const FileDialogRequest &request, QStringList &chosen,
        const DialogHook &opened, const DialogHook &closed)
        = 0;
};
