#pragma once

// The surroundings of the message-view benchmarks: alice signed in to the model hub of a
// temporary installation, with the emoji pictures beside its program and the English texts,
// and a stored conversation with bob.

#include "KxBenchRatios.h"
#include "foundation/Localizer.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "models/hub/CIMModels.h"
#include "platform/CKnownFolders.h"
#include "platform/KxPlatform.h"
#include "resources/KxClientResources.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QApplication>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace kxbench {

// root lives as long as the benchmarks run; emotionDir, when given, becomes the program's emoji
// folder. False (and a line on stderr) when the hub did not start. The caller releases the hub.
inline bool signInToTemporaryInstallation(
    const QTemporaryDir &root, const char *emotionDir, const char *program)
{
    KxInitClientResources();
    auto folders = std::make_shared<CKnownFolders>(root.path());
    KxPlatform::setKnownFolders(folders);
    const QString programDir = folders->applicationDir();
    QDir().mkpath(programDir + QStringLiteral("/settings"));
    QFile settings(programDir + QStringLiteral("/settings/sys_prod.ini"));
    if (!settings.open(QIODevice::WriteOnly)
        || settings.write("[sys]\r\nAppKey=benchapp\r\n") <= 0) {
        std::fprintf(stderr, "%s: the installation's settings were not written\n", program);
        return false;
    }
    settings.close();
    if (emotionDir)
        QFile::link(QString::fromUtf8(emotionDir), programDir + QStringLiteral("/emotion"));
    if (!CIMModels::GetInstance()->init(QStringLiteral("VelkaConnect"),
            QStringLiteral("VelkaConnectProd"), QStringLiteral("1.0.2"))) {
        std::fprintf(stderr, "%s: the model hub did not start\n", program);
        return false;
    }
    CIMModels::GetInstance()->getUserAccount()->changeCurrentAccount(
        QStringLiteral("alice"), QStringLiteral("pw"), 1);
    Localizer::GetInstance()->SetLanguage(Localizer::English);
    return true;
}

// A text of the conversation with bob (every third from alice) with emoji and a link.
inline CMessageItem conversationText(const QString &id, int i, const QString &stamp)
{
    CMessageItem item;
    item.m_strMsgID = id;
    item.m_strScene = QStringLiteral("p2p");
    item.m_nJidType = JID_TYPE_USER;
    item.m_strFromJID = i % 3 ? QStringLiteral("bob") : QStringLiteral("alice");
    item.m_strToJID = i % 3 ? QStringLiteral("alice") : QStringLiteral("bob");
    item.m_nType = 1;
    item.m_nSubType = 1;
    item.m_strBody = QStringLiteral("Message %1 \U0001F604 about the plan, see www.example.com/p%1 "
                                    "and tell me \U0001F44D")
                         .arg(i);
    item.m_strStamp = stamp;
    item.m_nMsgState = MSG_STATE_SENT;
    item.m_nReadedFlag = 1;
    return item;
}

// count messages with bob from two days ago, 90 s apart, stored: texts, with a picture of the
// given size on disk at every fifth from the second and a received file in files at every
// fifth from the fourth.
inline void storeConversation(const QString &files, int count, const QSize &picture)
{
    CMessageHistoryManager *history
        = CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
    const QDateTime start = QDateTime::currentDateTime().addDays(-2);
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("stored-%1").arg(i, 3, 10, QLatin1Char('0'));
        CMessageItem item
            = conversationText(id, i, start.addSecs(i * 90).toString("yyyy-MM-dd hh:mm:ss"));
        if (i % 5 == 1) {
            const QString task = QStringLiteral("pic%1").arg(i);
            QImage image(picture, QImage::Format_RGB32);
            image.fill(0xff3a7bd5);
            image.save(KxSaveFolders::fileIn(KxSaveFolders::Images, task), "PNG");
            item.m_nSubType = 8;
            item.m_strBody = QStringLiteral("{\"type\":\"image\",\"taskId\":\"%1\"}").arg(task);
        } else if (i % 5 == 3) {
            const QString path = files + QStringLiteral("/report%1.pdf").arg(i);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(2048, 'r'));
            item.m_nSubType = 7;
            item.m_strBody
                = QStringLiteral("{\"type\":\"file\",\"fName\":\"report%1.pdf\",\"fSize\":2048,"
                                 "\"taskId\":\"f%1\"}")
                      .arg(i);
            item.m_strFileName = path;
        }
        history->addMessageHistory(&item);
    }
    history->saveCacheToDB();
}

// The runs of one view beside its bare counterpart: a first pair loads what every later one
// finds loaded (fonts, pictures, the store's pages) and is not measured, then one pair an
// iteration, each adding its two times in milliseconds; the means and their ratio become the
// counters.
inline void runViewBesideBare(benchmark::State &state, const char *label,
    const std::function<void(double &viewMs, double &bareMs)> &once)
{
    double warmView = 0;
    double warmBare = 0;
    once(warmView, warmBare);
    double viewMs = 0;
    double bareMs = 0;
    for (auto _ : state)
        once(viewMs, bareMs);
    const double n = double(state.iterations());
    state.SetLabel(label);
    state.counters["view_ms"] = viewMs / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["ratio"] = viewMs / bareMs;
}

// What a message-view benchmark program sets up before its runs.
struct ConversationRun
{
    const char *program;
    const char *emotionDir;
    int stored;
    QSize picture;
    const char *ratioWhat;
};

// The whole program after its platform is chosen: the application, alice signed in with the
// conversation stored, the benchmarks with their ratio line (goal 1.5), then releaseMore and the
// hub released.
inline int runWithStoredConversation(int &argc, char **argv, const ConversationRun &run,
    const std::function<void()> &releaseMore = {})
{
    QApplication app(argc, argv);
    QTemporaryDir root;
    if (!signInToTemporaryInstallation(root, run.emotionDir, run.program))
        return 1;
    QTemporaryDir files;
    storeConversation(files.path(), run.stored, run.picture);

    RatioOptions options;
    options.runRatioWhat = run.ratioWhat;
    options.runRatioGoal = 1.5;
    const int rc = runBenchmarks(argc, argv, {}, options);
    if (releaseMore)
        releaseMore();
    CAppInstance::Release();
    CIMModels::Release();
    return rc;
}

} // namespace kxbench
