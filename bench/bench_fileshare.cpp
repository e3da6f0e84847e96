// The rows of a group's 10,000 shared files rebuilt in the shared-files page (ordered newest
// first, counted by class, filtered by the search text, one row each), beside a plain
// std::stable_sort of the same records by time and as many rows appended to a bare
// QStandardItemModel (in one insertion) in the same run. Goal: within 1.5 times. Also printed: a
// whole class or search change, which reads the files from the shared-file model again before the
// rows.
#include "KxBenchRatios.h"
#include "KxBenchSignedIn.h"
#include "controls/CKxControls.h"
#include "fileshare/CKXFileShare.h"
#include "fileshare/CKXFileShareTransmit.h"
#include "fileshare/CKxFileShareTree.h"
#include "foundation/ClientGlobals.h"
#include "messageview/CKxGroupFileFetcher.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupShareFileModel.h"
#include "shell/CAppInstance.h"
#include "store/CGroupSharedFileItem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFiles = 10000;
const char *const kGroup = "bench-group";

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Names of every class; times with repeats, so that the stable order matters.
std::string fileName(int i)
{
    static const char *const kinds[] = { ".png", ".doc", ".mp4", ".mp3", ".tar.gz", ".pdf", "" };
    return "shared file " + std::to_string(i) + kinds[i % 7];
}

uint32_t createdAt(int i)
{
    return 1700000000u + uint32_t((i * 7919) % (kFiles / 3));
}

void fillModel()
{
    CIMGroupShareFileModel *model = CIMModels::GetInstance()->getGroupShareFileModel();
    model->removeAll(QString::fromLatin1(kGroup));
    for (int i = 0; i < kFiles; ++i) {
        CGroupSharedFileItem item;
        item.setShareFileId(i + 1);
        item.setTeamAccount(kGroup);
        item.setTaskId("task-" + std::to_string(i));
        item.setFileName(fileName(i));
        item.setFileSize(uint64_t(1000 + i));
        item.setUserAccount("uploader@" + std::to_string(i % 50));
        item.setCreateAt(createdAt(i));
        item.setUpdateAt(createdAt(i));
        model->addShareFile(item);
    }
}

std::vector<double> g_panel;
std::vector<double> g_change;
std::vector<double> g_plain;

void BM_RebuildSharedFiles(benchmark::State &state)
{
    fillModel();
    auto panel
        = std::make_unique<CKXFileShare>(QString::fromLatin1(kGroup), QStringLiteral("me"), true);
    panel->resize(800, 500);
    // The task manager exists once the page was opened; the rebuild asks it for finished
    // downloads of every row.
    panel->SLOT_TaskmgrBtnClicked();
    panel->taskManager()->hide();

    // The plain side's records: the same files as the fetcher makes them, made once.
    std::vector<std::unique_ptr<GroupShareFileInfo>> owned;
    QList<GroupShareFileInfo *> records;
    {
        QList<CGroupSharedFileItem> items;
        CIMModels::GetInstance()->getGroupShareFileModel()->getGroupShareFiles(
            QString::fromLatin1(kGroup), items);
        for (const CGroupSharedFileItem &item : qAsConst(items)) {
            owned.push_back(std::make_unique<GroupShareFileInfo>(item));
            records.append(owned.back().get());
        }
    }
    QStandardItemModel bare;

    // Every search text matches every file: each rebuild makes all 10,000 rows.
    const QString keys[] = { QStringLiteral("shared"), QStringLiteral("FILE") };
    int turn = 0;
    for (auto _ : state) {
        // A class or search change: the files read again from the model, then the rows.
        const Clock::time_point changeStart = Clock::now();
        panel->SLOT_classifyClick(0, keys[turn++ % 2]);
        const double changed = msSince(changeStart);
        // The rows alone, from the list the fetcher holds.
        const Clock::time_point start = Clock::now();
        panel->SLOT_OnFileItemFetched();
        const double rebuilt = msSince(start);
        if (panel->model()->rowCount() != kFiles)
            state.SkipWithError("the page did not show every file");

        // The plain side, like the page, drops its previous rows first.
        const Clock::time_point plainStart = Clock::now();
        bare.removeRows(0, bare.rowCount());
        QList<GroupShareFileInfo *> ordered = records;
        std::stable_sort(ordered.begin(), ordered.end(),
            [](const GroupShareFileInfo *a, const GroupShareFileInfo *b) {
                return a->m_timeCreated > b->m_timeCreated;
            });
        QList<QStandardItem *> bareRows;
        bareRows.reserve(ordered.size());
        for (const GroupShareFileInfo *record : qAsConst(ordered))
            bareRows.append(new QStandardItem(record->m_strFileName));
        bare.invisibleRootItem()->appendRows(bareRows);
        const double plain = msSince(plainStart);
        if (bare.rowCount() != kFiles)
            state.SkipWithError("not every plain row arrived");

        // The fetcher keeps the previous lists until its time-out; end them between runs.
        state.PauseTiming();
        panel->fetcher()->OnFetchTimeOut();
        state.ResumeTiming();

        g_panel.push_back(rebuilt);
        g_change.push_back(changed);
        g_plain.push_back(plain);
        state.SetIterationTime(rebuilt / 1000.0);
        state.counters["ratio"] = rebuilt / std::max(plain, 1e-9);
        state.counters["plain_ms"] = plain;
    }
    panel.reset();
    CIMModels::GetInstance()->getGroupShareFileModel()->removeAll(QString::fromLatin1(kGroup));
}
BENCHMARK(BM_RebuildSharedFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(25);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The model hub in an installation of its own.
    QTemporaryDir root;
    if (!kxbench::signInToTemporaryInstallation(root, nullptr, "bench_fileshare"))
        return 1;
    KxClient::setUIFactor(1.0);
    CKxControls::setUIFactor(1.0);
    CAppInstance::GetInstance()->getImageCache();
    kxbench::RatioOptions options;
    options.runRatioWhat = "10,000 rows rebuilt / stable sort and bare rows (mean)";
    options.runRatioGoal = 1.5;
    options.printMore = [] {
        const double plain = std::max(kxbench::median(g_plain), 1e-9);
        kxbench::printRatio("10,000 rows rebuilt / stable sort and bare rows (medians)",
            kxbench::median(g_panel) / plain, 1.5);
        // With the files read again from the shared-file model, as a class or search change does.
        kxbench::printRatio(
            "class or search change (model read and rows) / stable sort and bare rows",
            kxbench::median(g_change) / plain);
    };
    const int status = kxbench::runBenchmarks(argc, argv, {}, options);
    CAppInstance::Release();
    CIMModels::Release();
    return status;
}
