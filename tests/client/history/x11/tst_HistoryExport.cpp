// The history page's export over a real store: the format follows the target's ending (lower-
// cased), a name without ".txt" gives a web archive at exactly that name with nothing written
// beside it, an existing target is replaced, a cancel writes nothing and a failure says so. The
// web archive writer: the document first, then only the pictures and style sheets it may embed
// (built-in resources, files of the user's save folder), never a file outside them, however
// the reference reaches it; a failed write keeps the old file.
#include "HistoryFixture.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/Localizer.h"
#include "history/CKxChatHisDialog.h"
#include "history/CKxFriendHisMsg.h"
#include "history/KxMhtWriter.h"
#include "mainwindow/CKxHistoryController.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeFileDialogs.h"
#include "runtime/CUserSettings.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Part
{
    QMap<QByteArray, QByteArray> headers;
    QByteArray body; // decoded
};

// The parts of a multipart/related archive, in order; empty when it is not one.
QList<Part> parts(const QByteArray &archive)
{
    const int at = archive.indexOf("boundary=\"");
    if (at < 0)
        return {};
    const int start = at + 10;
    const QByteArray boundary = "--" + archive.mid(start, archive.indexOf('"', start) - start);
    QList<Part> out;
    const QList<QByteArray> pieces = archive.split('\n');
    Part *current = nullptr;
    bool inBody = false;
    QByteArray encoded;
    const auto finish = [&] {
        if (current)
            current->body = QByteArray::fromBase64(encoded);
        encoded.clear();
    };
    for (QByteArray line : pieces) {
        line = line.trimmed();
        if (line.startsWith(boundary)) {
            finish();
            if (line == boundary + "--")
                break;
            out.append(Part());
            current = &out.last();
            inBody = false;
            continue;
        }
        if (!current)
            continue;
        if (!inBody) {
            if (line.isEmpty()) {
                inBody = true;
                continue;
            }
            const int colon = line.indexOf(':');
            current->headers.insert(line.left(colon).toLower(), line.mid(colon + 1).trimmed());
            continue;
        }
        encoded += line;
    }
    return out;
}

class HistoryExportTest : public historytest::HistoryTest
{
protected:
    void SetUp() override
    {
        historytest::HistoryTest::SetUp();
        if (HasFatalFailure())
            return;
        storeP2p(QStringLiteral("bob-1"), QStringLiteral("bob"),
            stamp(QDateTime(QDate(2026, 3, 1), QTime(9, 0))), false,
            QStringLiteral("tea at five?"));
        storeP2p(QStringLiteral("bob-2"), QStringLiteral("bob"),
            stamp(QDateTime(QDate(2026, 3, 1), QTime(9, 5))), true, QStringLiteral("gladly"));
        ASSERT_TRUE(m_out.isValid());
        m_dialogs = std::make_shared<FakeFileDialogs>();
        m_previousDialogs = KxPlatform::setFileDialogs(m_dialogs);
        m_previousAnswerer = CKxMessageBox::SetAnswerer([this](CKxMessageBox *box) {
            m_boxes << box->GetText();
            return 10;
        });
    }
    void TearDown() override
    {
        delete m_dialog.data();
        CKxMessageBox::SetAnswerer(m_previousAnswerer);
        KxPlatform::setFileDialogs(m_previousDialogs);
        historytest::HistoryTest::TearDown();
    }
    // The persons page with bob's conversation chosen.
    CKxFriendHisMsg *bobsPage()
    {
        m_dialog = new CKxChatHisDialog;
        m_dialog->show();
        CKxFriendHisMsg *page = m_dialog->page(0);
        QModelIndex row;
        EXPECT_TRUE(kxtest::waitUntil([&] {
            row = page->controller()->findItemIndex(QStringLiteral("bob"), QModelIndex());
            return row.isValid();
        }));
        page->listMemberClick(row);
        return page;
    }
    QString out(const QString &name) const { return m_out.filePath(name); }

    QTemporaryDir m_out;
    std::shared_ptr<FakeFileDialogs> m_dialogs;
    QStringList m_boxes;

private:
    QPointer<CKxChatHisDialog> m_dialog;
    std::shared_ptr<IFileDialogs> m_previousDialogs;
    CKxMessageBox::Answerer m_previousAnswerer;
};

} // namespace

TEST_F(HistoryExportTest, TheTargetsEndingPicksTheFormat)
{
    CKxFriendHisMsg *page = bobsPage();
    QSignalSpy finished(page, &CKxFriendHisMsg::exportFinished);
    const QByteArray text = QByteArray::fromRawData("\xff\xfe", 2);
    const struct
    {
        const char *name;
        bool archive;
    } rows[] = { { "bob.TXT", false }, { "bob.txt", false }, { "report", true },
        { "bob.htm", true }, { "bob.mht", true } };
    // Both formats replace what was there; a page beside the archive stays as it was.
    ASSERT_TRUE(writeFile(out("bob.mht"), "old archive"));
    ASSERT_TRUE(writeFile(out("bob.html"), "a page of the user's"));
    ASSERT_TRUE(writeFile(out("bob.txt"), "old text"));
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        m_dialogs->choose({ out(QString::fromLatin1(r.name)) });
        page->SLOT_HistoryExport();
        ASSERT_FALSE(finished.isEmpty());
        EXPECT_TRUE(finished.takeLast().at(1).toBool());
        const QByteArray written = readAll(out(QString::fromLatin1(r.name)));
        if (r.archive) {
            const QList<Part> found = parts(written);
            ASSERT_GE(found.size(), 1);
            EXPECT_TRUE(found.first().headers.value("content-type").startsWith("text/html"));
            // Rendered as in the chat view: blanks kept.
            EXPECT_TRUE(found.first().body.contains("tea&nbsp;at&nbsp;five?"));
            EXPECT_TRUE(found.first().body.contains("gladly"));
        } else {
            ASSERT_TRUE(written.startsWith(text));
            const QString body
                = QString::fromUtf16(reinterpret_cast<const char16_t *>(written.constData() + 2),
                    (written.size() - 2) / 2);
            EXPECT_TRUE(body.contains(QStringLiteral("tea at five?\r\n")));
            EXPECT_LT(body.indexOf(QStringLiteral("tea at five?")),
                body.indexOf(QStringLiteral("gladly")));
        }
    }
    EXPECT_FALSE(QFile::exists(out("re.html"))) << "nothing is written beside the target";
    EXPECT_EQ(readAll(out("bob.html")), QByteArray("a page of the user's"));
    EXPECT_EQ(m_dialogs->requests().size(), int(std::size(rows)));
    EXPECT_EQ(m_dialogs->requests().first().directory, getExportFolder());
    EXPECT_EQ(m_dialogs->requests().first().mode, FileDialogRequest::SaveFile);
    EXPECT_TRUE(m_boxes.isEmpty());

    // Cancelled: nothing is written, nothing is said.
    m_dialogs->choose({});
    page->SLOT_HistoryExport();
    EXPECT_TRUE(finished.isEmpty());
    // A folder that does not exist: the user is told.
    m_dialogs->choose({ out("missing/bob.mht") });
    page->SLOT_HistoryExport();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.first().at(1).toBool());
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_EQ(m_boxes.first(), Localizer::GetInstance()->Translate("IDS_MESSAGE_EXPORT_FAILED"));
    EXPECT_NE(m_boxes.first(), QStringLiteral("IDS_MESSAGE_EXPORT_FAILED"));
}

TEST_F(HistoryExportTest, TheArchiveEmbedsOnlyWhatItMay)
{
    CUserSettings *settings = CIMModels::GetInstance()->getUserAccount()->getUserSettings();
    const QString save = settings->getLocalSavePath();
    ASSERT_FALSE(save.isEmpty());
    const QString picture = save + QStringLiteral("/images/abc123");
    ASSERT_TRUE(writeFile(picture, "PNG bytes of the picture"));
    ASSERT_TRUE(writeFile(out("beside.css"), "body { color: red }"));
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.filePath(QStringLiteral("secret.txt"));
    ASSERT_TRUE(writeFile(secret, "not for the archive"));
    // A link inside the save folder that leads out of it.
    ASSERT_TRUE(QFile::link(secret, save + QStringLiteral("/images/link.png")));

    const QString pictureUrl = QUrl::fromLocalFile(picture).toString();
    const QString resource = QStringLiteral("qrc:/Contacts/skin/contacts/default_headphoto_1.png");
    const QString html = QStringLiteral(
        "<html><head><link rel=stylesheet href='beside.css'>"
        "<style>td { background: url(\"%1\") }</style></head><body>"
        "<img src=\"%1\"><img src=\"%2\"><img src=\"https://example.com/x.png\">"
        "<img src=\"file://%3\"><img src=\"%4/images/../../../%5\">"
        "<img src=\"%4/images/link.png\"><a href=\"mailto:bob@example.com\">bob</a></body></html>")
                             .arg(pictureUrl, resource, secret, save,
                                 QDir(QStringLiteral("/")).relativeFilePath(secret));

    KxMht::Sources sources = KxMht::defaultSources();
    EXPECT_TRUE(sources.folders.contains(save));
    const QList<Part> found = parts(KxMht::archive(html, m_out.path(), sources));
    ASSERT_FALSE(found.isEmpty());
    const QByteArray page = found.first().body;
    QMap<QByteArray, QByteArray> embedded;
    for (int i = 1; i < found.size(); ++i) {
        embedded.insert(found.at(i).headers.value("content-location"), found.at(i).body);
        // The page names the part by its content id.
        QByteArray id = found.at(i).headers.value("content-id");
        ASSERT_TRUE(id.startsWith('<') && id.endsWith('>')) << id.toStdString();
        EXPECT_TRUE(page.contains("cid:" + id.mid(1, id.size() - 2)));
    }
    EXPECT_FALSE(page.contains(pictureUrl.toUtf8())) << "an embedded picture is named by its id";
    EXPECT_TRUE(page.contains("https://example.com/x.png"));
    EXPECT_TRUE(page.contains("mailto:bob@example.com"));
    EXPECT_TRUE(page.contains(secret.toUtf8()));
    // The save folder's picture once, though referenced twice.
    EXPECT_EQ(embedded.value(pictureUrl.toUtf8()), QByteArray("PNG bytes of the picture"));
    for (const QByteArray &body : embedded)
        EXPECT_FALSE(body.contains("not for the archive"));
    EXPECT_FALSE(embedded.contains("https://example.com/x.png"));
    EXPECT_FALSE(embedded.contains("mailto:bob@example.com"));
    // The style sheet beside the target is outside the allowed folders: left as it is.
    EXPECT_FALSE(embedded.contains("beside.css"));
    const QByteArray photo
        = readAll(QStringLiteral(":/Contacts/skin/contacts/default_headphoto_1.png"));
    ASSERT_FALSE(photo.isEmpty());
    EXPECT_EQ(embedded.value(resource.toUtf8()), photo);
    // Relative references resolve against the target's folder once it is allowed.
    sources.folders << m_out.path();
    const QList<Part> again = parts(KxMht::archive(html, m_out.path(), sources));
    bool css = false;
    for (const Part &p : again)
        css = css
            || (p.headers.value("content-location") == "beside.css"
                && p.body == "body { color: red }");
    EXPECT_TRUE(css);
    EXPECT_EQ(KxMht::references(html).count(pictureUrl), 1);
}

TEST_F(HistoryExportTest, AFailedWriteKeepsWhatWasThere)
{
    EXPECT_EQ(ConvertHtmlToMht(out("missing/x.mht"), QStringLiteral("<html></html>")), -1);
    EXPECT_FALSE(QFile::exists(out("missing")));
    EXPECT_EQ(ConvertHtmlToMht(QString(), QStringLiteral("<html></html>")), -1);
    // The new archive cannot take the place of a folder: the folder and its file stay.
    ASSERT_TRUE(writeFile(out("taken.mht/inside"), "kept"));
    EXPECT_EQ(ConvertHtmlToMht(out("taken.mht"), QStringLiteral("<html></html>")), -1);
    EXPECT_EQ(readAll(out("taken.mht/inside")), QByteArray("kept"));
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files).size(), 0) << "no temporary file stays";

    const QString target = out("kept.mht");
    ASSERT_TRUE(writeFile(target, "the old archive"));
    EXPECT_EQ(ConvertHtmlToMht(target, QStringLiteral("<html>new</html>")), 1);
    EXPECT_EQ(parts(readAll(target)).value(0).body, QByteArray("<html>new</html>"));
}
