// The installer's detached signature by the publisher's pinned key, with keys made by openssl.
#include "EngineTest.h"

#include "updater/app/CInstallerSignature.h"

#include <QDir>

using kxtest::EngineTest;

// Each row signs the file afresh, makes one change to the file or its signature, and verifies with
// the key the row names. That keeps the rows independent of each other.
TEST(InstallerSignature, OnlyThePublishersSignatureOfTheWholeFileIsAccepted)
{
    QString error;
    // The key pairs are shared between tests; if they could not be made the pointer is null and
    // error says why.
    const kxtest::PublisherKeys *keys = kxtest::PublisherKeys::shared(&error);
    ASSERT_NE(keys, nullptr) << qPrintable(error);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("setup.exe"));
    const QString signature = file + QStringLiteral(".sig");
    // Three million bytes follow the script, so a check that read just the beginning of the file
    // would miss the changes made further in.
    const QByteArray content = CLocalUpdateService::defaultScript() + QByteArray(3000000, 'x');

    // What happens to the files once they are signed. Empty is the exception: it decides the
    // content before signing, so its signature is a valid one of zero bytes.
    enum Change { None, Tamper, Append, NoSignature, EmptySignature, Garbage, Empty };
    const struct
    {
        const char *row;
        const char *signedBy;
        const char *verifiedWith; // a key name, a file name below the folder, or ""
        Change change;
        bool valid;
    } rows[] = {
        { "EC", "publisher", "publisher", None, true },
        { "RSA", "rsa", "rsa", None, true },
        { "Ed25519", "ed25519", "ed25519", None, true },
        { "an empty file, EC", "publisher", "publisher", Empty, true },
        { "one byte changed", "publisher", "publisher", Tamper, false },
        { "one byte changed, Ed25519", "ed25519", "ed25519", Tamper, false },
        { "bytes appended", "rsa", "rsa", Append, false },
        { "another key", "other", "publisher", None, false },
        { "another kind of key", "rsa", "publisher", None, false },
        { "no signature", "publisher", "publisher", NoSignature, false },
        { "an empty signature", "publisher", "publisher", EmptySignature, false },
        { "a signature of nothing", "publisher", "publisher", Garbage, false },
        { "no key named", "publisher", "", None, false },
        { "the key is missing", "publisher", "missing.pem", None, false },
        { "a private key is no public key", "publisher", "private", None, false },
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(kxtest::writeFile(file, row.change == Empty ? QByteArray() : content));
        // Removes what the previous row left, such as an emptied or overwritten signature.
        QFile::remove(signature);
        ASSERT_TRUE(keys->sign(QLatin1String(row.signedBy), file, signature, &error))
            << qPrintable(error);
        switch (row.change) {
        case Tamper: {
            QByteArray changed = content;
            // The offset lies near the middle of the file and the length stays the same, so the
            // content alone can give the change away.
            changed[1500000] = 'y';
            ASSERT_TRUE(kxtest::writeFile(file, changed));
            break;
        }
        case Append:
            ASSERT_TRUE(kxtest::writeFile(file, content + "\n"));
            break;
        case NoSignature:
            QFile::remove(signature);
            break;
        case EmptySignature:
            ASSERT_TRUE(kxtest::writeFile(signature, QByteArray()));
            break;
        case Garbage:
            // Long enough not to count as empty, so this row has to fail on the bytes themselves
            // and not on a missing signature.
            ASSERT_TRUE(kxtest::writeFile(signature, QByteArray(71, '\x30')));
            break;
        case None:
        case Empty:
            break;
        }
        // Turns the row's name into a key path. "private" has to be tested before the last branch,
        // which would look for a public key of that name. "missing.pem" becomes a path in the
        // temporary folder where nothing was written, and "" leaves the path empty.
        const QString with = QLatin1String(row.verifiedWith);
        QString key;
        if (with == QLatin1String("private"))
            key = keys->privateKey(QStringLiteral("publisher"));
        else if (with.endsWith(QLatin1String(".pem")))
            key = dir.filePath(with);
        else if (!with.isEmpty())
            key = keys->publicKey(with);
        // A new string for each row, so that a reason from an earlier refusal cannot show up in
        // this one.
        QString reason;
        EXPECT_EQ(CInstallerSignature::Verify(file, signature, key, &reason), row.valid)
            << row.row << " " << qPrintable(reason);
        // The reason is filled exactly when the signature is refused; an accepted file leaves it
        // empty.
        EXPECT_EQ(reason.isEmpty(), row.valid) << row.row;
    }
}

namespace {

class SignatureTest : public EngineTest
{
protected:
    // Hidden files are listed too, so a leftover with a leading dot would be noticed. Sorting by
    // name puts the .exe before its .exe.sig, the order the test expects.
    QStringList leftFiles() const
    {
        return QDir(engine->DownloadDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

} // namespace

// Runs the download against the local server with the signature or the installer spoiled in turn.
// The folder must end up holding the installer with its signature, or nothing.
TEST_F(SignatureTest, TheEngineKeepsOnlyAnInstallerThePublisherSigned)
{
    const struct
    {
        const char *row;
        const char *signer;
        bool tamper;
        bool noSignature;
        int installerFetches;
        int result;
    } rows[] = {
        { "signed by the publisher", "publisher", false, false, 1, 1 },
        { "changed after it was signed", "publisher", true, false, 1, 0 },
        { "signed by another key", "other", false, false, 1, 0 },
        { "no signature: nothing is downloaded", "publisher", false, true, 0, 0 },
    };
    // One check serves all rows: it tells the engine about version 1.0.3, and the rows then repeat
    // just the download.
    ASSERT_TRUE(checked());
    for (const auto &row : rows) {
        // The same engine is used throughout, so files of an accepted row would otherwise be found
        // by the next one.
        for (const QString &name : leftFiles())
            QFile::remove(engine->DownloadDir() + name);
        server.service().clearRecords();
        ASSERT_TRUE(server.signWith(QLatin1String(row.signer))) << qPrintable(server.error());
        server.service().failures().tamper = row.tamper;
        server.service().failures().noSignature = row.noSignature;
        EXPECT_EQ(download(), row.result) << row.row;
        // Requests for the signature are left out of this count. The row without a signature
        // expects 0, which shows that the signature is fetched first and that its absence ends the
        // download; a tampered installer is fetched once and then refused.
        int installerFetches = 0;
        for (const CLocalUpdateService::Fetch &f : server.service().fetches())
            installerFetches += f.path.endsWith(QLatin1String(".sig")) ? 0 : 1;
        EXPECT_EQ(installerFetches, row.installerFetches) << row.row;
        // On success exactly two files remain, with no partial download beside them. On refusal
        // the signature is removed along with the installer.
        if (row.result) {
            EXPECT_EQ(leftFiles(),
                QStringList({ QStringLiteral("VelkaConnect_install_1.0.3.exe"),
                    QStringLiteral("VelkaConnect_install_1.0.3.exe.sig") }))
                << row.row;
            // Nothing in the folder may run before it is started.
            EXPECT_EQ(kxtest::fileMode(engine->InstallerPath()), 0600u) << row.row;
            EXPECT_EQ(kxtest::fileMode(engine->SignaturePath()), 0600u) << row.row;
        } else {
            EXPECT_TRUE(leftFiles().isEmpty()) << row.row;
        }
    }
}

// RunInstaller verifies the files again right before the start, whatever an earlier run concluded
// about them.
TEST_F(SignatureTest, AStaleInstallerIsRefusedAndDeletedBeforeItStarts)
{
    // The reply supplies the version from which the installer's path is made; the test then writes
    // the files there itself and downloads nothing.
    ASSERT_TRUE(engine->ParseReply(
        R"({"data":{"latestVersion":{"version":"1.0.3","bundle":"https://127.0.0.1:1/a.exe"}}})"));
    int starts = 0;
    // This starter reports success, so a count of 0 can come only from the engine not calling it.
    engine->SetStarter([&](const QString &, const QStringList &) {
        ++starts;
        return true;
    });
    // An earlier run left an installer whose signature is that of another file.
    const QString other = root() + QStringLiteral("/other.exe");
    ASSERT_TRUE(kxtest::writeFile(other, "an older installer"));
    QString error;
    // The signature is correct for other.exe but is stored where the installer's own belongs.
    ASSERT_TRUE(keys->sign(QStringLiteral("publisher"), other, engine->SignaturePath(), &error))
        << qPrintable(error);
    ASSERT_TRUE(kxtest::writeFile(engine->InstallerPath(), CLocalUpdateService::defaultScript()));
    ASSERT_TRUE(engine->InstallerExists());

    EXPECT_FALSE(engine->RunInstaller());
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(engine->InstallerExists());
    // Covers the signature too, which must not stay behind without its installer.
    EXPECT_TRUE(leftFiles().isEmpty());
    EXPECT_FALSE(engine->InstallerStarted());
}
