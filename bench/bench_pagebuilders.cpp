// The message page's builders against their floor, each pair in the same iteration one after the
// other, so that the machine's load reaches both alike:
// - the HTML of 1,000 text bubbles (a group page: head, name, corner, content) and the page
//   around them, beside the same templates filled with chained QString::arg and the same values,
//   unescaped;
// - the chat CSS, beside its nine templates filled with chained QString::arg.
// The ratios are printed at the end.
#include "KxBenchRatios.h"
#include "PartTemplates.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "messageview/CKXWebStyle.h"
#include "shell/CAppInstance.h"

#include <QApplication>
#include <QHash>
#include <QTextCharFormat>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Returns fractional milliseconds, so spans well below 1 ms still add up in the running totals.
// The steady clock doesn't move when the system time is set.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The label in BM_TextBubbles spells this number out as text, so change both together.
const int kBubbles = 1000;

struct Message
{
    bool incoming;
    QString jid;
    QString name;
    QString content;
    QString id;
};

// Built once, before any clock starts, so both sides walk the same strings and neither pays for
// making them.
std::vector<Message> messages()
{
    std::vector<Message> out;
    out.reserve(kBubbles);
    for (int i = 0; i < kBubbles; ++i) {
        // Every third message is outgoing, beginning with the first: i = 0, 3, 6 and so on, 334 of
        // the 1,000. The other 666 also get a name line in rawBubble. Jids and names repeat after
        // 17 messages, while the id holds i padded to 12 digits (i = 42 ends in 000000000042) and
        // so stays unique.
        const bool incoming = i % 3 != 0;
        out.push_back({ incoming, QStringLiteral("user%1").arg(i % 17),
            QStringLiteral("Member number %1").arg(i % 17),
            QStringLiteral("<span>Message %1 of the conversation, with some words in it</span>")
                .arg(i),
            QStringLiteral("{6f1ed002-ab55-9585-9014-%1}").arg(i, 12, 10, QLatin1Char('0')) });
    }
    return out;
}

QString headPhoto()
{
    return QStringLiteral("qrc:/Contacts/skin/contacts/default_headphoto_online_1.png");
}

// The bubble's pieces filled with chained arg, as the builder composes them for these messages.
QString rawBubble(const Message &m, const QString &nameStyle)
{
    // This div stays open until the last append below; the picture, name and content all go inside
    // it.
    QString out
        = QStringLiteral("<div id=\"%1\" class=\"%2\">")
              .arg(m.id)
              .arg(m.incoming ? QStringLiteral("sender show_name") : QStringLiteral("receiver"));
    out += QStringLiteral("<img class=\"head\" id=\"%1\" src=\"%2\"/>").arg(m.jid).arg(headPhoto());
    // The values follow the marker numbers, not their places in the text: %3 stands before %2 in
    // the tag, yet the jid is passed last.
    if (m.incoming)
        out += QStringLiteral(
            "<div style=\"%1\"><span id=\"user_name_%3\" class=\"user_name\">%2</span></div>")
                   .arg(nameStyle)
                   .arg(m.name)
                   .arg(m.jid);
    // The content is joined with + and not passed to arg, so a "%1" typed in a message is not
    // taken for a marker.
    out += QStringLiteral("%1<div id=\"msgdiv_%2\" class=\"%3\" msgtype=\"%4\">")
               .arg(m.incoming ? QStringLiteral("<div class=\"left_triangle2\"></div>")
                               : QStringLiteral("<div class=\"right_triangle\"></div>"))
               .arg(m.id)
               .arg(QStringLiteral("content"))
               .arg(QStringLiteral("text"))
        + m.content + QStringLiteral("</div>%1").arg(QString());
    out += QStringLiteral("</div>");
    return out;
}

// The cast cuts toward zero. At a factor of 1.25, s(15) is 18 (from 18.75) and s(-7) is -8 (from
// -8.75). Sums of scaled parts can therefore differ from the scaled sum: s(10) + s(30) is 49
// there, but s(40) is 50.
int s(int n)
{
    return int(n * KxClient::uiFactor());
}

QString num(int n)
{
    return QString::number(n);
}

// The template (read once, as a literal would be) filled one value after the other.
QString chained(const char *utf8, const std::vector<QString> &values)
{
    // The key is the pointer, not the text behind it, so pass only constants that keep their
    // address and content for the whole run. The table has no lock, so calls must come from one
    // thread.
    static QHash<const char *, QString> patterns;
    auto found = patterns.find(utf8);
    if (found == patterns.end())
        found = patterns.insert(utf8, QString::fromUtf8(utf8));
    QString pattern = found.value();
    // Each arg fills the lowest-numbered marker left, wherever it occurs, so values must be listed
    // in marker order. It also searches text put in by earlier values, which is why text of
    // unknown content belongs last. The cached pattern is not altered, as arg returns a new
    // string.
    for (const QString &v : values)
        pattern = pattern.arg(v);
    return pattern;
}

// The chat CSS's nine templates as the page's description writes them (the tests' copy),
// filled with chained arg.
QString rawChatCss()
{
    namespace pt = parttemplates;
    QString lighter;
    QString darker;
    // Fills both strings by reference; the CSS takes only the darker one.
    CAppInstance::GetInstance()->getSkinStyle()->getItemColorStrings(lighter, darker);
    QString css = chained(pt::kCommonCss, { QStringLiteral("#f3f4f5"), darker });
    // 29 values in marker order; adding or dropping one shifts all that follow. The bare 14, 15,
    // 14 and 20 do not follow the UI factor. Divisions work on whole pixels after scaling: at
    // 1.25, s(12) / 2 is 15 / 2 = 7.
    css += chained(pt::kSenderCss,
        { num(s(2)), num(s(30)), num(s(30)), num(s(-28)), num(s(30)), num(s(10)),
            num(s(10) + s(30)), num(s(6)), num(s(12)), num(s(15)), num(s(2)), num(s(-8)), num(14),
            num(15), num(14), num(20), num(s(8)), num(s(2)), num(s(12)), num(s(12)),
            num(s(15) - s(1)), num((2 * s(6)) / 3), num(s(12) / 2), num(s(-25)), num(s(-28)),
            num(s(10)), num(s(12)), num(s(-7)), num(s(5)) });
    css += chained(pt::kReceiverCss,
        { num(s(2)), num(s(-28)), num(s(10) + s(30)), num(s(10)), num(s(70)), num(s(6)), num(s(12)),
            num(s(15)), num(14), num(20), num(14), num(15), num(s(6)), num(s(15)), num(s(10)),
            num(s(-28)), num(0), num(0), num(0), num(s(-65)), QStringLiteral("#888") });
    css += chained(pt::kTriangleCss,
        { num(s(9)), num(s(9)), num(s(6)), num(s(6)), num(s(9)), num(s(9)), num(s(6)), num(s(6)),
            num(s(9)), num(s(9)), num(s(6)), num(s(5)) });
    css += chained(pt::kReceivedFileCss, { num(s(0)), num(s(0)), num(s(8)), num(s(12)) });
    css += chained(pt::kSysNotifyCss,
        { num(s(5)), num(s(300)), num(s(5)), num(s(8)), num(s(4)), num(s(15)), num(s(10)) });
    css += chained(pt::kTaskCss,
        { num(s(0)), num(s(12)), num(s(14)), num(s(5)), num(s(8)), num(s(4)), num(s(20)),
            num(s(18)) });
    css += chained(pt::kSpanCss, { QStringLiteral("微软雅黑"), num(s(13)), num(s(23)) });
    css += chained(pt::kServiceCss,
        { num(s(20)), num(s(480)), num(s(12)), num(s(17)), num(s(15)), num(s(10)) });
    return css;
}

void BM_TextBubbles(benchmark::State &state)
{
    CKXWebStyle style;
    const std::vector<Message> page = messages();
    QTextCharFormat name;
    name.setFontFamily(QStringLiteral("Arial"));
    // Worked out ahead of the clock: the plain side gets the finished style string, while
    // BuildChatBubble is handed the format itself.
    const QString nameStyle = style.BuildFontStyle(name);
    double builderMs = 0;
    double rawMs = 0;
    for (auto _ : state) {
        {
            const Clock::time_point start = Clock::now();
            QString body;
            for (const Message &m : page)
                body += style.BuildChatBubble(m.incoming, QString(), QString(), m.jid, m.name,
                    m.content, m.id, true, name, false, 0, 0, false, -1, false,
                    QStringLiteral("text"), false);
            const QString html = style.BuildPageHtml(body);
            // The clock is read before the block ends, so freeing body and html is not counted.
            // DoNotOptimize keeps the compiler from dropping the work as unused.
            builderMs += msSince(start);
            benchmark::DoNotOptimize(html.constData());
        }
        {
            const Clock::time_point start = Clock::now();
            QString body;
            for (const Message &m : page)
                body += rawBubble(m, nameStyle);
            // The CSS is filled afresh in every iteration, inside the timed span. The body comes
            // last, so no later arg searches the messages for markers.
            const QString html
                = chained(parttemplates::kPage, { rawChatCss(), QStringLiteral("#f3f4f5"), body });
            rawMs += msSince(start);
            benchmark::DoNotOptimize(html.constData());
        }
    }
    const double n = double(state.iterations());
    state.SetLabel("1,000 text bubbles and their page");
    state.counters["builders_ms"] = builderMs / n;
    state.counters["raw_ms"] = rawMs / n;
    // A ratio of totals, not a mean of ratios: 30 ms against 20 ms over 10 iterations gives 3, 2
    // and 1.5.
    state.counters["ratio"] = builderMs / rawMs;
}
// The benchmark's own time column covers both blocks together; only the counters tell the sides
// apart.
BENCHMARK(BM_TextBubbles)->Unit(benchmark::kMillisecond);

void BM_ChatCss(benchmark::State &state)
{
    CKXWebStyle style;
    double builderMs = 0;
    double rawMs = 0;
    for (auto _ : state) {
        {
            const Clock::time_point start = Clock::now();
            // The returned string lives until the end of the statement, so the pointer is valid
            // here, and its release falls inside the timed span on both sides. The counters give
            // the time of 100 builds, not of one.
            for (int i = 0; i < 100; ++i)
                benchmark::DoNotOptimize(style.BuildChatCss().constData());
            builderMs += msSince(start);
        }
        {
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < 100; ++i)
                benchmark::DoNotOptimize(rawChatCss().constData());
            rawMs += msSince(start);
        }
    }
    const double n = double(state.iterations());
    state.SetLabel("the chat CSS, 100 times");
    state.counters["builders_ms"] = builderMs / n;
    state.counters["raw_ms"] = rawMs / n;
    state.counters["ratio"] = builderMs / rawMs;
}
BENCHMARK(BM_ChatCss)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed. A value already
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The style sheet and the fonts are the application's, made once before the runs.
    CAppInstance::GetInstance()->getSkinStyle();
    kxbench::RatioOptions options;
    options.runRatioWhat = "page builders / chained QString::arg";
    // Ratios are builder time over plain time, so 1.5 means the builders take half as long again.
    options.runRatioGoal = 1.5;
    const int rc = kxbench::runBenchmarks(argc, argv, {}, options);
    // Released while the QApplication still exists, with the benchmarks' status kept for the
    // return.
    CAppInstance::Release();
    return rc;
}
