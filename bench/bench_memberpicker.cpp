// A department of 1,000 users applied to the member picker's selection (the batch, the rebuilt
// selected list, the check marks of the directory rows and of the rows in view), beside the
// same 1,000 rows appended to a bare tree list through the contacts controller in the same run.
// Goal: within 1.5 times.
#include "KxBenchRatios.h"
#include "controls/CKxControls.h"
#include "controls/CKxTreelist.h"
#include "dialogs/CNewGroupDialog.h"
#include "foundation/ClientGlobals.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxOrganizationController.h"
#include "mainwindow/TreeListHelpers.h"
#include "models/people/CIMRosterModel.h"
#include "shell/CAppInstance.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Compared with the selection and with both lists after each run, so a partly applied department
// is reported as an error.
constexpr int kDepartment = 1000;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The picker with the department answer's steps within reach.
class BenchPicker : public CNewGroupDialog
{
public:
    BenchPicker()
        : CNewGroupDialog(nullptr, 0, true, QString())
    {
    }
    // The three steps run in one call so that a single time covers them. The check marks in view
    // are brought up to date last, after the batch has changed the selection, and only for the
    // indexes that are visible.
    void applyDepartment(const QMap<QString, QString> &users, const QStringList &rows)
    {
        organizationController()->setUsersChecked(rows, true);
        applyMemberBatch(users, true);
        syncVisibleCheckMarks(contactsList(), getVisibleIndexes(contactsList()));
    }
};

// One entry per iteration on each side, in milliseconds, kept for the medians printed at the end
// of main.
std::vector<double> g_picker;
std::vector<double> g_plain;

void BM_ApplyDepartment(benchmark::State &state)
{
    // The ids serve as names too. Zero padding, u000000 to u000999, makes the map's key order the
    // same as the order of the list. Both are built once, outside the timed spans.
    QMap<QString, QString> users;
    QStringList rows;
    for (int i = 0; i < kDepartment; ++i) {
        const QString uid = QStringLiteral("u%1").arg(i, 6, 10, QLatin1Char('0'));
        users.insert(uid, uid);
        rows << uid;
    }
    for (auto _ : state) {
        // A new picker for each iteration starts with nobody from the earlier round selected;
        // reusing one would apply people it already holds. Its construction is not timed.
        BenchPicker picker;
        const Clock::time_point start = Clock::now();
        picker.applyDepartment(users, rows);
        const double applied = msSince(start);
        // Both the selection and the rows showing it are checked. No events are processed in
        // between, so the rows have to be there when applyDepartment returns.
        if (picker.selectedCount() != kDepartment
            || picker.selectedList()->getRootIndexRowCount() != kDepartment)
            state.SkipWithError("not every person was applied");

        // The plain way: the same rows appended through the contacts controller.
        CKxTreelist list;
        // The controller is destroyed before the list it points to, being declared after it.
        CKxContactsController contacts;
        contacts.setListMode(2);
        contacts.setTreelist(&list);
        const Clock::time_point plainStart = Clock::now();
        for (const QString &uid : qAsConst(rows)) {
            CIMRosterItem item;
            item.setUID(uid);
            item.setName(uid);
            // Each call appends one row, and the item lives only for its pass of the loop. The
            // count checked below is reached without running the event loop.
            contacts.createContactItem(
                -1, &item, nullptr, QModelIndex(), CKxBasicController::INSERT_ROW);
        }
        const double plain = msSince(plainStart);
        if (list.getRootIndexRowCount() != kDepartment)
            state.SkipWithError("not every plain row arrived");
        g_picker.push_back(applied);
        g_plain.push_back(plain);
        // Seconds, as the library expects; the plain side enters only through the ratio, whose
        // divisor is kept above zero.
        state.SetIterationTime(applied / 1000.0);
        state.counters["ratio"] = applied / std::max(plain, 1e-9);
    }
}
BENCHMARK(BM_ApplyDepartment)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KxClient::setUIFactor(1.0);
    CKxControls::setUIFactor(1.0);
    // Called ahead of the runs so that the first iteration does not pay for the first use of the
    // image cache.
    CAppInstance::GetInstance()->getImageCache();
    kxbench::RatioOptions options;
    options.runRatioWhat = "department applied / rows appended (mean of the iterations)";
    options.runRatioGoal = 1.5;
    options.printMore = [] {
        // A ratio of medians, so one slow iteration moves it less than it moves the mean named
        // above.
        kxbench::printRatio("department of 1,000 applied / 1,000 rows appended",
            kxbench::median(g_picker) / std::max(kxbench::median(g_plain), 1e-9), 1.5);
    };
    const int status = kxbench::runBenchmarks(argc, argv, {}, options);
    // Released only after runBenchmarks has returned, when the pickers and lists of the iterations
    // are gone.
    CAppInstance::Release();
    return status;
}
