// The client's cold start: from the start of the process to the first paint of the login (no
// saved login), beside a bare Qt program that shows an empty frameless QDialog, alternated on
// one X server of its own in the same run. The ratio of the medians is the figure.
#include "KxBenchDisplay.h"
#include "KxBenchRatios.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPaintEvent>

namespace {

// The bare program: this very executable with --bare-dialog.
class BareDialog : public QDialog
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QDialog::paintEvent(event);
        if (!m_painted) {
            m_painted = true;
            std::fputs("kx-first-paint\n", stdout);
            std::fflush(stdout);
        }
    }

private:
    bool m_painted = false;
};

int runBareDialog(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareDialog dialog;
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog.resize(438, 338);
    dialog.show();
    return app.exec();
}

struct Installation
{
    QTemporaryDir dir;
    QString program;
    bool ok = false;

    Installation()
    {
        const QString programDir = dir.path() + QStringLiteral("/program");
        QDir().mkpath(programDir + QStringLiteral("/settings"));
        program = programDir + QStringLiteral("/VelkaConnect");
        QFile::copy(QStringLiteral(KX_CLIENT_PROGRAM), program);
        QFile::setPermissions(program, QFile::permissions(QStringLiteral(KX_CLIENT_PROGRAM)));
        QDir().mkpath(programDir + QStringLiteral("/i18n"));
        for (const QString &qm : QDir(QStringLiteral(KX_CLIENT_I18N_DIR)).entryList({ "*.qm" }))
            QFile::copy(QStringLiteral(KX_CLIENT_I18N_DIR) + QLatin1Char('/') + qm,
                programDir + QStringLiteral("/i18n/") + qm);
        QFile ini(programDir + QStringLiteral("/settings/sys_prod.ini"));
        // Nothing listens on port 1: no login is tried without a saved one anyway.
        ok = ini.open(QIODevice::WriteOnly)
            && ini.write("[sys]\nAppKey=velka-bench\n[network]\nmsg_server_ip=127.0.0.1\n"
                         "msg_server_port=1\n")
                > 0;
    }
};

Installation &installation()
{
    static Installation install;
    return install;
}

// Starts the program and waits for its first-paint line; the time from the start, in seconds.
double timeToFirstPaint(const QString &program, const QStringList &arguments, bool *ok)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KX_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    const QString home = installation().dir.path() + QStringLiteral("/home");
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    // A desktop session's runtime folder, as every session has (without one Qt warns at the
    // first look-up, which a desktop never sees).
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(
        runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray out;
    bool painted = false;
    while (!painted && process.waitForReadyRead(20000)) {
        out += process.readAllStandardOutput();
        painted = out.contains("kx-first-paint");
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    process.kill();
    process.waitForFinished(10000);
    *ok = painted;
    return seconds;
}

QString self;

void BM_BareDialogFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        bool ok = false;
        state.SetIterationTime(timeToFirstPaint(self, { QStringLiteral("--bare-dialog") }, &ok));
        if (!ok)
            state.SkipWithError("the bare dialog did not paint");
    }
}

void BM_ClientLoginFirstPaint(benchmark::State &state)
{
    if (!installation().ok) {
        state.SkipWithError("no installation");
        return;
    }
    for (auto _ : state) {
        bool ok = false;
        state.SetIterationTime(timeToFirstPaint(installation().program, {}, &ok));
        if (!ok)
            state.SkipWithError("the login did not paint");
    }
}

BENCHMARK(BM_BareDialogFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ClientLoginFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--bare-dialog") == 0)
            return runBareDialog(argc, argv);
    // A display of its own, shared by both programs.
    if (!kxbench::runOnDisplayOfItsOwn(argc, argv, KX_RUN_XVFB, "KX_BENCH_COLDSTART_DISPLAY"))
        return 1;
    QCoreApplication app(argc, argv);
    self = QCoreApplication::applicationFilePath();
    return kxbench::runBenchmarks(argc, argv,
        { { "cold start to the login's first paint vs a bare frameless QDialog",
            "BM_ClientLoginFirstPaint", "BM_BareDialogFirstPaint", "", 2.0 } });
}
