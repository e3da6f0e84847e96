// The animated text view on a document of 2,000 paragraphs holding 500 animated pictures, 20 of
// them in view: one refresh of the pictures beside laying out the 20 blocks that show them
// directly (one call over their span, which is what the view does, and one call per block, each
// of which also moves every block below), and typing at the end beside typing into the same
// text without pictures in a plain text browser. The ratios are printed at the end.
#include "GifWriter.h"
#include "controls/CKXAnimateTextEdit.h"
#include "controls/KxControlsTime.h"
#include "KxBenchRatios.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMovie>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kParagraphs = 2000;
constexpr int kPictures = 500;
constexpr int kVisible = 20;

// Time that moves on a second at every look, so every refresh is due; timers never fire.
class SteppingTime : public IKxControlsTime
{
public:
    class IdleTimer : public CKxSingleShotTimer
    {
    public:
        using CKxSingleShotTimer::CKxSingleShotTimer;
        void start(int) override { }
        void stop() override { }
        bool isActive() const override { return false; }
    };
    QDateTime now() const override { return m_start.addSecs(++m_seconds); }
    CKxSingleShotTimer *createSingleShotTimer(QObject *parent) override
    {
        return new IdleTimer(parent);
    }

private:
    QDateTime m_start { QDate(2026, 1, 2), QTime(10, 0) };
    mutable qint64 m_seconds = 0;
};

class View : public CKXAnimateTextEdit
{
public:
    using CKXAnimateTextEdit::CKXAnimateTextEdit;
    using CKXAnimateTextEdit::visiblePositionBoundary;
    void refresh() { onUpdateDocumentAnimation(); }
    // Leaves only these movies changed.
    void keepChanged(const QList<QMovie *> &movies)
    {
        m_changedMovies.intersect(QSet<QMovie *>(movies.cbegin(), movies.cend()));
    }
    const QHash<QMovie *, QList<int>> &positions() const { return m_moviePositions; }
    const QHash<QMovie *, QUrl> &names() const { return m_movieUrls; }
};

QString paragraphText(int i)
{
    return QStringLiteral("Paragraph %1 of the conversation, a line of ordinary chat text ").arg(i);
}

// The 20 pictures in view lead the document; the others follow in every third paragraph after
// a stretch of plain text.
bool hasPicture(int paragraph, int *picture)
{
    if (paragraph < kVisible) {
        *picture = paragraph;
        return true;
    }
    const int later = paragraph - 100;
    if (later >= 0 && later % 3 == 0 && kVisible + later / 3 < kPictures) {
        *picture = kVisible + later / 3;
        return true;
    }
    return false;
}

void fill(QTextEdit &view, const QStringList &pictures)
{
    QTextCursor cursor(view.document());
    for (int i = 0; i < kParagraphs; ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(paragraphText(i));
        int picture = 0;
        if (!pictures.isEmpty() && hasPicture(i, &picture))
            cursor.insertImage(pictures.at(picture));
    }
    view.document()->documentLayout()->documentSize();
}

struct Fixture
{
    Fixture()
    {
        QList<QImage> frames;
        for (QColor color : { QColor(220, 30, 30), QColor(30, 180, 60), QColor(40, 70, 220) }) {
            QImage frame(16, 16, QImage::Format_ARGB32);
            frame.fill(color);
            frames.append(frame);
        }
        QByteArray gif;
        QString error;
        if (!dir.isValid() || !GifWriter::encode(frames, 6000, gif, error))
            return;
        for (int i = 0; i < kPictures; ++i) {
            const QString path = dir.filePath(QStringLiteral("face%1.gif").arg(i));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(gif) != gif.size())
                return;
            pictures.append(path);
        }
        previous = KxControls::setTimeSource(&time);
        animated = std::make_unique<View>();
        plain = std::make_unique<QTextBrowser>();
        for (QTextEdit *view :
            { static_cast<QTextEdit *>(animated.get()), static_cast<QTextEdit *>(plain.get()) }) {
            view->resize(600, 700);
            view->setReadOnly(false);
            view->show();
        }
        fill(*animated, pictures);
        fill(*plain, QStringList());
        QCoreApplication::processEvents();

        const QPair<int, int> visible = animated->visiblePositionBoundary();
        for (auto it = animated->positions().constBegin(); it != animated->positions().constEnd();
             ++it) {
            for (int position : it.value()) {
                if (position >= visible.first && position <= visible.second) {
                    visibleMovies.append(it.key());
                    visiblePositions.append(position);
                }
            }
        }
        ok = animated->positions().size() == kPictures && visibleMovies.size() == kVisible;
        if (!ok)
            std::fprintf(stderr, "movies %d, in view %d\n", int(animated->positions().size()),
                int(visibleMovies.size()));
    }
    ~Fixture()
    {
        animated.reset();
        KxControls::setTimeSource(previous);
    }

    QTemporaryDir dir;
    QStringList pictures;
    SteppingTime time;
    IKxControlsTime *previous = nullptr;
    std::unique_ptr<View> animated;
    std::unique_ptr<QTextBrowser> plain;
    QList<QMovie *> visibleMovies;
    QList<int> visiblePositions;
    bool ok = false;
};

Fixture *g_fixture = nullptr;
std::map<std::string, double> g_secondsPerRun;

Fixture *fixture(benchmark::State &state)
{
    if (!g_fixture)
        g_fixture = new Fixture;
    if (!g_fixture->ok)
        state.SkipWithError("the document could not be built as planned");
    return g_fixture->ok ? g_fixture : nullptr;
}

void step(QMovie *movie)
{
    if (!movie->jumpToNextFrame())
        movie->jumpToFrame(0);
}

// Every run starts with all 500 movies a frame on, untimed: decoding them leaves the caches as
// cold for one arm as for the other.
void stepAll(Fixture *f)
{
    for (auto it = f->animated->names().constBegin(); it != f->animated->names().constEnd(); ++it)
        step(it.key());
}

// Times only `measured`; `prepare` runs untimed before each run.
template <class Prepare, class Measured>
void measure(benchmark::State &state, const std::string &name, Prepare prepare, Measured measured)
{
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        measured();
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    g_secondsPerRun[name] = total / double(runs);
}

// All 500 movies moved on a frame; one refresh puts the 20 in view into the document.
void BM_RefreshAllChanged(benchmark::State &state)
{
    Fixture *f = fixture(state);
    if (!f)
        return;
    measure(
        state, "refresh, 500 changed", [&] { stepAll(f); }, [&] { f->animated->refresh(); });
}
BENCHMARK(BM_RefreshAllChanged)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Only the 20 in view count as moved on.
void BM_RefreshVisibleChanged(benchmark::State &state)
{
    Fixture *f = fixture(state);
    if (!f)
        return;
    measure(
        state, "refresh, 20 changed",
        [&] {
            stepAll(f);
            f->animated->keepChanged(f->visibleMovies);
        },
        [&] { f->animated->refresh(); });
}
BENCHMARK(BM_RefreshVisibleChanged)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same frames put in and the 20 blocks laid out again straight on the document: by one
// call per block, or by one call over the span they lie in.
void relayoutDirectly(benchmark::State &state, const std::string &name, bool oneSpan)
{
    Fixture *f = fixture(state);
    if (!f)
        return;
    QTextDocument *doc = f->animated->document();
    const auto span = std::minmax_element(f->visiblePositions.cbegin(), f->visiblePositions.cend());
    measure(
        state, name, [&] { stepAll(f); },
        [&] {
            for (int i = 0; i < f->visibleMovies.size(); ++i) {
                QMovie *movie = f->visibleMovies.at(i);
                doc->addResource(QTextDocument::ImageResource, f->animated->names().value(movie),
                    movie->currentPixmap());
                if (!oneSpan)
                    doc->markContentsDirty(f->visiblePositions.at(i), 1);
            }
            if (oneSpan)
                doc->markContentsDirty(*span.first, *span.second - *span.first + 1);
        });
}

void BM_RelayoutBlocksDirectly(benchmark::State &state)
{
    relayoutDirectly(state, "20 blocks directly, one by one", false);
}
BENCHMARK(BM_RelayoutBlocksDirectly)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RelayoutSpanDirectly(benchmark::State &state)
{
    relayoutDirectly(state, "20 blocks directly, one span", true);
}
BENCHMARK(BM_RelayoutSpanDirectly)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One character typed at the end of the document per run (both views type as many); the last
// paragraph is put back afterwards.
void typeAtEnd(benchmark::State &state, QTextEdit &view, const std::string &name)
{
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    measure(
        state, name, [] {}, [&] { cursor.insertText(QStringLiteral("x")); });
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(paragraphText(kParagraphs - 1));
}

void BM_TypeWithPictures(benchmark::State &state)
{
    if (Fixture *f = fixture(state))
        typeAtEnd(state, *f->animated, "typing, 500 pictures");
}
BENCHMARK(BM_TypeWithPictures)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_TypeWithoutPictures(benchmark::State &state)
{
    if (Fixture *f = fixture(state))
        typeAtEnd(state, *f->plain, "typing, plain browser");
}
BENCHMARK(BM_TypeWithoutPictures)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void printRatio(const char *what, const std::string &measured, const std::string &floor)
{
    const auto m = g_secondsPerRun.find(measured);
    const auto f = g_secondsPerRun.find(floor);
    if (m == g_secondsPerRun.end() || f == g_secondsPerRun.end() || f->second <= 0)
        return;
    kxbench::printRatio(std::string(what) + " (" + measured + " / " + floor + ")",
        m->second / f->second, 1.5);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kxbench::RatioOptions options;
    options.printMore = [] {
        printRatio("refresh beside the 20 blocks", "refresh, 500 changed",
            "20 blocks directly, one span");
        printRatio(
            "refresh of the 20 alone", "refresh, 20 changed", "20 blocks directly, one span");
        printRatio("refresh beside 20 single relayouts", "refresh, 500 changed",
            "20 blocks directly, one by one");
        printRatio("480 pictures out of view add", "refresh, 500 changed", "refresh, 20 changed");
        printRatio(
            "typing beside a plain browser", "typing, 500 pictures", "typing, plain browser");
    };
    const int rc = kxbench::runBenchmarks(argc, argv, {}, options);
    delete g_fixture;
    return rc;
}
