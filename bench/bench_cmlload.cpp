// A gallery window of 200 controls loaded from markup with its resource dictionaries: parsing,
// the element objects, the controls and the first paint into the back buffer, beside the same
// markup parsed into a listener that only records, plus the same pictures drawn with QPainter.
// The ratio is printed at the end.
#include "KxBenchRatios.h"
#include "RecordingCmlListener.h"

#include "updater/skin/CCmlController.h"
#include "updater/skin/CCmlParser.h"
#include "updater/skin/CxSkinDialog.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinImageCache.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <vector>

namespace {

// The count fits the 800 by 600 window: ten columns and twenty rows, the last cell starting at
// 712, 561 and ending at 782, 585. A larger count adds rows, and an eleventh block of twenty would
// run past the bottom edge.
constexpr int kControls = 200;

struct Picture
{
    const char *file;
    int width;
    int height;
    // Read as 0xAARRGGBB. Every entry in the table has alpha FF, so the pictures are opaque.
    QRgb colour;
};

// The order matters: BM_RecordAndPaint picks its pictures from this table by index, such as 3 for
// off.png and 7 for thumb.png. Add new entries at the end, or change those indices too.
const Picture kPictures[] = {
    { "bg.png", 800, 600, 0xFF505050 },
    { "btn.png", 60, 24, 0xFF2050E0 },
    { "over.png", 60, 24, 0xFF20C040 },
    { "off.png", 16, 16, 0xFFF0F0F0 },
    { "on.png", 16, 16, 0xFFF0D000 },
    { "bar.png", 100, 6, 0xFF808080 },
    { "fill.png", 100, 6, 0xFF00B000 },
    { "thumb.png", 10, 16, 0xFF0000C0 },
    { "icon.png", 24, 24, 0xFFC08040 },
};

// Ends with a slash, since file names are appended to it directly. main sets it before makeSkin
// and before any benchmark runs.
QString g_folder;

// A file that can't be opened is skipped silently. The parent folder must already exist, because
// QFile does not create it.
void write(const QString &name, const QByteArray &bytes)
{
    QFile file(g_folder + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Where each control of the gallery goes, and which picture it shows.
struct Placed
{
    // 0 is a button, 1 a check box, 2 a radio button, 3 a slider and 4 an image, as the switch in
    // galleryMarkup reads it.
    int kind;
    QRect rect;
};

// Both the markup and the QPainter side take their positions from here, so a change to the grid
// moves the two together.
std::vector<Placed> layout()
{
    std::vector<Placed> out;
    for (int i = 0; i < kControls; ++i) {
        const int kind = i % 5;
        // For i = 57 the column is 7 and the row 5, so the cell starts at 10 + 7 * 78 = 556 and 10
        // + 5 * 29 = 155. Its kind is 57 % 5 = 2, which gives a 16 by 16 radio button.
        const QRect cell(10 + (i % 10) * 78, 10 + (i / 10) * 29, 70, 24);
        const QSize size = kind == 0 ? QSize(60, 24)
            : kind == 1 || kind == 2 ? QSize(16, 16)
            : kind == 3              ? QSize(70, 16)
                                     : QSize(24, 24);
        out.push_back({ kind, QRect(cell.topLeft(), size) });
    }
    return out;
}

// Only the slider writes a width and height. For the other kinds the size in the layout serves the
// painted side alone.
QByteArray galleryMarkup()
{
    QByteArray markup = "<Window Name=\"Gallery\" Width=\"800\" Height=\"600\" "
                        "Background.Image=\"bg.png\">";
    int n = 0;
    for (const Placed &p : layout()) {
        const QByteArray place = " Name=\"c" + QByteArray::number(n++) + "\" Left=\""
            + QByteArray::number(p.rect.left()) + "\" Top=\"" + QByteArray::number(p.rect.top())
            + "\"";
        switch (p.kind) {
        // The button names no picture itself: the style Plain, defined in Styles/Button.cml,
        // supplies them.
        case 0:
            markup += "<Button" + place + " Style=\"Plain\" Text=\"OK\"/>";
            break;
        case 1:
            markup += "<CheckBox" + place
                + " Image.Uncheck.Normal=\"off.png\" "
                  "Image.Check.Normal=\"on.png\"/>";
            break;
        case 2:
            markup += "<RadioButton" + place
                + " GroupName=\"g\" Image.Uncheck.Normal=\"off.png\" "
                  "Image.Check.Normal=\"on.png\"/>";
            break;
        case 3:
            markup += "<Slider" + place
                + " Width=\"70\" Height=\"16\" Orientation=\"Horizontal\" "
                  "Pos=\"40\" Image.Bar.Normal=\"bar.png\" "
                  "Image.Bar.Color=\"fill.png\" "
                  "Image.Thumb.Normal=\"thumb.png\"/>";
            break;
        default:
            markup += "<Image" + place + " Source=\"icon.png\"/>";
            break;
        }
    }
    return markup + "</Window>";
}

void makeSkin()
{
    for (const Picture &p : kPictures) {
        QImage image(p.width, p.height, QImage::Format_ARGB32);
        image.fill(p.colour);
        image.save(g_folder + QLatin1String(p.file));
    }
    write(QStringLiteral("DesignDictResource.cml"),
        "<ResourceDictionary.MergedDictionaries>"
        "<ResourceDictionary Source=\"Styles/Button.cml\"/>"
        "</ResourceDictionary.MergedDictionaries>");
    // The folder has to exist before the next write, which would otherwise leave no style file and
    // report nothing.
    QDir().mkpath(g_folder + QStringLiteral("Styles"));
    write(QStringLiteral("Styles/Button.cml"),
        "<Button.Resources><Setter Property=\"FontSize\" Value=\"12\"/>"
        "<Style Key=\"Plain\"><Setter Property=\"Image.Normal\" Value=\"btn.png\"/>"
        "<Setter Property=\"Image.MouseOver\" Value=\"over.png\"/></Style></Button.Resources>");
    write(QStringLiteral("Gallery.cml"), galleryMarkup());
}

void BM_LoadGalleryWindow(benchmark::State &state)
{
    ICmlController *controller = CreateCmlController();
    const QString path = g_folder + QStringLiteral("Gallery.cml");
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<CxSkinDialog>();
        // Creating the bare window and destroying it again both happen with the timer paused, so
        // the figure covers loading, object creation and painting only.
        dialog->Create(0, nullptr);
        state.ResumeTiming();
        controller->LoadWindow(path, dialog.get(), nullptr);
        dialog->CreateObject();
        dialog->RepaintBuffer(dialog->CLayerWnd::GetClientRect(), true);
        benchmark::DoNotOptimize(dialog->GetBufferBitmap());
        state.PauseTiming();
        dialog->DestroyWindow();
        dialog.reset();
        state.ResumeTiming();
    }
    controller->Release();
}
BENCHMARK(BM_LoadGalleryWindow)->Unit(benchmark::kMillisecond);

// The markup alone: parse, elements and controls, without the window's shape and paint.
void BM_LoadGalleryMarkup(benchmark::State &state)
{
    ICmlController *controller = CreateCmlController();
    const QString path = g_folder + QStringLiteral("Gallery.cml");
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<CxSkinDialog>();
        dialog->Create(0, nullptr);
        state.ResumeTiming();
        // CreateObject and RepaintBuffer are not called here, which is what sets this apart from
        // BM_LoadGalleryWindow.
        benchmark::DoNotOptimize(controller->LoadWindow(path, dialog.get(), nullptr));
        state.PauseTiming();
        dialog->DestroyWindow();
        dialog.reset();
        state.ResumeTiming();
    }
    controller->Release();
}
BENCHMARK(BM_LoadGalleryMarkup)->Unit(benchmark::kMillisecond);

void BM_RecordOnly(benchmark::State &state)
{
    const QString path = g_folder + QStringLiteral("Gallery.cml");
    for (auto _ : state) {
        RecordingCmlListener listener;
        CCmlParser parser(&listener);
        parser.SetBasePath(g_folder);
        parser.LoadResources(g_folder + QStringLiteral("DesignDictResource.cml"));
        // The root holds a pointer to the listener's log, so it is declared after the listener and
        // destroyed before it.
        RecordingCmlObject root(QStringLiteral("Window"), nullptr, &listener.log);
        benchmark::DoNotOptimize(parser.Parse(path, &root, nullptr));
    }
}
BENCHMARK(BM_RecordOnly)->Unit(benchmark::kMillisecond);

void BM_RecordAndPaint(benchmark::State &state)
{
    std::vector<QImage> pictures;
    for (const Picture &p : kPictures)
        pictures.emplace_back(g_folder + QLatin1String(p.file));
    // The same format as the buffer, converted ahead of the loop, so neither decoding nor
    // conversion is timed.
    for (QImage &image : pictures)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::vector<Placed> placed = layout();
    const QString path = g_folder + QStringLiteral("Gallery.cml");
    QImage buffer(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        RecordingCmlListener listener;
        CCmlParser parser(&listener);
        parser.SetBasePath(g_folder);
        parser.LoadResources(g_folder + QStringLiteral("DesignDictResource.cml"));
        RecordingCmlObject root(QStringLiteral("Window"), nullptr, &listener.log);
        benchmark::DoNotOptimize(parser.Parse(path, &root, nullptr));
        QPainter painter(&buffer);
        // The background is copied over the whole buffer without blending, which wipes what the
        // previous iteration drew.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, pictures[0]);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const Placed &p : placed) {
            switch (p.kind) {
            case 0:
                painter.drawImage(p.rect, pictures[1]);
                break;
            case 1:
            case 2:
                painter.drawImage(p.rect, pictures[3]);
                break;
            case 3:
                // The 6 pixel bar is centred in the slider's 16 pixels: (16 - 6) / 2 = 5.
                painter.drawImage(QRect(p.rect.left(), p.rect.top() + 5, 70, 6), pictures[5]);
                // Pos 40 is taken as 40 percent: 28 of the 70 pixels drawn, from the first 40 of
                // the picture's 100.
                painter.drawImage(
                    QRect(p.rect.left(), p.rect.top() + 5, 28, 6), pictures[6], QRect(0, 0, 40, 6));
                // The thumb can travel 70 - 10 = 60 pixels, and 40 percent of that is 24.
                painter.drawImage(QRect(p.rect.left() + 24, p.rect.top(), 10, 16), pictures[7]);
                break;
            default:
                painter.drawImage(p.rect, pictures[8]);
                break;
            }
        }
        painter.end();
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(BM_RecordAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The allocator's own thresholds move with what was freed before (a freed window picture
    // raises them), so one side ran with its pictures in fresh pages and the other without,
    // by chance of order. Fixed, both sides keep the pages they freed.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    // Must be set before QApplication is built, which reads it. A platform chosen by the caller is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Deletes the folder when main returns, so it must outlive the benchmarks.
    QTemporaryDir folder;
    g_folder = folder.path() + QLatin1Char('/');
    SkinHooks hooks;
    // A relative name such as btn.png is looked up in the temporary folder; an absolute path
    // passes unchanged.
    hooks.skinFilePath = [](const QString &path) {
        return path.startsWith(QLatin1Char('/')) ? path : g_folder + path;
    };
    SkinHooks::Install(hooks);
    makeSkin();
    // This machine's speed drifts with its neighbours' load by more than the goal's margin: each
    // side run once, at different moments, gave 1.3 to 2.0. Unless told otherwise the program
    // runs both sides nine times in a shuffled order and compares their medians.
    std::vector<char *> arguments(argv, argv + argc);
    bool repeated = false;
    // A caller who gives a repetition count gets none of the four defaults below.
    for (int i = 1; i < argc; ++i)
        repeated = repeated || QByteArray(argv[i]).startsWith("--benchmark_repetitions");
    // Writable arrays, because the argument list holds char pointers. They must stay alive until
    // runBenchmarks returns.
    char repetitions[] = "--benchmark_repetitions=9";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    char minTime[] = "--benchmark_min_time=0.2";
    if (!repeated)
        arguments.insert(arguments.begin() + 1, { repetitions, interleaving, aggregates, minTime });
    // Counted before the closing null is added, as argc leaves it out.
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    // The benchmark names are plain strings, so renaming a function means changing its name here
    // as well.
    const int result = kxbench::runBenchmarks(count, arguments.data(),
        {
            { "LoadWindow of 200 controls and the first paint / recording parse and QPainter",
                "BM_LoadGalleryWindow", "BM_RecordAndPaint", "", 1.5 },
            { "the markup alone: elements and controls / recording parse", "BM_LoadGalleryMarkup",
                "BM_RecordOnly", "", 0 },
        });
    // The result is held back so that the cache and the hooks are cleared while the application
    // object still exists.
    ReleaseSkinImageCache();
    SkinHooks::Install(SkinHooks());
    return result;
}
