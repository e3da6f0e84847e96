// The favourites list painting 100 image cards through its delegate (content parsed, head photo
// composed, name, time and the cached thumbnail drawn at each paint), beside plain QPainter code
// drawing the same card from prepared parts (the composed head, the texts, the thumbnail) in the
// same run. Goal: within 4 times. Also printed: the cards painted with the thumbnail decoded
// at every paint, what the cache saves.
#include "KxBenchRatios.h"
#include "KxBenchSignedIn.h"
#include "foundation/ClientServices.h"
#include "history/CKxMyFavorTree.h"
#include "models/hub/CIMModels.h"
#include "session/messages/CMessageObj.h"
#include "store/messages/CMessageItem.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds one hundred favourites that all refer to one picture file, then times ways of drawing
// them into an off-screen image. The setup fills the globals below once, after the sign-in, and
// the benchmarks only read them. No window is shown: the delegate's paint is called directly with
// a model index and a style option, so layout, scrolling and the view's own painting stay out of
// the figures. The hand-written card repeats fixed positions and texts, so it has to follow the
// delegate whenever the card's look changes, or the ratio compares different drawings.
constexpr int kCards = 100;

CKxMyFavorTree *g_view = nullptr;
CKxMyFavorTreeModel *g_model = nullptr;
CKxMyFavorTreeDelegate *g_delegate = nullptr;
QString g_picture;

// Needs the QApplication, since it creates a widget, and has to finish before the first benchmark
// runs. Its own painting pass also puts the cost of the first decoding outside the measurements.
void prepare()
{
    const QString path = CMessageItem::getChatImagePath(QStringLiteral("bench-pic"), true);
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    picture.save(path, "PNG");
    g_picture = path;
    g_view = new CKxMyFavorTree;
    g_model = new CKxMyFavorTreeModel(g_view);
    g_delegate = new CKxMyFavorTreeDelegate(g_view);
    g_view->setModel(g_model);
    for (int i = 0; i < kCards; ++i) {
        auto *image = new CMessageImageObj();
        // The same string as in the picture path above, so one saved file serves all the cards.
        image->setTaskId("bench-pic");
        QList<CMessageObj *> objects { image };
        QStringList mentions;
        QString file;
        CMessageItem item;
        CMessageItem::genMessageItem(
            QStringLiteral("alice"), objects, QStringLiteral("p2p"), mentions, &item, file);
        CMessageItem::FreeMessageObjList(objects);
        item.m_strMsgID = QStringLiteral("m-%1").arg(i);
        item.m_strFromJID = QStringLiteral("bob");
        CIMFavoriteItem favorite(QStringLiteral("fav-%1").arg(i));
        favorite.setBody(item.genSendOutJson());
        favorite.setTime(QStringLiteral("2026-03-01 09:00:00"));
        g_model->appendRow(new CKxMyFavorTreeItem(favorite));
    }
    // The first paint decodes the thumbnails; the runs measure the paints after it.
    QImage canvas(280, 98, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option;
    option.rect = canvas.rect();
    QPainter painter(&canvas);
    for (int i = 0; i < kCards; ++i)
        g_delegate->paint(&painter, option, g_model->index(i, 0));
}

void BM_DelegateCards(benchmark::State &state)
{
    // The canvas has the size of one card. Each card is painted over the one before at the same
    // place, so no card is clipped away and the cost does not depend on the row.
    QImage canvas(280, 98, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option;
    option.rect = canvas.rect();
    for (auto _ : state) {
        QPainter painter(&canvas);
        for (int i = 0; i < kCards; ++i)
            g_delegate->paint(&painter, option, g_model->index(i, 0));
    }
}
BENCHMARK(BM_DelegateCards)->Unit(benchmark::kMillisecond);

void BM_PlainCards(benchmark::State &state)
{
    QImage canvas(280, 98, QImage::Format_ARGB32_Premultiplied);
    // The head and the thumbnail are made before the loop, so only their drawing is timed. The
    // unique_ptr owns the head image, and a null one is left out of the card.
    const std::unique_ptr<QImage> head(KxClient::composeHeadImage(
        CKxMyFavorTreeDelegate::headSource(QStringLiteral("bob")), QSize(40, 40), true, false));
    const QImage thumb = CKxMyFavorTreeDelegate::makeThumbnail(g_picture);
    QFont bold;
    bold.setPixelSize(14);
    bold.setBold(true);
    for (auto _ : state) {
        QPainter painter(&canvas);
        for (int i = 0; i < kCards; ++i) {
            // Paired with the restore below, so the clip, font and pen of one card do not carry
            // over into the next.
            painter.save();
            painter.setClipRect(canvas.rect());
            painter.setPen(QColor(230, 232, 235));
            // On a canvas 98 pixels high, rows 96 and 97 are the bottom two; columns 0 to 279 span
            // its full width.
            painter.drawLine(0, 97, 279, 97);
            painter.drawLine(0, 96, 279, 96);
            if (head)
                painter.drawImage(12, 12, *head);
            painter.setFont(bold);
            painter.setPen(Qt::black);
            painter.drawText(QRect(65, 15, 60, 20), Qt::AlignLeft, QStringLiteral("bob"));
            painter.setPen(QColor(124, 124, 124));
            painter.drawText(
                QRect(140, 17, 140, 20), Qt::AlignLeft, QStringLiteral("2026-03-01 09:00:00"));
            painter.drawImage(
                QRectF(65, 40, thumb.width(), thumb.height()), thumb, QRectF(thumb.rect()));
            painter.restore();
        }
    }
}
BENCHMARK(BM_PlainCards)->Unit(benchmark::kMillisecond);

// Decodes and draws just the thumbnail, 100 times, without head, name or time, at the same 65, 40
// position the plain card uses.
void BM_DecodedAtEveryPaint(benchmark::State &state)
{
    QImage canvas(280, 98, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&canvas);
        for (int i = 0; i < kCards; ++i) {
            const QImage thumb = CKxMyFavorTreeDelegate::makeThumbnail(g_picture);
            CKxMyFavorTreeDelegate::DrawScaledImage(thumb, &painter, 65, 40);
        }
    }
}
BENCHMARK(BM_DecodedAtEveryPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable while the QApplication is constructed, so it has to be set before; a
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    if (!kxbench::signInToTemporaryInstallation(root, nullptr, "bench_favoritelist"))
        return 1;
    prepare();
    // Each row divides the first named benchmark by the second. The decoding row has 0 where the
    // other has its goal of 4.0.
    const int status = kxbench::runBenchmarks(argc, argv,
        { { "100 favourite cards through the delegate / plain QPainter of the same cards",
              "BM_DelegateCards", "BM_PlainCards", "", 4.0 },
            { "thumbnails decoded at every paint / 100 cached cards", "BM_DecodedAtEveryPaint",
                "BM_DelegateCards", "", 0 } });
    // The view is a widget and has to go while the QApplication still exists; it is also deleted
    // before the model hub is released.
    delete g_view;
    CIMModels::Release();
    return status;
}
