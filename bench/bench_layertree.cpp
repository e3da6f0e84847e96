// The layer tree's repaint of a 600 x 400 skinned dialog of twenty 80 x 24 controls, each
// drawing its picture: one control repainted through the clip into the back buffer beside the
// whole tree redrawn, and the whole tree beside the same background and pictures drawn directly
// with QPainter. The ratios are printed at the end.
#include "KxBenchRatios.h"

#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/CxSkinDialog.h"
#include "updater/skin/SkinDraw.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kControls = 20;

// Control 19 peaks at 192, 172 and 239 for red, green and blue, so no channel passes 255. The two
// outer columns on each side are opaque and the rest has alpha 230, so drawing a picture needs
// real blending.
QImage controlPicture(int i)
{
    QImage image(80, 24, QImage::Format_ARGB32_Premultiplied);
    // setPixel stores the value as given in a premultiplied image, hence the qPremultiply on each
    // colour.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x)
            image.setPixel(x, y,
                qPremultiply(qRgba(40 + i * 8, 80 + y * 4, 160 + x, x < 2 || x >= 78 ? 255 : 230)));
    return image;
}

// A control as a button draws itself: its picture fitted to its rectangle.
class PictureCtrl : public CxSkinCtrl
{
public:
    explicit PictureCtrl(const QImage &picture)
        : m_picture(picture)
    {
    }
    // The clip rectangle is ignored here: the whole picture is drawn at each call, and limiting
    // the output is left to the DC.
    void Draw(CDrawDC *dc, const SkinRect *) override
    {
        CDrawGraphics graphics(dc);
        DrawImageStretched(
            &graphics, &m_picture, 0, 0, m_rect.Width(), m_rect.Height(), 0, 0, false);
    }

private:
    CDrawImage m_picture;
};

// Lays the controls out in rows of five. Control 7 is in column 2, row 1, at (252, 120); control
// 19 ends at (564, 324), still inside the 600 x 400 dialog.
QRect place(int i)
{
    return QRect(20 + (i % 5) * 116, 30 + (i / 5) * 90, 80, 24);
}

struct Tree
{
    CxSkinDialog dialog;
    std::vector<PictureCtrl *> controls;

    Tree()
    {
        dialog.Create(0, nullptr);
        dialog.SetWindowWidth(600);
        dialog.SetWindowHeight(400);
        dialog.CreateObject();
        for (int i = 0; i < kControls; ++i) {
            auto *ctrl = new PictureCtrl(controlPicture(i));
            // QRect::right() is left + width - 1, so the edges are computed from the width and
            // height: control 0 runs from 20 to 100, not to 99.
            const QRect r = place(i);
            ctrl->Create(SkinRect { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() },
                &dialog, i + 1);
            controls.push_back(ctrl);
        }
        // Fills the buffer before any timing, so the single-control benchmark starts from a drawn
        // dialog. The qualified call picks CLayerWnd's own GetClientRect.
        dialog.RepaintBuffer(dialog.CLayerWnd::GetClientRect(), true);
    }
};

// Made and destroyed in main, while the application lives.
std::unique_ptr<Tree> g_tree;

// Usable only between the make_unique and the reset in main; the BENCHMARK lines merely register
// functions before that.
Tree &tree()
{
    return *g_tree;
}

void BM_ClipRepaintOneControl(benchmark::State &state)
{
    Tree &t = tree();
    PictureCtrl *ctrl = t.controls[7];
    const SkinRect area = ctrl->GetRect();
    for (auto _ : state) {
        t.dialog.RepaintBuffer(area, false);
        // constBits does not detach, so no deep copy of the image gets into the measured time.
        benchmark::DoNotOptimize(t.dialog.GetBufferBitmap()->Pixels().constBits());
    }
}
BENCHMARK(BM_ClipRepaintOneControl)->Unit(benchmark::kMicrosecond);

void BM_RedrawWholeTree(benchmark::State &state)
{
    Tree &t = tree();
    const SkinRect all = t.dialog.CLayerWnd::GetClientRect();
    for (auto _ : state) {
        t.dialog.RepaintBuffer(all, true);
        benchmark::DoNotOptimize(t.dialog.GetBufferBitmap()->Pixels().constBits());
    }
}
BENCHMARK(BM_RedrawWholeTree)->Unit(benchmark::kMicrosecond);

void BM_PlainQPainterTree(benchmark::State &state)
{
    QImage background(600, 400, QImage::Format_ARGB32_Premultiplied);
    background.fill(QColor(0x80, 0x80, 0x80));
    std::vector<QImage> pictures;
    // Pictures and background are prepared outside the loop, leaving only the drawing to be timed.
    for (int i = 0; i < kControls; ++i)
        pictures.push_back(controlPicture(i));
    // Starts uninitialised; the background covers every pixel at the start of each iteration.
    QImage buffer(600, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&buffer);
        // Source copies the background without blending; the pictures then need SourceOver because
        // of their alpha.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, background);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < kControls; ++i)
            p.drawImage(place(i), pictures[size_t(i)]);
        p.end();
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(BM_PlainQPainterTree)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // A platform chosen by the caller is kept. This has to precede QApplication, which loads the
    // platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_tree = std::make_unique<Tree>();
    const int result = kxbench::runBenchmarks(argc, argv,
        {
            { "one 80 x 24 control through the clip / the whole tree", "BM_ClipRepaintOneControl",
                "BM_RedrawWholeTree", "", 0.1 },
            { "the whole tree / the same pictures with direct QPainter", "BM_RedrawWholeTree",
                "BM_PlainQPainterTree", "", 1.3 },
        });
    // Without this the global would be destroyed after main returns, when the QApplication is
    // already gone.
    g_tree.reset();
    return result;
}
