/*
 * Runs a modal file dialog built from a request and hands back the chosen paths when the user
 * accepts. The filter string is parsed into Filter entries, whose nameFilter texts serve both as
 * the dialog's filter list and as the keys by which ExecutablesProxy recognises the selected
 * entry. The dialog can be destroyed while its event loop runs, so exec holds it through a
 * QPointer and tests that before reading the result. The opened hook runs before the loop, the
 * closed hook once when the dialog is over.
 */
#include "platform/CFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPointer>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

IFileDialogs::~IFileDialogs() = default;

namespace {

// Narrows the dialog's listing to executable files while such a filter is selected; folders
// always stay, so the user can walk the tree.
class ExecutablesProxy : public QSortFilterProxyModel
{
public:
    ExecutablesProxy(const QList<CFileDialogs::Filter> &filters, QObject *parent)
        : QSortFilterProxyModel(parent)
        , m_filters(filters)
    {
    }

    void selectFilter(const QString &nameFilter)
    {
        // -1 stands for a text that matches no entry, and filterAcceptsRow then lets every row
        // through. If two entries show the same text, the later one is used.
        m_current = -1;
        for (int i = 0; i < m_filters.size(); ++i) {
            if (m_filters.at(i).nameFilter() == nameFilter)
                m_current = i;
        }
        // Rows were accepted or rejected under the previous filter; this makes the proxy judge
        // them again.
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        if (m_current < 0 || !m_filters.at(m_current).executables)
            return true;
        // The source model is set by the dialog when it takes the proxy. Without a file system
        // model there is no file information to test, so nothing is hidden.
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        if (info.isDir())
            return true;
        if (info.isFile() && info.isExecutable())
            return true;
        // Other patterns of the same entry still count: with "*.exe;*.sh" a script is listed even
        // without its execute permission.
        return QDir::match(m_filters.at(m_current).patterns, info.fileName());
    }

private:
    QList<CFileDialogs::Filter> m_filters;
    int m_current = 0;
};

} // namespace

QString CFileDialogs::Filter::nameFilter() const
{
    // The description often carries its patterns already, "Images(*.png;*.jpg)"; they are shown
    // once, in the form the dialog reads.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QString text = description;
    text.remove(trailingPatterns);
    // A description that is nothing but a bracketed part, such as "(*.png)", would end up empty,
    // so it is kept whole.
    if (text.trimmed().isEmpty())
        text = description;
    QStringList shown = patterns;
    // The dialog applies the shown patterns itself. Without "*" it would drop executables that
    // match no other pattern before the proxy could accept them; the proxy then does the
    // narrowing.
    if (executables)
        shown.prepend(QStringLiteral("*"));
    shown.removeDuplicates();
    return text.trimmed() + QStringLiteral(" (") + shown.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QList<CFileDialogs::Filter> CFileDialogs::parseFilter(const QString &filter)
{
    QList<Filter> filters;
    // The string holds pairs of description and patterns separated by NUL, and an empty
    // description ends it. "Images", NUL, "*.png;*.jpg", NUL, NUL gives one entry with two
    // patterns. The loop bound ignores a last description that has no partner.
    const QStringList parts = filter.split(QChar(0));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i).isEmpty())
            break;
        Filter entry;
        entry.description = parts.at(i);
        const QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern.isEmpty())
                continue;
            // As a wildcard "*.*" requires a dot, which would hide files such as Makefile, so it
            // is turned into the pattern that matches every name.
            if (pattern == QLatin1String("*.*"))
                entry.patterns.append(QStringLiteral("*"));
            else if (pattern.compare(QLatin1String("*.exe"), Qt::CaseInsensitive) == 0)
                entry.executables = true;
            else
                entry.patterns.append(pattern);
        }
        if (entry.patterns.isEmpty() && !entry.executables)
            continue;
        entry.patterns.removeDuplicates();
        filters.append(entry);
    }
    return filters;
}

bool CFileDialogs::exec(const FileDialogRequest &request, QStringList &chosen,
    const DialogHook &opened, const DialogHook &closed)
{
    // On the heap: the owner may be deleted while the dialog runs (a sign-out closes the
    // windows), and it takes its child dialog with it.
    QPointer<QFileDialog> dialog = new QFileDialog(request.owner);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    if (!request.title.isEmpty())
        dialog->setWindowTitle(request.title);

    switch (request.mode) {
    case FileDialogRequest::OpenFile:
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogRequest::OpenFiles:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogRequest::SaveFile:
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(request.defaultSuffix);
        break;
    case FileDialogRequest::SelectFolder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        break;
    }

    if (!request.directory.isEmpty())
        dialog->setDirectory(request.directory);
    if (!request.proposedName.isEmpty())
        dialog->selectFile(request.proposedName);

    // A folder dialog shows no files, so its filter string is not even parsed.
    const QList<Filter> filters = request.mode == FileDialogRequest::SelectFolder
        ? QList<Filter>()
        : parseFilter(request.filter);
    if (!filters.isEmpty()) {
        QStringList names;
        bool executables = false;
        for (const Filter &f : filters) {
            names.append(f.nameFilter());
            executables = executables || f.executables;
        }
        dialog->setNameFilters(names);
        if (executables) {
            // Installed just when an entry asks for executables; otherwise the dialog's own name
            // filters do the whole job. The dialog is the proxy's parent and deletes it.
            auto *proxy = new ExecutablesProxy(filters, dialog);
            dialog->setProxyModel(proxy);
            // filterSelected reports later choices by the user, so the filter the dialog starts
            // with has to be set by hand.
            proxy->selectFilter(names.first());
            QObject::connect(
                dialog, &QFileDialog::filterSelected, proxy, &ExecutablesProxy::selectFilter);
        }
    }
    if (!request.fileNameLabel.isEmpty())
        dialog->setLabelText(QFileDialog::FileName, request.fileNameLabel);
    if (!request.acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.acceptLabel);

    // Shared by the finished handler and the calls after exec, so the hook runs once whichever
    // comes first. The handler refers to this variable and to closed by reference, so the dialog
    // must not outlive this function; every path out of it leaves the dialog deleted.
    bool closedCalled = false;
    const auto reportClosed = [&closedCalled, &closed](QDialog *which) {
        if (closedCalled)
            return;
        closedCalled = true;
        if (closed)
            closed(which);
    };
    // The handler gets a plain pointer because it runs while the dialog emits finished, and its
    // connection ends when the dialog is destroyed.
    QFileDialog *const raw = dialog;
    QObject::connect(
        dialog, &QDialog::finished, dialog, [reportClosed, raw](int) { reportClosed(raw); });

    if (opened)
        opened(dialog);
    const int result = dialog->exec();
    if (!dialog) {
        // Gone with its owner: nothing to read, nothing to hand on but the fact.
        reportClosed(nullptr);
        return false;
    }
    reportClosed(dialog);
    // The paths are copied out before the delete, since they can be read just while the dialog
    // exists.
    const QStringList selected = dialog->selectedFiles();
    delete dialog;
    // chosen is assigned on success alone, so a cancelled dialog leaves the caller's list as it
    // was.
    if (result != QDialog::Accepted || selected.isEmpty())
        return false;
    chosen = selected;
    return true;
}
