// The cold start of Liftgate in mode 0, from the process's start to the first paint of its main
// window (the line it writes then), beside a bare Qt program showing an empty frameless
// translucent dialog, both on an X server of their own.
#include "KxBenchDisplay.h"
#include "KxBenchRatios.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QString g_install;

// Starts the program and waits for the marker on its output; the time it took, in seconds
// (negative when the marker did not come). The program is ended afterwards.
double timedStart(const QString &program, const QStringList &arguments, const QByteArray &marker,
    const QProcessEnvironment &environment)
{
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    run.start(program, arguments);
    if (!run.waitForStarted(30000))
        return -1;
    QByteArray seen;
    double took = -1;
    while (run.state() == QProcess::Running && clock.elapsed() < 30000) {
        run.waitForReadyRead(50);
        seen += run.readAll();
        if (seen.contains(marker)) {
            took = clock.nsecsElapsed() / 1e9;
            break;
        }
    }
    run.kill();
    run.waitForFinished(10000);
    return took;
}

QProcessEnvironment environment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("liftgate.info=true"));
    return env;
}

void BM_LiftgateStart(benchmark::State &state)
{
    QTemporaryDir root;
    QDir().mkpath(root.path() + QStringLiteral("/run"));
    QFile::setPermissions(root.path() + QStringLiteral("/run"),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList arguments { QStringLiteral("VelkaConnectUpdate"), QStringLiteral("Velka"),
        QStringLiteral("1.0.2"), QStringLiteral("/enu"), QStringLiteral("0"), QStringLiteral("0"),
        QStringLiteral("http://127.0.0.1:1/mam-api/"), QStringLiteral("token") };
    for (auto _ : state) {
        const double took = timedStart(g_install + QStringLiteral("/Liftgate"), arguments,
            "the main window is painted", environment(root.path()));
        if (took < 0) {
            state.SkipWithError("Liftgate did not paint its window");
            return;
        }
        state.SetIterationTime(took);
    }
}

void BM_BareDialog(benchmark::State &state)
{
    QTemporaryDir root;
    for (auto _ : state) {
        const double took = timedStart(
            QStringLiteral(KX_BARE_DIALOG), {}, "the dialog is painted", environment(root.path()));
        if (took < 0) {
            state.SkipWithError("the bare dialog did not paint");
            return;
        }
        state.SetIterationTime(took);
    }
}

} // namespace

BENCHMARK(BM_LiftgateStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_BareDialog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char **argv)
{
    if (!kxbench::runOnDisplayOfItsOwn(argc, argv, KX_RUN_XVFB, "KX_BENCH_LIFTGATE_DISPLAY"))
        return 1;
    QCoreApplication app(argc, argv);
    g_install = QStringLiteral(KX_LIFTGATE_DIR);
    return kxbench::runBenchmarks(argc, argv,
        { { "Liftgate's cold start to its first paint / a bare Qt dialog's", "BM_LiftgateStart",
            "BM_BareDialog", "", 3.0 } });
}
