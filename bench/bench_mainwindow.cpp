// 2,000 offline messages of 200 conversations delivered to the main window at sign-in, until the
// conversation list holds its 200 rows with their unread counts, beside the plain way in the
// same run: the same unread entries and sessions written to the stores and the rows moved to
// the top of a CTreeModel directly. Goal: within 1.5 times.
#include "KxBenchRatios.h"
#include "controls/CKxControls.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/ClientGlobals.h"
#include "lifecycle/KxCore.h"
#include "mainwindow/CKxConversationController.h"
#include "mainwindow/CMainDialog.h"
#include "mainwindow/TreeItemFactory.h"
#include "models/hub/CIMModels.h"
#include "platform/fakes/FakeKnownFolders.h"
#include "runtime/CUserSettings.h"
#include "shell/CAppInstance.h"
#include "store/CMessageNotificationManager.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The count must divide evenly by kConversations, because rowsWithCounts looks for exactly 2000 /
// 200 = 10 unread in a row. With 2001 messages user0 would hold 11, its row would not be counted,
// and the wait would run to its limit.
constexpr int kMessages = 2000;
constexpr int kConversations = 200;

// Milliseconds per iteration, one entry in each vector for every pass of the loop. They are
// globals because the capture-free printMore lambda in main takes their medians after the runs.
std::vector<double> g_window;
std::vector<double> g_plain;

// Fractional milliseconds on a clock that cannot step backwards, so a change of the system time
// does not distort a run.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

// The messages of one sign-in, each of a run of its own ids.
std::vector<CMessageItem> offlineMessages(int run)
{
    std::vector<CMessageItem> messages;
    messages.reserve(kMessages);
    // The senders take turns: messages 0, 200, 400 and so on come from user0. A sender's next
    // message therefore finds its row pushed down by the 199 others, which makes every move to the
    // top a long one.
    for (int i = 0; i < kMessages; ++i) {
        CMessageItem item;
        item.m_strMsgID = QStringLiteral("r%1-m%2").arg(run).arg(i);
        item.m_strFromJID = QStringLiteral("user%1").arg(i % kConversations);
        item.m_strToJID = QStringLiteral("alice");
        item.m_nJidType = JID_TYPE_USER;
        item.m_strScene = QStringLiteral("p2p");
        item.m_nType = 1;
        item.m_nSubType = 1;
        item.m_strBody = QStringLiteral("message %1").arg(i);
        // Stamps rise by one second per message and are zero-padded, so their text order is their
        // time order. Message 1999 gets 1999 / 60 = 33 minutes and 19 seconds, 10:33:19.
        item.m_strStamp = QStringLiteral("2026-12-27 10:%1:%2")
                              .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(i % 60, 2, 10, QLatin1Char('0'));
        messages.push_back(item);
    }
    return messages;
}

// Called before each half, outside the timed spans. Unread entries left from the other half would
// push the counts past the 10 that rowsWithCounts expects.
void clearStores()
{
    account()->getMessageNotificationManager()->clearAllNewMessages();
    account()->getRecentSessionManager()->clearAllRecentSessions();
}

int rowsWithCounts(CKxTreelist *list)
{
    CTreeModel *model = list->treeModel();
    int counted = 0;
    for (int i = 0; i < model->rowCount(QModelIndex()); ++i) {
        // The model keeps the row object as a pointer under the display role. The cast gives null
        // for a row of another kind, which is then not counted.
        auto *row = dynamic_cast<CKxContactsTreeListData *>(
            CKxTreeListItem::listItemData(model->index(i, 0).data(Qt::DisplayRole)));
        if (row && row->getMessageCount() == kMessages / kConversations)
            ++counted;
    }
    return counted;
}

void BM_OfflineMessagesAtSignIn(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state) {
        ++run;
        clearStores();
        std::vector<CMessageItem> messages = offlineMessages(run);
        // Built after the stores are cleared and before the clock starts, so loadSessions finds no
        // sessions of an earlier run and the cost of creating the window stays out of the
        // measurement.
        CMainDialog window(nullptr);
        window.conversationController()->loadSessions();
        const Clock::time_point start = Clock::now();
        for (CMessageItem &item : messages) {
            // What the core records in the push, then the window's event.
            account()->recordArrival(item);
            window.onNewMessageGot(&item);
        }
        // Rows may still be due when the last message is handed over, so events are processed in
        // slices of up to 5 ms until all 200 rows show their count. This waiting and the row
        // checks are part of the measured time; 60 seconds is the limit.
        QElapsedTimer bound;
        bound.start();
        while (
            rowsWithCounts(window.conversationList()) < kConversations && bound.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double measured = msSince(start);
        // The loop above also ends at its time limit, so the rows are counted again to tell a
        // settled list from an expired wait.
        if (rowsWithCounts(window.conversationList()) < kConversations) {
            state.SkipWithError("the conversation list did not settle");
        }

        clearStores();
        // The offset keeps the ids of the two halves apart: run 1 uses r1-m0 for the window and
        // r100001-m0 here, so no message of this half repeats one already delivered.
        messages = offlineMessages(run + 100000);
        CKxTreelist plainList;
        CTreeModel *model = plainList.treeModel();
        // Fetched once before the clock starts and shared by all the rows created below.
        const CTreeItemLook look = CTreeItemLook::current();
        const Clock::time_point plainStart = Clock::now();
        // The row object now shown for each sender. take() below removes the entry and gives null
        // on a sender's first message, when there is no old row to remove.
        QHash<QString, CKxTreeListData *> rows;
        for (CMessageItem &item : messages) {
            account()->recordArrival(item);
            CMessageNotificationItem entry;
            entry.m_strJID = item.m_strFromJID;
            entry.m_nJIDType = JID_TYPE_USER;
            entry.m_strMsgId = item.m_strMsgID;
            // The unread entry goes in before the row is built, because the row's count is read
            // back from this store further down and has to include the current message.
            account()->getMessageNotificationManager()->addNewMessage(&entry);
            CRecentSessionItem session;
            session.cloneFromMessageItem(&item);
            account()->getRecentSessionManager()->addRecentSession(&session);
            // The row rebuilt at the top.
            CKxTreeListData *old = rows.take(item.m_strFromJID);
            if (old) {
                // The row is searched by its pointer because each insertion at the top shifts the
                // positions. Once all senders have a row, the wanted one is at index 199, so the
                // scan crosses the whole list.
                for (int i = 0; i < model->rowCount(QModelIndex()); ++i) {
                    if (CKxTreeListItem::listItemData(model->index(i, 0).data(Qt::DisplayRole))
                        == old) {
                        model->removeRows(i, 1, QModelIndex());
                        break;
                    }
                }
            }
            CTreeItemInfo info;
            info.m_jid = item.m_strFromJID;
            info.m_name = item.m_strFromJID;
            info.m_sign = item.m_strBody;
            info.m_dataType = 8;
            CKxTreeListData *row = createTreeListData(14, &info, look);
            // createTreeListData returns the base type; only a contacts row carries a message
            // count. A sender's count climbs with each of its messages, up to 10 on the last.
            if (auto *contact = dynamic_cast<CKxContactsTreeListData *>(row))
                contact->setMessageCount(
                    account()->getMessageNotificationManager()->countJIDMessages(
                        item.m_strFromJID, true));
            // The empty row has to exist before setData, which needs a valid index to write to.
            // The pointer is stored as void* under the display role, where the search above reads
            // it.
            model->insertRows(0, 1, QModelIndex());
            model->setData(model->index(0, 0, QModelIndex()),
                QVariant::fromValue(static_cast<void *>(row)), Qt::DisplayRole);
            rows.insert(item.m_strFromJID, row);
        }
        const double plain = msSince(plainStart);
        g_window.push_back(measured);
        g_plain.push_back(plain);
        // The library expects seconds. Only the window's half is reported as the iteration's time;
        // the plain half shows up in the ratio, where 30 ms against 24 ms would give 1.25.
        state.SetIterationTime(measured / 1000.0);
        state.counters["ratio"] = measured / std::max(plain, 1e-9);
    }
}
// Manual time makes the library use the value from SetIterationTime, leaving out the setup and the
// plain half that share the loop body.
BENCHMARK(BM_OfflineMessagesAtSignIn)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable when QApplication is constructed, so it is set first. A platform
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KxClient::setUIFactor(1.0);
    CKxControls::setUIFactor(1.0);
    QTemporaryDir root;
    auto folders = std::make_shared<FakeKnownFolders>(root.path());
    // The installation's settings name the deployment's app key.
    const QString settingsDir = folders->applicationDir() + QStringLiteral("/settings");
    QDir().mkpath(settingsDir);
    QFile ini(settingsDir + QStringLiteral("/sys_prod.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[sys]\r\nAppKey=velka-bench\r\n") < 0)
        return 1;
    // Closing flushes the buffered text to disk before KxCore::start is given these folders.
    ini.close();
    KxCoreConfig config;
    config.knownFolders = folders;
    if (!KxCore::start(config))
        return 1;
    // The result is not used; the early call keeps whatever the first use sets up out of the timed
    // spans.
    CAppInstance::GetInstance()->getImageCache();
    account()->changeCurrentAccount(QStringLiteral("alice"), QStringLiteral("pw"), 1);
    // Popups and sounds for arriving messages are switched off, so that 2,000 arrivals do not add
    // their cost to the window's side.
    account()->getUserSettings()->setPromptPopup(false);
    account()->getUserSettings()->setPromptSound(false);
    // No server: the boxes that say so answer at once.
    CKxMessageBox::SetAnswerer([](CKxMessageBox *) { return 10; });
    kxbench::RatioOptions options;
    options.runRatioWhat = "main window / stores and tree model (each iteration)";
    options.runRatioGoal = 1.5;
    options.printMore = [] {
        // Divides the median of one side by the median of the other, whereas the counter in the
        // loop compares the two halves of a single iteration.
        kxbench::printRatio("2,000 offline messages of 200 conversations / stores and rows",
            kxbench::median(g_window) / std::max(kxbench::median(g_plain), 1e-9), 1.5);
    };
    const int status = kxbench::runBenchmarks(argc, argv, {}, options);
    // Torn down in the reverse of the order of first use in main: the application instance first,
    // then the core. The status is kept beforehand so that it can still be returned.
    CAppInstance::Release();
    KxCore::shutdown();
    return status;
}
