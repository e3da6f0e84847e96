// The message page's builders against their floor, each pair in the same iteration one after the
// other, so that the machine's load reaches both alike:
// - the HTML of 1,000 text bubbles (a group page: head, name, corner, content) and the page
//   around them, beside the same templates filled with chained QString::arg and the same values,
//   unescaped;
// - the chat CSS, beside its nine templates filled with chained QString::arg.
// The ratios are printed at the end.
#include "KxBenchRatios.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "messageview/CKXWebStyle.h"
#include "shell/CAppInstance.h"

#include <QApplication>
#include <QTextCharFormat>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const int kBubbles = 1000;

struct Message
{
    bool incoming;
    QString jid;
    QString name;
    QString content;
    QString id;
};

std::vector<Message> messages()
{
    std::vector<Message> out;
    out.reserve(kBubbles);
    for (int i = 0; i < kBubbles; ++i) {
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
    QString out
        = QStringLiteral("<div id=\"%1\" class=\"%2\">")
              .arg(m.id)
              .arg(m.incoming ? QStringLiteral("sender show_name") : QStringLiteral("receiver"));
    out += QStringLiteral("<img class=\"head\" id=\"%1\" src=\"%2\"/>").arg(m.jid).arg(headPhoto());
    if (m.incoming)
        out += QStringLiteral(
            "<div style=\"%1\"><span id=\"user_name_%3\" class=\"user_name\">%2</span></div>")
                   .arg(nameStyle)
                   .arg(m.name)
                   .arg(m.jid);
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

int s(int n)
{
    return int(n * KxClient::uiFactor());
}

QString num(int n)
{
    return QString::number(n);
}

QString chained(QString pattern, const std::vector<QString> &values)
{
    for (const QString &v : values)
        pattern = pattern.arg(v);
    return pattern;
}

// The chat CSS's nine templates, filled with chained arg.
QString rawChatCss()
{
    QString lighter;
    QString darker;
    CAppInstance::GetInstance()->getSkinStyle()->getItemColorStrings(lighter, darker);
    QString css = chained(KxClient::baseStyleSheet(), { QStringLiteral("#f3f4f5"), darker });
    css += chained(
        QStringLiteral(
            ".sender{clear:both;margin-left:%1px;}.sender .head,.receiver .head{float: left;"
            "width:%2px;height:%3px;border-radius:50%;}.sender .content{clear:left;float: left;"
            "max-width: 75%;background-color: #CDD7E2;margin: %4px %5px %6px %7px;"
            "padding: %8px %9px;border-radius:%10px;  border:0px solid #D9DDEB;color:black;}"
            " .show_name{  margin-left:%11px !important;}"
            "  .show_name .content,  .show_name .content2{  margin-top:%12px !important;"
            "font-size:%19px !important;}.user_name{margin-left:%20px;font-size:%27px !important;}"
            ".sender .content2{float: left;clear:left;margin: %4px %5px %6px %7px;"
            "border-width: %13px %14px %15px %16px;border-style: solid;"
            "border-image-source: url('qrc:/ChatDialog/skin/ChatDialog/bubble_left2.png');"
            "border-image-slice: %13 %14 %15 %16 fill;}.sender .content3{float: left;clear:left;"
            "margin: 0px;border-width: %13px %14px %15px %14px;border-style: solid;"
            "border-image-source: url('qrc:/ChatDialog/skin/ChatDialog/bubble.png');"
            "border-image-slice: %13 %14 %15 %14 fill;}.img_br {border-radius:%17px;}"
            ".img_margin {margin-right:%18px;margin-bottom:%18px;}"
            ".voice_img_margin {margin-bottom:%29px!important;}"
            ".img_one {border-radius:%21px !important;margin-right:0 !important;"
            "margin-bottom:0 !important;}.content_img {padding: %22px %23px !important;}"
            ".sender .voiceinfo{float:left;position:relative;top: %24px;left: %25px;}"
            ".sender .voiceinfo i{display:block;background:#dd0;border-radius:50%;width:%26px;"
            "height:%26px;}.voiceinfo-top2{top: %28px !important;}"),
        { num(s(2)), num(s(30)), num(s(30)), num(s(-28)), num(s(30)), num(s(10)),
            num(s(10) + s(30)), num(s(6)), num(s(12)), num(s(15)), num(s(2)), num(s(-8)), num(14),
            num(15), num(14), num(20), num(s(8)), num(s(2)), num(s(12)), num(s(12)),
            num(s(15) - s(1)), num((2 * s(6)) / 3), num(s(12) / 2), num(s(-25)), num(s(-28)),
            num(s(10)), num(s(12)), num(s(-7)), num(s(5)) });
    css += chained(
        QStringLiteral(
            ".receiver{clear:both;margin-right:%1px;}.receiver .head{float: right !important;}"
            ".receiver .content{clear:right;float:right;max-width: 75%;background-color: #3DA5FE;"
            "margin: %2px %3px %4px %5px;padding: %6px %7px;border-radius:%8px;"
            "border:0px solid #C2D6E7;color:white;}.receiver .content2{float: right;clear:right;"
            "margin: %2px %3px %4px %5px;border-width: %9px %10px %11px %12px;border-style: solid;"
            "border-image-source: url('qrc:/ChatDialog/skin/ChatDialog/bubble_right2.png');"
            "border-image-slice: %9 %10 %11 %12 fill;}.short{padding: %13px %14px !important;}"
            ".receiver .senderror{float:right;width: %15px;margin: %16px %17px %18px %19px;}"
            ".receiver .info{float:right;margin-right:%20px;position:relative;bottom:%8px;"
            "color:%21;}.receiver .info a:link,.receiver .info a:active,.receiver .info "
            "a:visited{color:%21;text-decoration:none}.receiver .info a:hover{color:red;"
            "text-decoration:underline}"),
        { num(s(2)), num(s(-28)), num(s(10) + s(30)), num(s(10)), num(s(70)), num(s(6)), num(s(12)),
            num(s(15)), num(14), num(20), num(14), num(15), num(s(6)), num(s(15)), num(s(10)),
            num(s(-28)), num(0), num(0), num(0), num(s(-65)), QStringLiteral("#888") });
    css += chained(
        QStringLiteral(
            ".left_triangle{float: left;width:%1px;height:%2px;position: relative;left:%3px;"
            "top:%4px;background-image:url('qrc:/ChatDialog/skin/ChatDialog/bubble_left_corn.png');"
            "background-repeat:no-repeat;background-size:cover;}.left_triangle2{float: left;"
            "width:%9px;height:%10px;position: relative;left:%11px;top:%12px;"
            "background-image:url('qrc:/ChatDialog/skin/ChatDialog/bubble_left_corn.png');"
            "background-repeat:no-repeat;background-size:cover;}.right_triangle{float: right;"
            "width:%5px;height:%6px;position: relative;right:%7px;top:%8px;"
            "background-image:url('qrc:/ChatDialog/skin/ChatDialog/bubble_right_corn.png');"
            "background-repeat:no-repeat;background-size:cover;}"),
        { num(s(9)), num(s(9)), num(s(6)), num(s(6)), num(s(9)), num(s(9)), num(s(6)), num(s(6)),
            num(s(9)), num(s(9)), num(s(6)), num(s(5)) });
    css += chained(QStringLiteral(".received_file{margin: %1px;background-color: #f3f4f5;padding: "
                                  "%2px;border-radius:%3px;border:0px solid #D9DDEB;}"
                                  ".received_file span{font-size:%4px;}"),
        { num(s(0)), num(s(0)), num(s(8)), num(s(12)) });
    css += chained(QStringLiteral(".pl-5 {padding-left:%1px;}.sys_notify{clear:both;width:%2px;"
                                  "margin:0 auto;}.sys_notify_content {float:left;margin:%3px "
                                  "%4px;background-color:#CDD7E2;padding:%5px;border-radius:%6px;}"
                                  ".sys_notify_content span{margin-left:%7px;margin-right:%7px;}"),
        { num(s(5)), num(s(300)), num(s(5)), num(s(8)), num(s(4)), num(s(15)), num(s(10)) });
    css += chained(
        QStringLiteral(
            ".taskmng{margin: 0px;background-color: #f3f4f5;padding: %1px;}"
            ".taskmng span{font-size:%2px;word-break:break-all;}"
            ".taskmng_title{font-size:%3px !important;font-weight:bold;color:#000;}"
            ".taskmng_content{color:#666;}.taskmng_notify_content {float:left;margin:%4px %5px;"
            "background-color:#D5D5D5;padding:%6px %7px;border-radius:%8px;}"),
        { num(s(0)), num(s(12)), num(s(14)), num(s(5)), num(s(8)), num(s(4)), num(s(20)),
            num(s(18)) });
    css += chained(QStringLiteral("span{font-family:'%1';font-size:%2px;line-height:%3px;}"),
        { QStringLiteral("微软雅黑"), num(s(13)), num(s(23)) });
    css += chained(
        QStringLiteral(
            ".snmessage {border:1px solid #D0D0D0;background-color:#fff;border-radius: 6px;"
            "padding:%6px %1px;width:%2px;}.snmessage span{word-break:break-all;}"
            ".snmessage_time{font-size:%3px;color:#8E8E8E;}.snmessage_title{font-size:%4px;"
            "font-weight:bold;color:#000;}.snmessage_todo_title{font-size:%4px;color:#000;}"
            ".snmessage_title_invert{font-size:%4px;font-weight:bold;color:#fff;}"
            ".snmessage_summary{font-size:%5px;color:#8E8E8E;}"
            ".snmessage_summary_mutiline{font-size:%4px;color:#000;}"
            ".snmessage_viewdetail{font-size:%5px;color:#000;}"
            ".snmessage_viewdetail_todo{font-size:%5px;color:#000;}"
            ".snmessage_viewdetail_arrow{font-size:%5px;color:#8E8E8E;}"
            ".snmessageitem_td{border-top:1px #D0D0D0 solid;}"
            ".snmessageitem_td_right{border-top:1px #D0D0D0 solid;text-align:right;}"
            ".snsmessage_cicle{background: rgb(248, 162, 38);border-radius: 50%;}"),
        { num(s(20)), num(s(480)), num(s(12)), num(s(17)), num(s(15)), num(s(10)) });
    return css;
}

void BM_TextBubbles(benchmark::State &state)
{
    CKXWebStyle style;
    const std::vector<Message> page = messages();
    QTextCharFormat name;
    name.setFontFamily(QStringLiteral("Arial"));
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
            builderMs += msSince(start);
            benchmark::DoNotOptimize(html.constData());
        }
        {
            const Clock::time_point start = Clock::now();
            QString body;
            for (const Message &m : page)
                body += rawBubble(m, nameStyle);
            const QString html = KxClient::pageTemplate()
                                     .arg(rawChatCss())
                                     .arg(QStringLiteral("#f3f4f5"))
                                     .arg(body);
            rawMs += msSince(start);
            benchmark::DoNotOptimize(html.constData());
        }
    }
    const double n = double(state.iterations());
    state.SetLabel("1,000 text bubbles and their page");
    state.counters["builders_ms"] = builderMs / n;
    state.counters["raw_ms"] = rawMs / n;
    state.counters["ratio"] = builderMs / rawMs;
}
BENCHMARK(BM_TextBubbles)->Unit(benchmark::kMillisecond);

void BM_ChatCss(benchmark::State &state)
{
    CKXWebStyle style;
    double builderMs = 0;
    double rawMs = 0;
    for (auto _ : state) {
        {
            const Clock::time_point start = Clock::now();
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The style sheet and the fonts are the application's, made once before the runs.
    CAppInstance::GetInstance()->getSkinStyle();
    kxbench::RatioOptions options;
    options.runRatioWhat = "page builders / chained QString::arg";
    options.runRatioGoal = 1.5;
    const int rc = kxbench::runBenchmarks(argc, argv, {}, options);
    CAppInstance::Release();
    return rc;
}
