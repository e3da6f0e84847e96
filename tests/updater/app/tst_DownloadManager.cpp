// The download manager as the application uses it: one instance, its listeners, its check
// address, and its end.
#include "EngineTest.h"

#include "updater/app/CDownloaderManager.h"

#include <QTemporaryDir>

using kxtest::EngineTest;

namespace {

class Listener : public IDownloadManagerListener
{
public:
    void OnTaskFinished(int, const QString &) override { }
    void OnProgress(qint64, qint64) override { }
    void OnError(int, const QString &, const QString &, const QString &) override { }
};

} // namespace

TEST(DownloadManager, KeepsEachListenerOnceAndEndsOnStop)
{
    CDownloaderManager::StopInstance();
    EXPECT_EQ(CDownloaderManager::Current(), nullptr);
    CDownloaderManager::StopInstance(); // nothing to stop

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    CDownloaderManager *manager = CDownloaderManager::GetInstance(folder, 20, 3);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(CDownloaderManager::GetInstance(QString(), 1, 1), manager);
    Listener a;
    Listener b;
    Listener unknown;
    manager->AddListener(&a);
    manager->AddListener(&b);
    manager->AddListener(&a);
    manager->AddListener(nullptr);
    manager->RemoveListener(&unknown);
    EXPECT_EQ(manager->Listeners(), (std::vector<IDownloadManagerListener *> { &a, &b }));
    manager->RemoveListener(&a);
    EXPECT_EQ(manager->Listeners(), (std::vector<IDownloadManagerListener *> { &b }));
    manager->SetCheckUrl(QStringLiteral("https://x/app/checkupdate?accessToken=t"));
    EXPECT_EQ(manager->CheckUrl(), QStringLiteral("https://x/app/checkupdate?accessToken=t"));
    QString name;
    manager->GetVersionFileName(name);
    EXPECT_EQ(name, QStringLiteral("checkversion.jsn"));

    // Through its interface, as the application stops it; twice destroys it once.
    IDownloadManager *asInterface = manager;
    asInterface->Stop();
    EXPECT_EQ(CDownloaderManager::Current(), nullptr);
    CDownloaderManager::StopInstance();
    CDownloaderManager *fresh = CDownloaderManager::GetInstance(folder, 20, 3);
    EXPECT_TRUE(fresh->Listeners().empty());
    EXPECT_TRUE(fresh->CheckUrl().isEmpty());
    fresh->Stop();
}

TEST_F(EngineTest, TheEngineListensToTheManagerUntilItGoes)
{
    CDownloaderManager *manager = CDownloaderManager::Current();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Listeners(), (std::vector<IDownloadManagerListener *> { engine }));
    EXPECT_EQ(manager->CheckUrl(), app->BuildCheckUrl());

    // The listener paths: a finished check task of its own name, and the download's end.
    engine->OnTaskFinished(0, QStringLiteral("checkversion.jsn"));
    EXPECT_EQ(engine->Checked(), 0); // not its task
    EXPECT_FALSE(engine->CheckDoneEvent().IsSet());
    engine->OnTaskFinished(0, engine->TaskName());
    EXPECT_EQ(engine->Checked(), 1);
    EXPECT_TRUE(engine->CheckDoneEvent().Wait(0));
    engine->OnTaskFinished(7, engine->TaskName());
    EXPECT_EQ(engine->Checked(), 0);
    engine->OnError(3, QStringLiteral("u"), QStringLiteral("f"), QStringLiteral("n"));
    EXPECT_EQ(engine->ErrorCode(), 3);
    EXPECT_EQ(engine->DownloadResult(), 0);
    EXPECT_TRUE(engine->DownloadDoneEvent().Wait(0));
    engine->OnError(0, QString(), QString(), QString());
    EXPECT_EQ(engine->DownloadResult(), 1);

    // The end of the run deletes the engine and stops the manager.
    app->ExitInstance();
    EXPECT_EQ(app->Engine(), nullptr);
    EXPECT_EQ(CDownloaderManager::Current(), nullptr);
    app.reset();
}
