// The shared-file list view on an X server: row heights at both factors, days left with the
// 1800 s rounding on an injected clock, the uploader cut at its last '@', who may delete, and what
// clicks on the check box, the download / open and the delete button do.
#include "KxClientTestSupport.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "fileshare/CKxFileShareTree.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/ClientGlobals.h"
#include "messageview/CKxGroupFileFetcher.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeShellOpen.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The injected clock stands still at this second, and creation and expiry times are offsets from
// it, so day counts don't depend on the machine's date. It must leave room in an int, since
// build() casts sums to int: kNow + 86400 + 1801 is 1767088201, below 2147483647.
constexpr qint64 kNow = 1767000000;

class FileShareTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install.isReady());
        ASSERT_TRUE(install.useLanguage(0));
        CKxFileShareDelegate::setClock([] { return kNow; });
        // A message box is answered at once with 10 instead of waiting for a click, and its text
        // is kept for the test. The earlier answerer is stored so that TearDown can put it back.
        m_previous = CKxMessageBox::SetAnswerer([this](CKxMessageBox *box) {
            boxes << box->GetText();
            return 10;
        });
    }
    void TearDown() override
    {
        // Answerer, clock and factor are set through static calls and outlive the fixture object,
        // so each one goes back before the next test.
        CKxMessageBox::SetAnswerer(m_previous);
        CKxFileShareDelegate::setClock({});
        KxClient::setUIFactor(1.0);
    }
    // The fixture keeps the record in m_records and the caller gets a plain pointer, so a row only
    // borrows it. Records of an earlier build() stay until the fixture itself goes.
    GroupShareFileInfo *record(const char *name, const char *uploader, int expire = 0)
    {
        auto *r = new GroupShareFileInfo();
        r->m_strFileName = QString::fromUtf8(name);
        r->m_strUploader = QString::fromUtf8(uploader);
        r->m_nFileSize = 2048;
        r->m_timeCreated = QDateTime::fromSecsSinceEpoch(kNow - 86400);
        r->m_strTaskId = QStringLiteral("task-") + QString::fromUtf8(name);
        r->m_nExpireTime = expire;
        m_records.emplace_back(r);
        return r;
    }
    // A view of four files: mine, another's, one downloaded, one of an account with '@'.
    void build(double factor)
    {
        // The factor comes before the view, so that the view is built under it. Each call replaces
        // the view and, through its parent, the old model. The function must return void because
        // ASSERT_TRUE leaves it without a value.
        KxClient::setUIFactor(factor);
        view = std::make_unique<CKxFileShareTree>();
        model = new CKxFileShareModel(view.get());
        view->setModel(model);
        // With false as the second argument only alice's own rows, 0 and 2, may be deleted. Tests
        // that need wider rights call this again.
        model->SetPermission(QStringLiteral("alice"), false);
        model->appendRow(
            new CKxFileShareTreeItem(record("mine.txt", "alice", int(kNow + 86400 + 1801))));
        model->appendRow(new CKxFileShareTreeItem(
            record("theirs.pdf", "bob@velka.example", int(kNow + 86400 + 1800))));
        // This row is past its expiry but has a file on disk. The click test needs that file to
        // exist here and removes it later to reach the other outcome.
        auto *done = new CKxFileShareTreeItem(record("done.docx", "alice", int(kNow - 5)));
        const QString path = dir.filePath("done.docx");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        done->SetLocalFilePath(path);
        model->appendRow(done);
        model->appendRow(new CKxFileShareTreeItem(record("forever.zip", "carol")));
        view->resize(int(560 * factor), int(300 * factor));
        view->show();
        ASSERT_TRUE(kxtest::waitUntil([&] { return view->isVisible(); }));
    }
    // Takes one of the delegate's own rectangle functions, so clicks follow the layout if it
    // moves. The result is in viewport coordinates, because visualRect() gives those: send clicks
    // to the viewport, and map the point before using it on a grab of the whole view.
    QPoint centre(int row, QRect (*rect)(const QRect &)) const
    {
        return rect(view->visualRect(model->index(row, 0))).center();
    }

    kxclienttest::ClientInstallation install;
    QTemporaryDir dir;
    std::unique_ptr<CKxFileShareTree> view;
    CKxFileShareModel *model = nullptr;
    QStringList boxes;

private:
    std::vector<std::unique_ptr<GroupShareFileInfo>> m_records;
    CKxMessageBox::Answerer m_previous;
};

} // namespace

TEST(FileShareTreeTexts, DaysLeftAndUploader)
{
    // A started day counts only when more than 1800 s of it remain: 88201 s is one day and 1801 s,
    // giving 2, while 88200 s gives 1. Zero and negative rests give 0 and never a negative count.
    const struct
    {
        const char *row;
        qint64 left;
        int days;
    } rows[] = {
        { "a day and 1801 s", 86400 + 1801, 2 },
        { "a day and 1800 s", 86400 + 1800, 1 },
        { "1801 s", 1801, 1 },
        { "1800 s", 1800, 0 },
        { "expired", -5, 0 },
        { "expiring now", 0, 0 },
    };
    for (const auto &r : rows)
        EXPECT_EQ(CKxFileShareDelegate::DaysLeft(kNow + r.left, kNow), r.days) << r.row;
    EXPECT_EQ(CKxFileShareDelegate::UploaderText("bob@velka.example"), "bob");
    EXPECT_EQ(CKxFileShareDelegate::UploaderText("a@b@c"), "a@b");
    EXPECT_EQ(CKxFileShareDelegate::UploaderText("carol"), "carol");
}

TEST_F(FileShareTreeTest, PermissionsAndChecks)
{
    build(1.0);
    EXPECT_TRUE(model->CanDelete(model->itemAt(0)));
    EXPECT_FALSE(model->CanDelete(model->itemAt(1))) << "another user's file";
    CKxFileShareTreeItem empty;
    EXPECT_FALSE(model->CanDelete(&empty)) << "no record";
    model->SetPermission(QStringLiteral("alice"), true);
    EXPECT_TRUE(model->CanDelete(model->itemAt(1))) << "owner or manager";
    EXPECT_FALSE(model->CanDelete(&empty));
    model->SetPermission(QStringLiteral("alice"), false);
    EXPECT_EQ(model->FindItemByTaskId("task-done.docx"), model->itemAt(2));
    EXPECT_EQ(model->FindItemByTaskId("none"), nullptr);
    // Without flags Qt neither selects a row nor emits its own clicked signal, so the checks below
    // rest on the view's own mouse handling.
    EXPECT_EQ(model->flags(model->index(0, 0)), Qt::NoItemFlags);

    QSignalSpy checks(view.get(), &CKxFileShareTree::CheckClicked);
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {}, centre(1, CKxFileShareDelegate::GetCheckBoxRect));
    EXPECT_EQ(checks.size(), 1);
    EXPECT_TRUE(model->itemAt(1)->IsChecked());
    EXPECT_TRUE(model->m_bSelecting);
    EXPECT_EQ(model->m_nCheckedCount, 1);
    // The one checked row is bob's, so it counts as checked but not as deletable.
    EXPECT_EQ(model->CountDeletableChecked(), 0);
    view->SelectAll();
    EXPECT_EQ(model->m_nCheckedCount, 4);
    // All four rows are checked, yet only alice's two, mine.txt and done.docx, may be deleted.
    EXPECT_EQ(model->CountDeletableChecked(), 2);
    QList<CKxFileShareTreeItem *> checked;
    EXPECT_EQ(model->GetCheckedItems(checked), 4);
    view->ClearChecks();
    EXPECT_FALSE(model->m_bSelecting);
    EXPECT_EQ(model->m_nCheckedCount, 0);
    // Two clicks on the same box check and then uncheck the row. Selecting mode must end with the
    // last check, just as it does after ClearChecks().
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {}, centre(0, CKxFileShareDelegate::GetCheckBoxRect));
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {}, centre(0, CKxFileShareDelegate::GetCheckBoxRect));
    EXPECT_FALSE(model->m_bSelecting) << "the last checked row unchecked";
}

TEST_F(FileShareTreeTest, ButtonClicks)
{
    build(1.0);
    auto shell = std::make_shared<FakeShellOpen>();
    KxPlatform::ScopedOverride<IShellOpen> scope(&KxPlatform::setShellOpen, shell);
    QSignalSpy downloads(view.get(), &CKxFileShareTree::DownloadClicked);
    QSignalSpy deletes(view.get(), &CKxFileShareTree::DeleteClicked);
    QSignalSpy checks(view.get(), &CKxFileShareTree::CheckClicked);
    const auto click
        = [&](int row, QRect (*rect)(const QRect &), Qt::MouseButton button = Qt::LeftButton) {
              QTest::mouseClick(view->viewport(), button, {}, centre(row, rect));
          };
    // The rectangle exists for each row whether or not a button is drawn there, so this click
    // lands where bob's row would have one.
    click(1, CKxFileShareDelegate::GetDeleteButtonRect);
    EXPECT_EQ(deletes.size(), 0) << "another's file without rights";
    click(0, CKxFileShareDelegate::GetDeleteButtonRect);
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes.first().first().toModelIndex().row(), 0);
    click(1, CKxFileShareDelegate::GetDownloadButtonRect);
    EXPECT_EQ(downloads.size(), 1);
    // Row 2 has a local path, so the same button goes to the shell and the download signal stays
    // at one.
    click(2, CKxFileShareDelegate::GetDownloadButtonRect);
    EXPECT_EQ(downloads.size(), 1) << "a downloaded file opens";
    ASSERT_EQ(shell->requests().size(), 1);
    EXPECT_EQ(shell->requests().first().kind, FakeShellOpen::OpenUrl);
    EXPECT_EQ(shell->requests().first().url.toLocalFile(), dir.filePath("done.docx"));
    // Gone since: the user is told, nothing opens.
    QFile::remove(dir.filePath("done.docx"));
    click(2, CKxFileShareDelegate::GetDownloadButtonRect);
    EXPECT_EQ(shell->requests().size(), 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first(), "The file is no longer on this computer.");
    // Right clicks and clicks below the rows do nothing.
    click(0, CKxFileShareDelegate::GetCheckBoxRect, Qt::RightButton);
    // Four rows of 62 take 248 of the view's 300 pixels, so a point 3 pixels above the lower edge
    // lies under the last row.
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {}, QPoint(20, view->viewport()->height() - 3));
    EXPECT_EQ(checks.size(), 0);
    // One download and one delete from the earlier clicks; the later ones added none.
    EXPECT_EQ(downloads.size() + deletes.size(), 2);
}

TEST_F(FileShareTreeTest, RowsAtBothFactors)
{
    for (double factor : { 1.0, 1.5 }) {
        SCOPED_TRACE(factor);
        // The second pass builds a new view at 1.5, where a row is 62 * 1.5 = 93 pixels high.
        build(factor);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(view->visualRect(model->index(r, 0)).height(), factor > 1 ? 93 : 62);
        const QImage shot
            = kxtest::grabToFile(view.get(), QStringLiteral("filelist-%1").arg(factor, 0, 'f', 1));
        ASSERT_FALSE(shot.isNull());
        // The delete button only on the user's own files: red at its centre on row 0, not on row 1.
        const QPoint mine = view->viewport()->mapTo(
            view.get(), centre(0, CKxFileShareDelegate::GetDeleteButtonRect));
        // The image shows the whole view, so the viewport point is mapped to the view first.
        const QPoint theirs = view->viewport()->mapTo(
            view.get(), centre(1, CKxFileShareDelegate::GetDeleteButtonRect));
        EXPECT_NE(shot.pixelColor(mine), shot.pixelColor(theirs));
        EXPECT_EQ(shot.pixelColor(theirs), QColor(Qt::white));
    }
}
