// A report list of 10,000 items over a test data source, scrolled one wheel notch at a time:
// each notch repaints the list's area into the dialog's back buffer (background, visible rows
// with their pictures and texts, header, slider). Beside it the same visible rows' texts and
// pictures drawn straight with QPainter. The ratio is printed at the end.
#include "KxBenchRatios.h"
#include "ListTestSource.h"

#include "platform/draw/CDrawImage.h"
#include "updater/skin/CCmlController.h"
#include "updater/skin/CxSkinDialog.h"
#include "updater/skin/CxSkinListCtrl.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinImageCache.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kItems = 10000;
// The width and height are repeated as text in the list.cml markup below, and the two must agree
// for both sides to paint the same area.
constexpr int kWidth = 360;
constexpr int kHeight = 260;
constexpr int kRow = 20;
// Two rows per notch.
constexpr int kNotch = 40;

// Set in main before any benchmark runs. It ends with a slash, since file names are appended to it
// directly.
QString g_folder;

void picture(const QString &name, int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(g_folder + name, "PNG");
}

void BM_ScrollReportList(benchmark::State &state)
{
    auto dialog = std::make_unique<CxSkinDialog>();
    dialog->Create(0, nullptr);
    dialog->SetWindowWidth(400);
    dialog->SetWindowHeight(300);
    dialog->CreateObject();
    ICmlController *controller = CreateCmlController();
    QFile file(g_folder + QStringLiteral("list.cml"));
    file.open(QIODevice::WriteOnly);
    file.write("<Window Name=\"Bench\"><ListCtrl Name=\"l\" Left=\"20\" Top=\"20\" Width=\"360\" "
               "Height=\"260\" List.Background=\"#FFF8F8F8\" FontSize=\"11\" "
               "Foreground=\"#FF000000\"/></Window>");
    // Puts the markup on disk before LoadWindow reads it; file itself stays in scope until the
    // function ends.
    file.close();
    controller->LoadWindow(file.fileName(), dialog.get(), nullptr);
    // The list is the only element inside the Window markup, hence child 0.
    auto *list = dynamic_cast<CxSkinListCtrl *>(dialog->GetChildAt(0));
    // The list is given a pointer to this local, so the dialog has to be gone before source is.
    ListTestSource source(kItems);
    source.image = LoadSkinImage(g_folder + QStringLiteral("icon.png"), true);
    list->SetScrollBarSkin(1, g_folder + QStringLiteral("track.png"),
        g_folder + QStringLiteral("thumb.png"), g_folder + QStringLiteral("button.png"),
        g_folder + QStringLiteral("button.png"));
    list->SetViewMode(0);
    list->SetGrouping(false);
    list->SetColumnCount(2);
    list->SetColumn(0, true, 220, QStringLiteral("Name"));
    list->SetColumn(1, true, 100, QStringLiteral("Size"));
    list->SetDataSource(&source, nullptr);
    // The layout and a first mouse move, at a point inside the list, are done here so that they
    // stay out of the measured loop.
    list->Relayout(0, 0);
    list->OnMouseMove(0, 100, 100);
    for (auto _ : state) {
        // When ScrollBy returns false the list is put back to the top, so the loop can run for any
        // number of iterations.
        if (!list->ScrollBy(-kNotch, 1, true))
            list->SetScrollPosition(0, 1);
    }
    state.counters["paints"] = double(source.paints);
    dialog->DestroyWindow();
    // Explicit because locals die in reverse order: source was declared after dialog and would
    // otherwise be destroyed while the dialog still existed.
    dialog.reset();
    controller->Release();
}
BENCHMARK(BM_ScrollReportList)->Unit(benchmark::kMicrosecond);

// The same rows drawn straight: background, the visible rows' pictures and two texts each, the
// header titles, into a picture of the list's size.
void BM_PaintRowsWithQPainter(benchmark::State &state)
{
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const QImage icon(g_folder + QStringLiteral("icon.png"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    int scroll = 0;
    // The header row plus all rows less the visible height: 20 + 200,000 - 260 = 199,760.
    const int maximum = kRow + kItems * kRow - kHeight;
    for (auto _ : state) {
        // Goes back to the top once another notch would pass the maximum. 199,760 is a multiple of
        // 40, so the last position is reached exactly after 4,994 notches.
        scroll = scroll + kNotch > maximum ? 0 : scroll + kNotch;
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.fillRect(QRect(0, 0, kWidth, kHeight), QColor(0xF8, 0xF8, 0xF8));
        painter.setFont(font);
        // Leaves out the right 10 pixels, the width of the slider pictures. The background is
        // filled before this, so it still covers the full width.
        painter.setClipRect(QRect(0, 0, kWidth - 10, kHeight));
        // The header takes the first row's height, so the row at the very top is one less than
        // scroll / kRow. At scroll 400 that is row 19 with top 0, and the loop stops at row 32,
        // whose top is 260. At scroll 0 the result would be -1, hence the max.
        const int first = std::max(scroll / kRow - 1, 0);
        for (int i = first; i < kItems; ++i) {
            const int top = kRow + i * kRow - scroll;
            if (top >= kHeight)
                break;
            if (top + kRow <= 0)
                continue;
            // Centres the 16-pixel icon in the 20-pixel row: (20 - 16) / 2 = 2.
            painter.drawImage(QPoint(0, top + 2), icon);
            // Starts right of the icon and stops 5 pixels short of the second column at 220.
            painter.drawText(QRect(icon.width(), top, 220 - icon.width() - 5, kRow),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                QStringLiteral("item %1").arg(i));
            painter.drawText(
                QRect(220, top, 95, kRow), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("c1"));
        }
        painter.drawText(QRect(0, 0, 220, kRow), Qt::AlignCenter, QStringLiteral("Name"));
        painter.drawText(QRect(220, 0, 100, kRow), Qt::AlignCenter, QStringLiteral("Size"));
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintRowsWithQPainter)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Deletes the folder when main returns, after all benchmarks have read from it.
    QTemporaryDir folder;
    g_folder = folder.path() + QLatin1Char('/');
    SkinHooks hooks;
    // Absolute paths pass unchanged and others are taken from the folder. g_folder is read at each
    // call, not captured.
    hooks.skinFilePath = [](const QString &path) {
        return path.startsWith(QLatin1Char('/')) ? path : g_folder + path;
    };
    SkinHooks::Install(hooks);
    QFile dictionary(g_folder + QStringLiteral("DesignDictResource.cml"));
    dictionary.open(QIODevice::WriteOnly);
    dictionary.write("<ResourceDictionary/>");
    dictionary.close();
    picture(QStringLiteral("icon.png"), 16, 16, 0xFF2080C0);
    picture(QStringLiteral("track.png"), 10, 40, 0xFF909090);
    picture(QStringLiteral("thumb.png"), 10, 12, 0xFF303030);
    picture(QStringLiteral("button.png"), 10, 10, 0xFF606060);
    // Kept in a variable so that the picture cache and the hooks are cleared after the benchmarks
    // but while the QApplication still exists.
    const int result = kxbench::runBenchmarks(argc, argv,
        { { "a notch of a 10,000-item report list repainted / its rows drawn with QPainter",
            "BM_ScrollReportList", "BM_PaintRowsWithQPainter", "", 1.5 } });
    ReleaseSkinImageCache();
    SkinHooks::Install(SkinHooks());
    return result;
}
