// The list engine against its floor, both in every iteration of the same run, in turn first:
// 5,000 contact rows and 5,000 conversation rows
// - queued on a list controller until all are in the list (the worker builds, the GUI thread
//   takes them over), beside the same rows built with the factory and inserted one insertRows
//   each into the tree model on one thread (wall time; goal: at most the plain way);
// - and the GUI thread's part alone: the hand-over of the rows the worker built, beside the
//   inserts alone of rows built beforehand (goal: at most 1.5 times; the duplicate check by jid
//   must not turn quadratic). The hand-over also reads each row's jid for that check and
//   deletes the copies each job carried (two objects a contact, three a conversation).
// Both sides insert into the model of a tree list that is not shown. The ratios are printed at
// the end, medians over the runs.
#include "KxBenchRatios.h"
#include "controls/CKxControls.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/ClientGlobals.h"
#include "mainwindow/CBasicControllerItem.h"
#include "mainwindow/CGenDataItemThread.h"
#include "mainwindow/CKxBasicController.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/TreeItemFactory.h"
#include "models/people/CIMRosterModel.h"
#include "shell/CAppInstance.h"
#include "store/CRecentSessionItem.h"

#include <QApplication>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr int kRows = 5000;

// One row as the models hold it.
struct Source
{
    QString jid;
    QString name;
    QString text; // the signature or the last message
    QString time;
    QString count;
    bool online;
};

std::vector<Source> sources(bool conversations)
{
    std::vector<Source> out;
    out.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        out.push_back(
            { QStringLiteral("u%1@example.com").arg(i), QStringLiteral("Person number %1").arg(i),
                conversations ? QStringLiteral("See you at the meeting at ten, room %1").arg(i)
                              : QStringLiteral("Out of office until Monday %1").arg(i),
                QStringLiteral("09:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                QString::number(i % 7), i % 3 != 0 });
    return out;
}

CTreeItemStyle styleOf(bool conversations)
{
    CTreeItemStyle style;
    style.rowHeight = conversations ? 56 : 48;
    style.indentation = 12;
    style.textPixelSize = 14;
    style.detailPixelSize = 12;
    return style;
}

// A row as the contacts and conversation builders make it: the default photo, the description
// and the factory's row data.
CKxTreeListData *buildRow(bool conversations, const Source &source, bool muted,
    const CTreeItemLook &look, const CTreeItemStyle &style)
{
    QImage *photo = nullptr;
    QImage loaded;
    getUserHeadPhoto(getHeadPhotoMutex(), source.jid, 0, QString(), !source.online, photo, loaded);
    CTreeItemInfo info;
    info.m_jid = source.jid;
    info.m_name = source.name;
    info.m_sign = source.text;
    info.m_style = style;
    info.m_headPhoto = photo;
    info.m_userDefineHeadPhoto = loaded;
    if (conversations) {
        info.m_dataType = 8;
        info.m_time = source.time;
        info.m_messageCount = source.count;
        info.m_muted = muted;
    }
    return createTreeListData(conversations ? 15 : 0, &info, look);
}

// Contact rows (jobs 4) and conversation rows (jobs 16) from the copies a job carries.
class BenchController : public CKxBasicController
{
public:
    explicit BenchController(bool conversations)
        : m_conversations(conversations)
    {
        firstStyle() = styleOf(conversations);
    }
    ~BenchController() override { stopWorker(); }

    void queueRow(const Source &source)
    {
        CGenDataJob job;
        auto *card = new CIMVCardParam;
        card->setUid(source.jid);
        card->setSign(source.text);
        job.card = card;
        if (m_conversations) {
            auto *session = new CRecentSessionItem;
            session->m_strJID = source.jid;
            session->m_strName = source.name;
            session->m_strContent = source.text;
            session->m_strTime = source.time;
            auto *record = new CBasicControllerItem;
            record->m_jid = source.jid;
            record->m_status = 1;
            record->m_muteText
                = source.count == QLatin1String("3") ? QStringLiteral("1") : QStringLiteral("0");
            record->m_name = source.count;
            job.kind = GENDATA_JOB_SESSION_APPEND;
            job.payload = session;
            job.extra = record;
        } else {
            auto *contact = new CIMRosterItem(source.jid);
            contact->setName(source.name);
            contact->setShowStatus(source.online ? 1 : 0);
            job.kind = GENDATA_JOB_CONTACT;
            job.payload = contact;
        }
        job.inputs = m_style;
        queueJob(job);
    }

protected:
    void buildJob(const CGenDataJob &job) override
    {
        const auto *card = static_cast<const CIMVCardParam *>(job.card);
        Source source;
        bool muted = false;
        if (job.kind == GENDATA_JOB_SESSION_APPEND) {
            const auto *session = static_cast<const CRecentSessionItem *>(job.payload);
            const auto *record = static_cast<const CBasicControllerItem *>(job.extra);
            source = { session->m_strJID, session->m_strName, session->m_strContent,
                session->m_strTime, record->m_name, record->m_status != 0 };
            muted = record->m_muteText == QLatin1String("1");
        } else if (job.kind == GENDATA_JOB_CONTACT) {
            const auto *contact = static_cast<const CIMRosterItem *>(job.payload);
            source = { contact->getUID(), contact->getName(), card ? card->sign() : QString(),
                QString(), QString(), contact->getShowStatus() != 0 };
        } else {
            CKxBasicController::buildJob(job);
            return;
        }
        const auto style = std::static_pointer_cast<const CTreeItemStyle>(job.inputs);
        handOverRow(-1, buildRow(m_conversations, source, muted, look(), *style), job.parent, 0,
            INSERT_ROW);
    }

private:
    bool m_conversations;
    std::shared_ptr<const CTreeItemStyle> m_style
        = std::make_shared<const CTreeItemStyle>(styleOf(m_conversations));
};

std::map<std::string, std::vector<double>> &ratios()
{
    static std::map<std::string, std::vector<double>> all;
    return all;
}

// The plain way on one thread: every row built, then inserted.
void buildAndInsert(
    bool conversations, const std::vector<Source> &rows, double &buildMs, double &insertMs)
{
    CKxTreelist list;
    CTreeModel *model = list.treeModel();
    const CTreeItemLook look = CTreeItemLook::current();
    const CTreeItemStyle style = styleOf(conversations);
    std::vector<CKxTreeListData *> built;
    built.reserve(rows.size());
    Clock::time_point start = Clock::now();
    for (const Source &source : rows)
        built.push_back(
            buildRow(conversations, source, source.count == QLatin1String("3"), look, style));
    buildMs += msSince(start);
    start = Clock::now();
    for (CKxTreeListData *data : built) {
        const int row = model->rowCount();
        model->insertRows(row, 1);
        model->setData(model->index(row, 0), QVariant::fromValue(static_cast<void *>(data)));
    }
    insertMs += msSince(start);
}

// The engine: queued, built on the worker, taken over by the GUI thread as it comes.
double engineWall(bool conversations, const std::vector<Source> &rows, double &queueMs)
{
    CKxTreelist list;
    BenchController controller(conversations);
    controller.setTreelist(&list);
    controller.setShakeEnabled(false);
    controller.ensureThread();
    const Clock::time_point start = Clock::now();
    for (const Source &source : rows)
        controller.queueRow(source);
    queueMs += msSince(start);
    while (list.getRootIndexRowCount() < kRows)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = msSince(start);
    QCoreApplication::processEvents();
    return ms;
}

// The GUI thread's part alone: the rows built while it waited, then taken over at once.
double engineHandOver(bool conversations, const std::vector<Source> &rows)
{
    CKxTreelist list;
    BenchController controller(conversations);
    controller.setTreelist(&list);
    controller.setShakeEnabled(false);
    for (const Source &source : rows)
        controller.queueRow(source);
    while (!controller.worker()->isIdle())
        QThread::yieldCurrentThread();
    const Clock::time_point start = Clock::now();
    controller.worker()->applyHandOvers();
    const double ms = msSince(start);
    if (list.getRootIndexRowCount() != kRows)
        qFatal("the hand-over left rows out");
    QCoreApplication::processEvents();
    return ms;
}

// Argument: 0 contact rows, 1 conversation rows.
void BM_ListEngine(benchmark::State &state)
{
    const bool conversations = state.range(0) == 1;
    const std::vector<Source> rows = sources(conversations);
    double wallMs = 0;
    double handOverMs = 0;
    double buildMs = 0;
    double insertMs = 0;
    double queueMs = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        if (engineFirst) {
            wallMs += engineWall(conversations, rows, queueMs);
            handOverMs += engineHandOver(conversations, rows);
            buildAndInsert(conversations, rows, buildMs, insertMs);
        } else {
            buildAndInsert(conversations, rows, buildMs, insertMs);
            handOverMs += engineHandOver(conversations, rows);
            wallMs += engineWall(conversations, rows, queueMs);
        }
        engineFirst = !engineFirst;
    }
    const double n = double(state.iterations());
    const std::string what = conversations ? "conversation" : "contact";
    state.SetLabel(what + " rows");
    state.counters["engine_ms"] = wallMs / n;
    state.counters["build_insert_ms"] = (buildMs + insertMs) / n;
    state.counters["handover_ms"] = handOverMs / n;
    state.counters["insert_ms"] = insertMs / n;
    state.counters["build_ms"] = buildMs / n;
    state.counters["queue_ms"] = queueMs / n;
    ratios()["5,000 " + what + " rows: GUI thread's hand-over / inserts alone"].push_back(
        handOverMs / insertMs);
    ratios()["5,000 " + what + " rows: engine's wall time / build and insert"].push_back(
        wallMs / (buildMs + insertMs));
}
BENCHMARK(BM_ListEngine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);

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
    options.printMore = [] {
        for (const auto &entry : ratios()) {
            const bool handOver = entry.first.find("hand-over") != std::string::npos;
            kxbench::printRatio(entry.first, kxbench::median(entry.second), handOver ? 1.5 : 1.0);
        }
    };
    const int status = kxbench::runBenchmarks(argc, argv, {}, options);
    CAppInstance::Release();
    return status;
}
