// The directory packages' unzip, on archives as a server may send them, with the debug lines on
// (they name every entry with its extra field and comment). Properties: every path written is a
// file inside the folder, nothing is written beside it, and a package refused for its size
// leaves nothing.
#include "FuzzSupport.h"
#include "directory/package/CZipHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("kx.orgpackage.debug=true"));
    // Small bounds: a bomb is refused within the run's memory.
    CZipHelper::setLimits(1 << 20, 4 << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir root;
    KX_FUZZ_CHECK(root.isValid(), "no temporary folder");
    const QString zip = root.filePath(QStringLiteral("in.zip"));
    const QString folder = root.filePath(QStringLiteral("out"));
    QDir(folder).removeRecursively();
    KX_FUZZ_CHECK(QDir().mkpath(folder), "no output folder");
    {
        QFile file(zip);
        KX_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write input");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    bool failed = false;
    const QStringList written = CZipHelper::GetInstance()->unzipFiles(zip, folder, &failed);
    const QString base = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    for (const QString &path : written) {
        const QFileInfo info(path);
        KX_FUZZ_CHECK(info.isFile() && !info.isSymLink(), "a path written is no file");
        KX_FUZZ_CHECK(info.canonicalFilePath().startsWith(base), "a path outside the folder");
    }
    if (failed) {
        KX_FUZZ_CHECK(written.isEmpty(), "a refused package lists what it wrote");
        KX_FUZZ_CHECK(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty(),
            "a refused package left a file");
    }
    const QStringList beside
        = QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    KX_FUZZ_CHECK(beside.size() == 2, "something was written beside the folder");
    return 0;
}
