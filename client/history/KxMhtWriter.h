#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// Writes a history export as a web archive: one MIME HTML message (multipart/related) whose
// first part is the HTML document, followed by one part per picture or style sheet it
// references that is a built-in resource ("qrc:/..."), a copy of one that the export made, or a
// file inside the user's save folder; the document names each embedded one by its part's
// content id ("cid:"), as browsers take an archive's files only from the archive. Other
// references (http, https, files elsewhere) stay in the document as they are and nothing is
// fetched. The target is replaced as a whole or not at
// all. Returns 1 on success, -1 on failure (the old target then stays).
int ConvertHtmlToMht(const QString &target, const QString &html);

// The pieces of the writer, for its tests.
namespace KxMht {

// Folders whose files may be embedded, besides the built-in resources.
struct Sources
{
    QStringList folders;
};

// The save folder of the signed-in user and the folder of the export's resource copies.
Sources defaultSources();
// The references of src="..." and href="..." attributes and of CSS url(...), in document order,
// each once, as they stand in the text.
QStringList references(const QString &html);
// Writes the archive part by part; the references relative to baseFolder are resolved there.
// False when the device did not take a part.
bool writeArchive(
    QIODevice *device, const QString &html, const QString &baseFolder, const Sources &sources);
// The whole archive in memory.
QByteArray archive(const QString &html, const QString &baseFolder, const Sources &sources);

} // namespace KxMht
