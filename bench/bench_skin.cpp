// The skin kit on its two hot paths, each beside the plain library doing the same work:
// parsing a markup file of 2,000 elements with two resource dictionaries into a recording
// listener, beside reading the same bytes with QXmlStreamReader and touching every element and
// attribute; and one frame of a dialog's primitives (ten nine-grids, ten three-part images and
// forty text runs) into a 600 x 400 back buffer, beside the same drawing written directly with
// QPainter. The ratios are printed at the end.
#include "KxBenchRatios.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawStringFormat.h"
#include "updater/skin/CCmlParser.h"
#include "updater/skin/CXmlObject.h"
#include "updater/skin/ICmlObject.h"
#include "updater/skin/SkinDraw.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// ---- markup

class Object final : public ICmlObject
{
public:
    // Adds up the lengths of both strings, so every attribute is really read, as the plain
    // reader's loop does with its own names and values. The answer is 1 whatever the name.
    int SetAttribute(const QString &name, const QString &value) override
    {
        touched += name.size() + value.size();
        return 1;
    }
    int Create() override { return 1; }
    void OnLoaded() override { }
    QString GetTypeName() override { return QString(); }
    void SetId(int) override { }
    void SetParent(ICmlObject *) override { }
    IxSkinObject *GetSkinObject() override { return nullptr; }
    ICmlObject *GetParent() override { return nullptr; }
    QSize GetSize() override { return QSize(); }
    // Nothing is freed here: Recorder::objects owns the created objects and the root in
    // BM_ParseMarkup lives on the stack, so deleting in Release would free either of them twice.
    void Release() override { }
    void CreateSkinControl() override { }
    qint64 touched = 0;
};

// Records what a markup controller would act on: one object per element, every call counted.
class Recorder final : public ICmlParserListener
{
public:
    // The pointer handed out is borrowed and stays good until objects is cleared. When the vector
    // grows it moves the unique_ptrs and not the Objects, so pointers given out earlier in the
    // same parse remain valid.
    ICmlObject *CreateElement(const QString &name, ICmlObject *) override
    {
        touched += name.size();
        objects.emplace_back(std::make_unique<Object>());
        return objects.back().get();
    }
    // Counts the call, then passes the pair on to the object, which must not be null.
    int SetAttribute(ICmlObject *object, const QString &name, const QString &value) override
    {
        ++calls;
        return object->SetAttribute(name, value);
    }
    int CreateControl(ICmlObject *object) override
    {
        ++calls;
        return object->Create();
    }
    void EndParse(ICmlObject *) override { ++calls; }
    // The leading :: is needed: without it the name would find this member, which wants a QString,
    // and the call would not compile.
    IXmlObject *CreateXmlObject(const QString &) override { return ::CreateXmlObject(); }

    // Owner of every object made since the last clear().
    std::vector<std::unique_ptr<Object>> objects;
    qint64 calls = 0;
    qint64 touched = 0;
};

struct Markup
{
    // Removes the folder and its files when destroyed, so the Markup has to live as long as
    // anything reads them; markup() keeps it until the program exits.
    QTemporaryDir dir;
    // Ends with a slash, because write() and the benchmark append file names to it directly.
    QString base;
    QString window;
    QByteArray bytes;

    Markup()
    {
        base = dir.path() + QLatin1Char('/');
        write(QStringLiteral("DesignDictResource.cml"),
            "<ResourceDictionary.MergedDictionaries>"
            "<ResourceDictionary Source=\"Control.cml\"/><ResourceDictionary "
            "Source=\"Button.cml\"/>"
            "</ResourceDictionary.MergedDictionaries>");
        write(QStringLiteral("Control.cml"),
            "<Control.Resources><Setter Property=\"Text.FontName\" Value=\"Sans\"/>"
            "<Setter Property=\"Text.FontHeight\" Value=\"9\"/>"
            "<Setter Property=\"Text.Foreground\" Value=\"#FF202020\"/></Control.Resources>");
        write(QStringLiteral("Button.cml"),
            "<Button.Resources><Setter Property=\"Height\" Value=\"24\"/>"
            "<Setter Property=\"Image.Normal\" Value=\"Common/btn_normal.png\"/>"
            "<Setter Property=\"Image.Over\" Value=\"Common/btn_over.png\"/>"
            "<Setter Property=\"Image.Pressed\" Value=\"Common/btn_down.png\"/>"
            "<Style Key=\"Primary\"><Setter Property=\"Width\" Value=\"96\"/>"
            "<Setter Property=\"Text.FontWeight\" Value=\"Bold\"/></Style>"
            "<Style Key=\"Link\"><Setter Property=\"Cursor\" Value=\"Hand\"/></Style>"
            "</Button.Resources>");
        QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<Window Name=\"MainHandler\" Width=\"600\" Height=\"400\">\n";
        // Starts at 1 because the Window element is already written.
        int elements = 1;
        // A full panel adds ten elements, itself and nine children. After 199 panels the count is
        // 1 + 1,990 = 1,991; the last panel brings it to 1,992 and gets only eight children, which
        // ends the file at exactly 2,000.
        for (int panel = 0; elements < 2000; ++panel) {
            text += "  <Panel Name=\"page" + QByteArray::number(panel)
                + "\" Left=\"0\" Top=\"40\" Width=\"600\" Height=\"320\">\n";
            ++elements;
            for (int i = 0; i < 9 && elements < 2000; ++i, ++elements) {
                // Panel 3, child 4 gives 34. As i stays below 9, a step of 10 per panel keeps the
                // numbers, and so the element names, from repeating.
                const QByteArray n = QByteArray::number(panel * 10 + i);
                // The kinds take turns, three of each in a full panel. The buttons ask for the
                // Primary style defined in Button.cml, and the texts carry an &amp; entity, so the
                // parsers also have an escape to decode.
                if (i % 3 == 0)
                    text += "    <Button Name=\"button" + n + "\" Style=\"Primary\" Left=\"" + n
                        + "\" Top=\"8\" Content=\"ml_Main_Button_" + n + "\"/>\n";
                else if (i % 3 == 1)
                    text += "    <Text Name=\"text" + n + "\" Left=\"10\" Top=\"" + n
                        + "\" Width=\"200\" Height=\"20\" Content=\"ml_Main_Text &amp; more\"/>\n";
                else
                    text += "    <Image Name=\"image" + n
                        + "\" Source=\"Main/icon.png\" Stretch=\"Uniform\" Left=\"4\" "
                          "Top=\"4\"/>\n";
            }
            text += "  </Panel>\n";
        }
        text += "</Window>\n";
        bytes = text;
        window = write(QStringLiteral("Main.cml"), text);
    }

    // Writes content under base and returns the full path. The QFile closes, and so flushes, as it
    // goes out of scope, so the file is complete once the caller has the path.
    QString write(const QString &name, const QByteArray &content)
    {
        QFile file(base + name);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }
};

// Built on the first call and shared from then on, so both parsing benchmarks read the same file.
Markup &markup()
{
    static Markup m;
    return m;
}

void BM_ParseMarkup(benchmark::State &state)
{
    Recorder recorder;
    CCmlParser *parser = new CCmlParser(&recorder);
    parser->SetBasePath(markup().base);
    // After SkipWithError the loop below runs no iterations, so the function can carry on to its
    // end and still release the parser. The dictionaries are loaded once here, outside the
    // measured loop.
    if (!parser->LoadResources(markup().base + QStringLiteral("DesignDictResource.cml")))
        state.SkipWithError("the resources do not load");
    Object window;
    for (auto _ : state) {
        // Drops the objects of the previous parse, so memory doesn't grow with the iterations and
        // the count taken after the loop is that of one parse. Freeing them is part of the
        // measured time.
        recorder.objects.clear();
        benchmark::DoNotOptimize(parser->Parse(markup().window, &window, nullptr));
    }
    // The root object is window, which is not in objects, so one is added for it: 1,999 recorded
    // objects are shown as 2,000.
    state.counters["elements"] = double(recorder.objects.size() + 1);
    parser->Release();
}
BENCHMARK(BM_ParseMarkup)->Unit(benchmark::kMicrosecond);

void BM_PlainXmlStreamReader(benchmark::State &state)
{
    for (auto _ : state) {
        // Opened again in each iteration, since Parse on the other side is also given a path and
        // not bytes already in memory.
        QFile file(markup().window);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&file);
        qint64 touched = 0;
        int elements = 0;
        // atEnd() also turns true on a parse error, so a malformed file ends the loop instead of
        // hanging it.
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            ++elements;
            touched += reader.name().size();
            // toString() makes a QString of each name and value, because the listener on the other
            // side is handed QStrings. Adding up the sizes of the reader's own references would
            // leave that cost out.
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                touched += attribute.name().toString().size() + attribute.value().toString().size();
        }
        benchmark::DoNotOptimize(touched);
        state.counters["elements"] = elements;
    }
}
BENCHMARK(BM_PlainXmlStreamReader)->Unit(benchmark::kMicrosecond);

// ---- a dialog frame

constexpr int kImages = 10;
constexpr int kTexts = 40;

// A two-pixel border around an inside whose alpha rises by one per row, so drawing it needs real
// blending. At height 24 the inside rows 2 to 21 get alpha 202 to 221; above height 58 the sum
// would pass 255 and wrap. The border is stored as given, without premultiplying, so it must be
// opaque.
QImage skinPicture(int width, int height, QRgb border, QRgb inside)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                x < 2 || y < 2 || x >= width - 2 || y >= height - 2
                    ? border
                    : qPremultiply(qRgba(qRed(inside), qGreen(inside), qBlue(inside), 200 + y)));
    // 3780 dots per metre is 96 dpi (3780 x 0.0254 = 96.01).
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

struct Frame
{
    // The plain benchmark writes the sizes 24, 40 and 26 as literals in its source rectangles, so
    // a change here has to be made there too.
    QImage grid = skinPicture(24, 24, 0xFF203060, 0xFFA0C0F0);
    QImage bar = skinPicture(40, 26, 0xFF406080, 0xFFD0E0F0);
    QRect grids[kImages];
    QRect bars[kImages];
    QRect texts[kTexts];
    QString words[kTexts];

    Frame()
    {
        for (int i = 0; i < kImages; ++i) {
            // Two rows of five. The last grid starts at x = 10 + 4 x 116 = 474 and ends at 574,
            // inside the 600-pixel buffer.
            grids[i] = QRect(10 + (i % 5) * 116, 10 + (i / 5) * 90, 100, 70);
            bars[i] = QRect(10 + (i % 5) * 116, 200 + (i / 5) * 40, 110, 26);
        }
        for (int i = 0; i < kTexts; ++i) {
            // Four columns and ten rows. The rows are 10 pixels apart but 18 high, so neighbours
            // overlap; the last one runs from y = 380 to 398, just inside the buffer.
            texts[i] = QRect(10 + (i % 4) * 145, 290 + (i / 4) * 10, 140, 18);
            words[i] = QStringLiteral("Update %1 of the client is ready").arg(i);
        }
    }
};

Frame &frame()
{
    static Frame f;
    return f;
}

void BM_SkinFrame(benchmark::State &state)
{
    CDrawImage buffer(600, 400);
    CDrawImage grid(frame().grid);
    CDrawImage bar(frame().bar);
    const CDrawFont font(QStringLiteral("DejaVu Sans"), 9);
    const CDrawBrush ink(0xFF202020);
    CDrawStringFormat format(Draw::StringNoWrap);
    format.SetAlignment(Draw::AlignCenter);
    format.SetLineAlignment(Draw::AlignCenter);
    for (auto _ : state) {
        {
            // The inner block ends the life of graphics before the pixels are read below, as
            // p.end() does on the plain side.
            CDrawGraphics graphics(&buffer);
            graphics.Clear(0xFFF0F0F0);
            // left + width is passed because QRect::right() is one less: a grid at 10 with width
            // 100 gives 110, not 109. The 6, 6 has to match c in the plain benchmark.
            for (const QRect &r : frame().grids)
                DrawImageNineGrid(&graphics, &grid, r.left(), r.top(), r.left() + r.width(),
                    r.top() + r.height(), 0, false, 6, 6);
            // The 8, 8 has to match m in the plain benchmark.
            for (const QRect &r : frame().bars)
                DrawImageThreePart(&graphics, &bar, r.left(), r.top(), r.left() + r.width(),
                    r.top() + r.height(), 0, false, true, true, 8, 8);
            for (int i = 0; i < kTexts; ++i)
                graphics.DrawString(
                    frame().words[i], &font, QRectF(frame().texts[i]), &format, &ink);
        }
        benchmark::DoNotOptimize(buffer.Pixels().constBits());
    }
}
BENCHMARK(BM_SkinFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainQPainterFrame(benchmark::State &state)
{
    QImage buffer(600, 400, QImage::Format_ARGB32_Premultiplied);
    // The same 96 dpi as the pictures, which makes the 9-point font 12 pixels high.
    buffer.setDotsPerMeterX(3780);
    buffer.setDotsPerMeterY(3780);
    const QImage &grid = frame().grid;
    const QImage &bar = frame().bar;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    for (auto _ : state) {
        QPainter p(&buffer);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Source mode overwrites the previous frame without blending. SourceOver must be back
        // before the pictures are drawn, as their insides are translucent.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(buffer.rect(), QColor(0xF0, 0xF0, 0xF0));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Corners are copied at their own size, edges stretched along one axis and the centre
        // along both. For a 100 x 70 grid, the 12 middle source pixels become 88 across and 58
        // down.
        const int c = 6;
        for (const QRect &r : frame().grids) {
            const int w = r.width(), h = r.height(), x = r.left(), y = r.top();
            p.drawImage(QRect(x, y, c, c), grid, QRect(0, 0, c, c));
            p.drawImage(QRect(x + w - c, y, c, c), grid, QRect(24 - c, 0, c, c));
            p.drawImage(QRect(x, y + h - c, c, c), grid, QRect(0, 24 - c, c, c));
            p.drawImage(QRect(x + w - c, y + h - c, c, c), grid, QRect(24 - c, 24 - c, c, c));
            p.drawImage(QRect(x + c, y, w - 2 * c, c), grid, QRect(c, 0, 24 - 2 * c, c));
            p.drawImage(
                QRect(x + c, y + h - c, w - 2 * c, c), grid, QRect(c, 24 - c, 24 - 2 * c, c));
            p.drawImage(QRect(x, y + c, c, h - 2 * c), grid, QRect(0, c, c, 24 - 2 * c));
            p.drawImage(
                QRect(x + w - c, y + c, c, h - 2 * c), grid, QRect(24 - c, c, c, 24 - 2 * c));
            p.drawImage(QRect(x + c, y + c, w - 2 * c, h - 2 * c), grid,
                QRect(c, c, 24 - 2 * c, 24 - 2 * c));
        }
        const int m = 8;
        for (const QRect &r : frame().bars) {
            p.drawImage(QRect(r.left(), r.top(), m, r.height()), bar, QRect(0, 0, m, 26));
            // Only the middle is stretched, from 24 source columns to 94; the height is 26 on both
            // sides.
            p.drawImage(QRect(r.left() + m, r.top(), r.width() - 2 * m, r.height()), bar,
                QRect(m, 0, 40 - 2 * m, 26));
            // right() + 1 is the edge past the last pixel: for a bar at 10 with width 110 the
            // right cap starts at 120 - 8 = 112.
            p.drawImage(
                QRect(r.right() + 1 - m, r.top(), m, r.height()), bar, QRect(40 - m, 0, m, 26));
        }
        p.setFont(font);
        p.setPen(QColor(0x20, 0x20, 0x20));
        for (int i = 0; i < kTexts; ++i)
            p.drawText(frame().texts[i], Qt::AlignCenter | Qt::TextSingleLine, frame().words[i]);
        p.end();
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(BM_PlainQPainterFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication, which picks its platform plugin while being
    // constructed. A platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The entries refer to the benchmarks by function name as a string, so renaming a function
    // means changing it here as well.
    return kxbench::runBenchmarks(argc, argv,
        {
            { "parse 2,000 elements with two dictionaries / QXmlStreamReader", "BM_ParseMarkup",
                "BM_PlainXmlStreamReader", "", 2.0 },
            { "a dialog frame of skin primitives / direct QPainter", "BM_SkinFrame",
                "BM_PlainQPainterFrame", "", 1.3 },
        });
}
