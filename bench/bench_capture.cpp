// Opening the screen capture (the grab of the whole desktop and its dimmed copy) on a wide X
// server of its own, beside a bare grab of the same rectangle and its conversion to an image.
#include "KxBenchRatios.h"
#include "tools/CScreenCapture.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void BM_OpenCapture(benchmark::State &state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        auto *capture = new CScreenCapture;
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        delete capture;
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_OpenCapture)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareGrab(benchmark::State &state)
{
    const QRect desktop = QApplication::desktop()->geometry();
    for (auto _ : state) {
        const auto start = Clock::now();
        const QImage image
            = QGuiApplication::primaryScreen()
                  ->grabWindow(0, desktop.left(), desktop.top(), desktop.width(), desktop.height())
                  .toImage();
        benchmark::DoNotOptimize(image.constBits());
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_BareGrab)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A display of its own, as wide as two screens side by side.
    if (!qEnvironmentVariableIsSet("KX_BENCH_CAPTURE_DISPLAY")) {
        qputenv("KX_BENCH_CAPTURE_DISPLAY", "1");
        std::vector<char *> arguments { const_cast<char *>(KX_RUN_XVFB),
            const_cast<char *>("3840x1080") };
        for (int i = 0; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        execv(KX_RUN_XVFB, arguments.data());
        std::perror("bench_capture: run-xvfb.sh");
        return 1;
    }
    QApplication app(argc, argv);
    return kxbench::runBenchmarks(argc, argv,
        { { "opening the capture / bare grabWindow and toImage, 3840 x 1080", "BM_OpenCapture",
            "BM_BareGrab", "", 1.5 } });
}
