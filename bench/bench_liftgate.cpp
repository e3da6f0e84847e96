// The updater's installer download of 64 MB from the local server's installer host over HTTPS
// through the engine's DownloadInstaller (its signature fetched first, the ".tmp" written,
// progress posted to a waiting dialog, the rename and the signature check), beside a plain
// libcurl easy download of the same address into a file in the same run. The ratio of the two
// is printed.
#include "KxBenchRatios.h"
#include "KxBenchTime.h"
#include "LocalFixture.h"
#include "LocalHttpServer.h"
#include "LocalUpdateService.h"
#include "TestCertificateAuthority.h"
#include "updater/app/CAppVersion.h"
#include "updater/app/CMainApp.h"
#include "updater/app/IProgressDialog.h"
#include "updater/app/UpdaterMessages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr int kInstallerBytes = 64 * 1024 * 1024;

QString scratch(const QString &name)
{
    return kxbench::tempDir().filePath(name);
}

// Runs work on another thread while this one's event loop serves the in-process server.
void aside(const std::function<void()> &work)
{
    // Written by the worker and polled here, so it must be atomic. What work itself stores needs
    // no such care, as callers read it after the join.
    std::atomic<bool> done { false };
    std::thread worker([&] {
        work();
        done = true;
    });
    // The worker's requests are answered by this thread's events; a plain join here would leave
    // both sides waiting for each other.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
}

// The waiting dialog: takes the percentages the download posts.
class ProgressSink : public QObject, public IProgressDialog
{
public:
    // The interface's method is const but hands out a mutable QObject, as a target for posted
    // events needs.
    QObject *ProgressWindow() const override { return const_cast<ProgressSink *>(this); }
    bool ShowsProgress() const override { return true; }
    bool IsCancelling() const override { return false; }
    int posted = 0;

protected:
    // Runs on the thread the sink lives in, whichever thread posted the event, so the counter can
    // be a plain int. Only the number of events is kept, not their content.
    bool event(QEvent *event) override
    {
        if (event->type() != CUpdaterMessageEvent::EventType())
            return QObject::event(event);
        ++posted;
        return true;
    }
};

bool openssl(const QStringList &arguments)
{
    // A program that cannot be started makes waitForFinished return false, so that counts as a
    // failure too.
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

// The installer host with a signed 64 MB installer, and an application whose engine checked it.
struct Setup
{
    // Each step that fails leaves a text in error, which the benchmarks test before they touch
    // engine; after an early return engine is still null.
    Setup()
    {
        const TestCertificateAuthority *authority = TestCertificateAuthority::shared(&error);
        const QString key = scratch(QStringLiteral("publisher.key"));
        const QString pub = scratch(QStringLiteral("publisher.pem"));
        // The order matters: the second command derives the public key from the file the first one
        // writes.
        if (!authority
            || !openssl({ QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                QStringLiteral("EC"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-out"), key })
            || !openssl({ QStringLiteral("pkey"), QStringLiteral("-in"), key,
                QStringLiteral("-pubout"), QStringLiteral("-out"), pub })) {
            error = QStringLiteral("no CA or key: %1").arg(error);
            return;
        }
        // Offers version 1.0.3, above the 1.0.2 passed to the application below, with a size of
        // 67108864 bytes.
        CLocalFixture fixture;
        fixture.loadJson(R"({"update": {"latestVersion": {"version": "1.0.3"},
            "installer": {"size": )"
            + QByteArray::number(kInstallerBytes) + "}}}");
        // The one token accepted here has to match the last entry given to SetArguments.
        service = std::make_unique<CLocalUpdateService>(fixture, [](const QString &token) {
            return token == "bench-token" ? QStringLiteral("u") : QString();
        });
        // The service signs with the private half; the public half goes into update.ini as
        // PublisherKey, so the two must come from the same pair.
        service->setSigningKeyFile(key);
        http.addService(service.get());
        if (!http.listenHttps(authority->serverCertPath(), authority->serverKeyPath(), 0, &error))
            return;
        caPath = authority->caPath();

        // The trailing slash is needed, since the file names are appended directly.
        const QString program = scratch(QStringLiteral("Program/Liftgate/"));
        QDir().mkpath(program + QStringLiteral("lang/en-US"));
        QFile ini(program + QStringLiteral("update.ini"));
        QFile profile(program + QStringLiteral("lang/en-US/common.xaml"));
        if (!ini.open(QIODevice::WriteOnly) || !profile.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("cannot write the program folder");
            return;
        }
        ini.write("[Setting]\nPublisherKey=" + pub.toUtf8() + "\nCACertificates=" + caPath.toUtf8()
            + "\n");
        // Closing flushes the text to disk before InitInstance runs.
        ini.close();
        profile.write("<ResourceDictionary><sys:String x:Key=\"LanguageName\">English"
                      "</sys:String></ResourceDictionary>\n");
        profile.close();
        app = std::make_unique<CMainApp>();
        app->SetProgramDir(program);
        app->SetArguments({ QStringLiteral("Liftgate"), QStringLiteral("VelkaConnectUpdate"),
            QStringLiteral("Velka"), QStringLiteral("1.0.2"), QStringLiteral("/enu"),
            QStringLiteral("0"), QStringLiteral("0"), http.httpsUrl(QStringLiteral("/mam-api/")),
            QStringLiteral("bench-token") });
        app->InitInstance();
        engine = app->Engine();
        int checked = 0;
        // CheckVersion talks to the server living on this thread, so it has to run through aside.
        // With no engine, checked stays 0 and the set-up is reported as failed.
        if (engine)
            aside([&] { checked = engine->CheckVersion(); });
        if (!checked || engine->ServerVersion().isEmpty())
            error = QStringLiteral("the check failed");
        else
            engine->SetProgressDialog(&progress);
    }
    ~Setup()
    {
        // app is null when the constructor returned early.
        if (app)
            app->ExitInstance();
    }

    LocalHttpServer http;
    std::unique_ptr<CLocalUpdateService> service;
    std::unique_ptr<CMainApp> app;
    // Borrowed from app, which has to outlive its use.
    CAppVersion *engine = nullptr;
    ProgressSink progress;
    QString caPath;
    QString error;
};

Setup &setup()
{
    // Built on the first call, from inside a benchmark and so after main has made the
    // QApplication. Both benchmarks share it, and a failed set-up is not tried again.
    static Setup s;
    return s;
}

void BM_DownloadInstaller(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    for (auto _ : state) {
        // Removing the previous files is not timed, and each download starts without them. On the
        // first pass there may be nothing to remove, so the results are ignored.
        state.PauseTiming();
        QFile::remove(s.engine->InstallerPath());
        QFile::remove(s.engine->SignaturePath());
        state.ResumeTiming();
        int result = 0;
        aside([&] { result = s.engine->DownloadInstaller(); });
        // Delivers progress events still queued when the worker ended, before the next iteration.
        QCoreApplication::processEvents();
        if (result != 1) {
            state.SkipWithError("the download failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kInstallerBytes);
    // posted is not reset between runs, so this is the total since the set-up, not a figure per
    // download.
    state.counters["progress"] = double(s.progress.posted);
}

// libcurl expects the number of bytes handled and aborts the transfer on any other value, so a
// short write, as on a full disk, fails the download.
size_t writeToFile(char *data, size_t size, size_t count, void *file)
{
    return std::fwrite(data, size, count, static_cast<FILE *>(file)) * size;
}

void BM_PlainCurl(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    // Taking the address from the engine keeps both benchmarks on the same file.
    const QByteArray url = s.engine->BundleUrl().toUtf8();
    const QByteArray ca = QFile::encodeName(s.caPath);
    const QByteArray path = QFile::encodeName(scratch(QStringLiteral("plain.exe")));
    for (auto _ : state) {
        bool ok = false;
        aside([&] {
            FILE *file = std::fopen(path.constData(), "wb");
            // A new handle each time means a new connection and TLS handshake in every iteration.
            CURL *curl = curl_easy_init();
            curl_easy_setopt(curl, CURLOPT_URL, url.constData());
            curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
            // The transfer runs on a worker thread, where libcurl must not use signals for its
            // timeouts.
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
            long status = 0;
            // curl_easy_perform also returns CURLE_OK for an error page such as a 404, hence the
            // separate look at the status.
            ok = curl_easy_perform(curl) == CURLE_OK
                && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK
                && status == 200;
            curl_easy_cleanup(curl);
            // fclose stands first so that the file is closed even after a failed transfer; it also
            // reports buffered data that could not be written.
            ok = std::fclose(file) == 0 && ok;
        });
        if (!ok) {
            state.SkipWithError("the plain download failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kInstallerBytes);
}

} // namespace

// The work happens on another thread, so the wall clock is measured rather than this thread's CPU
// time.
BENCHMARK(BM_DownloadInstaller)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCurl)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // The application's folders, its lock and its data lie in the scratch folder.
    const QByteArray root = QFile::encodeName(kxbench::tempDir().path());
    // The environment is set before QApplication and the engine exist, so both see these folders
    // from the start.
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_RUNTIME_DIR", root + "/run");
    QDir().mkpath(QString::fromUtf8(root + "/run"));
    // The XDG rules require a runtime folder that only its owner can access.
    QFile::setPermissions(
        QString::fromUtf8(root + "/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Done while there is still one thread, before aside starts its workers.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QApplication app(argc, argv);
    return kxbench::runBenchmarks(argc, argv,
        { { "64 MB installer: DownloadInstaller / plain libcurl", "BM_DownloadInstaller",
            "BM_PlainCurl", "", 1.25 } });
}
