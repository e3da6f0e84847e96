// Opening a department of 2,000 users in a directory of 100,000 in the organisation tree: from
// the arrival of the directory's answer (event 202) until the controller's list_finish, beside
// the plain way in the same run: the same users read with the SQLite C API from a table of
// 100,000 and rows built beforehand inserted into the tree model. Goal: within 1.5 times.
#include "KxBenchRatios.h"
#include "controls/CKxControls.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "directory/types/CIMOrgEvents.h"
#include "directory/types/CIMOrgUserParam.h"
#include "foundation/ClientGlobals.h"
#include "mainwindow/CKxOrganizationController.h"
#include "mainwindow/TreeItemFactory.h"
#include "shell/CAppInstance.h"

#include <QApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDirectory = 100000;
constexpr int kDepartment = 2000;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The directory's users table, 100,000 users of which every 50th is in department "D7".
sqlite3 *directoryDb()
{
    static sqlite3 *db = [] {
        sqlite3 *handle = nullptr;
        sqlite3_open(":memory:", &handle);
        sqlite3_exec(handle,
            "CREATE TABLE tb_org_user (uid TEXT PRIMARY KEY, cn TEXT, departmentnumber TEXT, "
            "departmentname TEXT, positionname TEXT, displayId INTEGER);"
            "CREATE INDEX by_dept ON tb_org_user(departmentnumber, displayId);",
            nullptr, nullptr, nullptr);
        sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(
            handle, "INSERT INTO tb_org_user VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
        for (int i = 0; i < kDirectory; ++i) {
            const QByteArray uid = "u" + QByteArray::number(i).rightJustified(6, '0');
            const QByteArray dept
                = i % 50 == 0 ? QByteArray("D7") : "D" + QByteArray::number(i % 49 + 100);
            const QByteArray cn = "用户" + QByteArray::number(i);
            sqlite3_bind_text(insert, 1, uid.constData(), uid.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, cn.constData(), cn.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, dept.constData(), dept.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, "部门1_部门7", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, "Engineer", -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 6, i);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
        return handle;
    }();
    return db;
}

// The department's users read with the C API, in the form the directory's answer carries them.
QList<CIMOrgUserParam> readDepartment()
{
    QList<CIMOrgUserParam> users;
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(directoryDb(),
        "SELECT uid, cn, departmentnumber, departmentname, positionname FROM tb_org_user "
        "WHERE departmentnumber = 'D7' ORDER BY displayId",
        -1, &select, nullptr);
    auto text = [select](int column) {
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(select, column)),
            sqlite3_column_bytes(select, column));
    };
    while (sqlite3_step(select) == SQLITE_ROW) {
        CIMOrgUserParam user;
        user.setUid(text(0));
        user.setCn(text(1));
        user.setDepartmentnumber(text(2));
        user.setDepartmentname(text(3));
        user.setPositionname(text(4));
        users.append(user);
    }
    sqlite3_finalize(select);
    return users;
}

std::vector<double> g_controller;
std::vector<double> g_plain;

void BM_OpenDepartment(benchmark::State &state)
{
    const QList<CIMOrgUserParam> users = readDepartment();
    if (users.size() != kDepartment) {
        state.SkipWithError("the department does not hold 2,000 users");
        return;
    }
    for (auto _ : state) {
        // The controller: event 202 with its request number, until list_finish.
        CKxTreelist list;
        CKxOrganizationController org;
        org.setTreelist(&list);
        org.setShakeEnabled(false);
        org.ensureThread();
        CIMOrgGetUserListEvent answer;
        answer.setOrgUserList(users);
        answer.setUserParam(org.directoryRequest(QString()));
        QEventLoop loop;
        QObject::connect(&org, &CKxBasicController::list_finish, &loop, &QEventLoop::quit);
        const Clock::time_point start = Clock::now();
        org.HandleEvent(&answer);
        // The worker may finish a first part before the last jobs are queued: each list_finish
        // ends a part, the last one the department.
        while (list.getRootIndexRowCount() < kDepartment)
            loop.exec();
        const double controller = msSince(start);
        if (list.getRootIndexRowCount() != kDepartment)
            state.SkipWithError("not every row arrived");

        // The plain way: read with the C API, insert rows built beforehand.
        CKxTreelist plainList;
        CTreeModel *model = plainList.treeModel();
        std::vector<CKxTreeListData *> rows;
        rows.reserve(kDepartment);
        const CTreeItemLook look = CTreeItemLook::current();
        for (const CIMOrgUserParam &user : users) {
            CTreeItemInfo info;
            info.m_jid = user.uid();
            info.m_name = user.cn();
            info.m_sign = user.positionname();
            info.m_dataType = 7;
            rows.push_back(createTreeListData(14, &info, look));
        }
        const Clock::time_point plainStart = Clock::now();
        const QList<CIMOrgUserParam> read = readDepartment();
        benchmark::DoNotOptimize(read.size());
        for (CKxTreeListData *row : rows) {
            const int at = model->rowCount(QModelIndex());
            model->insertRows(at, 1, QModelIndex());
            model->setData(model->index(at, 0, QModelIndex()),
                QVariant::fromValue(static_cast<void *>(row)), Qt::DisplayRole);
        }
        const double plain = msSince(plainStart);
        g_controller.push_back(controller);
        g_plain.push_back(plain);
        state.SetIterationTime(controller / 1000.0);
        state.counters["ratio"] = controller / plain;
    }
}
BENCHMARK(BM_OpenDepartment)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KxClient::setUIFactor(1.0);
    CKxControls::setUIFactor(1.0);
    CAppInstance::GetInstance()->getImageCache();
    kxbench::RatioOptions options;
    options.runRatioWhat = "opened / C API read and inserts (mean of the iterations)";
    options.runRatioGoal = 1.5;
    options.printMore = [] {
        kxbench::printRatio("department of 2,000 opened / C API read and inserts",
            kxbench::median(g_controller) / std::max(kxbench::median(g_plain), 1e-9), 1.5);
    };
    const int status = kxbench::runBenchmarks(argc, argv, {}, options);
    CAppInstance::Release();
    return status;
}
