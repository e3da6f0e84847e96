// The classification pane on an X server: the six classes with row 0 current once built, counts
// beside the names, the delayed search (one report for quick typing, trimmed), the class click
// with the untrimmed text, and a search before the rows exist reporting nothing.
#include "KxClientTestSupport.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "fileshare/CKxFileShareClassify.h"
#include "foundation/ClientGlobals.h"
#include "mainwindow/CKxInputEdit.h"

#include <QSignalSpy>

#include <memory>

namespace {

class FileShareClassifyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install.isReady());
        ASSERT_TRUE(install.useLanguage(0));
    }
    void TearDown() override { KxClient::setUIFactor(1.0); }
    // A pane whose rows are built and whose row 0 is current.
    std::unique_ptr<CKxFileShareClassify> builtPane()
    {
        auto pane = std::make_unique<CKxFileShareClassify>();
        pane->resize(pane->width(), 400);
        pane->show();
        EXPECT_TRUE(kxtest::waitUntil([&] { return pane->CurrentClassType() == 0; }, 10000));
        return pane;
    }
    QString rowText(CKxFileShareClassify &pane, int row) const
    {
        const CKxTreeListData *data = CKxTreeListItem::listItemData(
            pane.classList()->model()->index(row, 0).data(Qt::DisplayRole));
        return data ? data->getText() : QString();
    }

    kxclienttest::ClientInstallation install;
};

} // namespace

TEST_F(FileShareClassifyTest, SearchesAfterTheLastChangeTrimmed)
{
    auto pane = builtPane();
    pane->setSearchDelayMs(20);
    QSignalSpy clicks(pane.get(), &CKxFileShareClassify::classifyClick);
    pane->searchBox()->setText(QStringLiteral(" a"));
    pane->searchBox()->setText(QStringLiteral(" ab "));
    EXPECT_TRUE(pane->isSearchPending());
    EXPECT_EQ(clicks.size(), 0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return clicks.size() == 1; }));
    EXPECT_FALSE(pane->isSearchPending()) << "no second report can come";
    EXPECT_EQ(clicks.first().at(0).toInt(), 0);
    EXPECT_EQ(clicks.first().at(1).toString(), "ab");

    // A class click reports the text as it stands.
    pane->listClick(pane->classList()->model()->index(2, 0));
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks.last().at(0).toInt(), 2);
    EXPECT_EQ(clicks.last().at(1).toString(), " ab ");
    pane->listClick(QModelIndex());
    EXPECT_EQ(clicks.size(), 2);

    pane->searchBox()->clear();
    ASSERT_TRUE(kxtest::waitUntil([&] { return clicks.size() == 3; }));
    EXPECT_EQ(clicks.last().at(1).toString(), "");
}

TEST_F(FileShareClassifyTest, ClassesAndCounts)
{
    auto pane = builtPane();
    ASSERT_EQ(pane->classList()->model()->rowCount(), 6);
    const char *names[] = { "All time", "Pictures", "Documents", "Videos", "Music", "Others" };
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(rowText(*pane, r), names[r]) << "no count before the panel counted";
    pane->UpdateCounts({ { 0, 7 }, { 1, 3 }, { 5, 0 }, { 9, 1 } });
    EXPECT_EQ(rowText(*pane, 0), "All time (7)");
    EXPECT_EQ(rowText(*pane, 1), "Pictures (3)");
    EXPECT_EQ(rowText(*pane, 2), "Documents");
    EXPECT_EQ(rowText(*pane, 5), "Others (0)");
    EXPECT_EQ(pane->width(), 195);
}

TEST_F(FileShareClassifyTest, ASearchBeforeTheRowsExistReportsNothing)
{
    CKxFileShareClassify pane;
    QSignalSpy clicks(&pane, &CKxFileShareClassify::classifyClick);
    // The rows come through the event loop, which has not run yet.
    pane.searchBox()->setText(QStringLiteral("x"));
    pane.OnTimerStartSearch();
    EXPECT_EQ(clicks.size(), 0);
    EXPECT_EQ(pane.searchBox()->text(), "x");
}

TEST_F(FileShareClassifyTest, GrabsAtBothFactors)
{
    for (double factor : { 1.0, 1.5 }) {
        KxClient::setUIFactor(factor);
        auto pane = builtPane();
        pane->resize(pane->width(), int(400 * factor));
        pane->UpdateCounts({ { 0, 12 }, { 2, 5 } });
        EXPECT_EQ(pane->width(), int(195 * factor));
        const QImage shot
            = kxtest::grabToFile(pane.get(), QStringLiteral("classify-%1").arg(factor, 0, 'f', 1));
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.pixelColor(0, 10).name(), "#e6e8eb") << "the separator line";
    }
}
