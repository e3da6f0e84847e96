#pragma once

#include "UpdateServer.h"
#include "UpdaterAppTest.h"

#include "updater/app/CAppVersion.h"
#include "updater/app/CUpdateSettings.h"
#include "updater/app/IProgressDialog.h"
#include "updater/app/UpdaterLog.h"
#include "updater/app/UpdaterMessages.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QWidget>

#include <atomic>

namespace kxtest {

// An updater message as a window received it.
struct ReceivedMessage
{
    unsigned int message = 0;
    quint64 wParam = 0;
    qint64 lParam = 0;
};

inline bool takeMessage(QEvent *event, QList<ReceivedMessage> &into)
{
    if (event->type() != CUpdaterMessageEvent::EventType())
        return false;
    const auto *m = static_cast<CUpdaterMessageEvent *>(event);
    into.append({ m->Message(), m->WParam(), m->LParam() });
    return true;
}

// The main window, keeping what the engine posts to it.
class RecordingWindow : public QWidget
{
public:
    QList<ReceivedMessage> messages;
    int count(unsigned int message) const
    {
        int n = 0;
        for (const ReceivedMessage &m : messages)
            n += m.message == message ? 1 : 0;
        return n;
    }

protected:
    bool event(QEvent *event) override
    {
        return takeMessage(event, messages) || QWidget::event(event);
    }
};

// The waiting dialog as the engine sees it, keeping the percentages posted to it.
class RecordingProgressDialog : public QObject, public IProgressDialog
{
public:
    QObject *ProgressWindow() const override { return const_cast<RecordingProgressDialog *>(this); }
    bool ShowsProgress() const override { return showsProgress; }
    bool IsCancelling() const override { return cancelling; }

    QList<quint64> percents() const
    {
        QList<quint64> out;
        for (const ReceivedMessage &m : messages)
            out.append(m.wParam);
        return out;
    }

    std::atomic<bool> showsProgress { true };
    std::atomic<bool> cancelling { false };
    QList<ReceivedMessage> messages;

protected:
    bool event(QEvent *event) override
    {
        return takeMessage(event, messages) || QObject::event(event);
    }
};

// The engine of an application started in mode 0 against the update service in process, with
// the publisher key and the test CA named by its installation, and no pauses.
class EngineTest : public UpdaterAppTest
{
protected:
    void SetUp() override
    {
        UpdaterAppTest::SetUp();
        ASSERT_TRUE(server.error().isEmpty()) << qPrintable(server.error());
        QString error;
        keys = PublisherKeys::shared(&error);
        ASSERT_NE(keys, nullptr) << qPrintable(error);
        addProfile(QStringLiteral("en-US"), QStringLiteral("common.xaml"),
            { QStringLiteral("LanguageName"), QStringLiteral("English") });
        ASSERT_TRUE(writeSettings(keys->publicKey(QStringLiteral("publisher")), server.caPath()));
        ASSERT_TRUE(start());
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        UpdaterLog::clearSecrets();
        UpdaterAppTest::TearDown();
    }

    bool writeSettings(const QString &publisherKey, const QString &ca)
    {
        QByteArray ini = "[Setting]\n";
        if (!publisherKey.isEmpty())
            ini += "PublisherKey=" + publisherKey.toUtf8() + "\n";
        if (!ca.isEmpty())
            ini += "CACertificates=" + ca.toUtf8() + "\n";
        return writeFile(programDir() + QStringLiteral("update.ini"), ini);
    }
    // A new application (the one before has ended) for the client's version and language.
    bool start(const QString &language = QStringLiteral("/enu"),
        const QString &clientVersion = QStringLiteral("1.0.2"),
        const QString &token = QLatin1String(UpdateServer::kToken), quint32 clientWindow = 4242)
    {
        if (app)
            app->ExitInstance();
        app.reset();
        engine = nullptr;
        app = std::make_unique<CMainApp>();
        app->SetProgramDir(programDir());
        app->SetArguments({ QStringLiteral("/opt/velka/Liftgate/Liftgate"),
            QStringLiteral("VelkaConnectUpdate"), QStringLiteral("Velka"), clientVersion, language,
            QString::number(clientWindow), QStringLiteral("0"), server.baseUrl(), token });
        app->SetShowsMainWindow(false);
        app->InitInstance();
        engine = app->Engine();
        if (engine) {
            engine->SetPauses(0, 0);
            // A busy machine never runs out of the check's time.
            engine->SetCheckTimeouts(30000, 30000);
        }
        return engine != nullptr;
    }
    int check()
    {
        int checked = -1;
        runAside([&] { checked = engine->CheckVersion(); });
        return checked;
    }
    int download()
    {
        int result = -1;
        runAside([&] { result = engine->DownloadInstaller(); });
        // What it posted arrives.
        QCoreApplication::processEvents();
        return result;
    }
    // The engine's state after a check that found the server's version.
    bool checked() { return check() == 1 && engine->ServerVersion() == QStringLiteral("1.0.3"); }
    QString temporaryPath() const { return engine->InstallerPath() + QStringLiteral(".tmp"); }

    UpdateServer server;
    const PublisherKeys *keys = nullptr;
    CAppVersion *engine = nullptr;
};

} // namespace kxtest
