// Filling a custom-expression page of 200 pictures: its loader thread decodes the files and
// the grid builds a cell for each (the drain interval at 0, so the grid takes the cells as fast
// as the event loop turns), beside decoding the same files with QImageReader on one thread.
// The ratio is printed at the end.
#include "KxBenchRatios.h"

#include "input/CKXEMotionPanel.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPictures = 200;

// 200 pictures of the size users keep as expressions, with enough detail that decoding them
// is real work.
const QStringList &pictureFiles()
{
    static QTemporaryDir dir;
    static QStringList files;
    if (!files.isEmpty())
        return files;
    QRandomGenerator random(44);
    for (int i = 0; i < kPictures; ++i) {
        QImage image(120, 120, QImage::Format_ARGB32);
        image.fill(QColor(random.bounded(256), random.bounded(256), random.bounded(256)));
        QPainter painter(&image);
        for (int n = 0; n < 60; ++n) {
            painter.setBrush(QColor(random.bounded(256), random.bounded(256), random.bounded(256)));
            painter.drawEllipse(random.bounded(110), random.bounded(110), 4 + random.bounded(30),
                4 + random.bounded(30));
        }
        painter.end();
        const QString path = dir.filePath(QStringLiteral("%1.png").arg(i, 3, 10, QLatin1Char('0')));
        image.save(path);
        files << path;
    }
    return files;
}

bool filled(const CKXEMotionPanel &page)
{
    return !page.isLoaderRunning() && page.queuedCells() == 0;
}

void BM_FillCustomPage(benchmark::State &state)
{
    const QStringList &files = pictureFiles();
    CKXEMotionPanel::setDrainInterval(0);
    for (auto _ : state) {
        auto *page = new CKXEMotionPanel(files, CKXEMotionPanel::Custom);
        page->StartLoad();
        while (!filled(*page))
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (page->cellWidget((kPictures - 1) / 7, (kPictures - 1) % 7) == nullptr)
            state.SkipWithError("the page lacks cells");
        state.PauseTiming();
        delete page;
        state.ResumeTiming();
    }
    state.counters["pictures"] = kPictures;
}
BENCHMARK(BM_FillCustomPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainImageReader(benchmark::State &state)
{
    const QStringList &files = pictureFiles();
    for (auto _ : state) {
        for (const QString &path : files) {
            QImageReader reader(path);
            QImage image = reader.read();
            benchmark::DoNotOptimize(image.constBits());
        }
    }
    state.counters["pictures"] = kPictures;
}
BENCHMARK(BM_PlainImageReader)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return kxbench::runBenchmarks(argc, argv,
        {
            { "fill a custom page of 200 pictures / QImageReader", "BM_FillCustomPage",
                "BM_PlainImageReader", "", 2.0 },
        });
}
