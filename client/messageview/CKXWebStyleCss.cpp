// The message page's style sheets: the chat CSS and the service-number CSS, from the same nine
// templates, sized by the UI factor at each call.
#include "messageview/CKXWebStyle.h"

#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "messageview/KxPageText.h"
#include "messageview/WebStyleValues.h"
#include "shell/CAppInstance.h"

using KxPageText::fill;
using namespace webstyle;

namespace {

// The family the page's spans are written in, whatever the UI font is: Microsoft YaHei by its
// Chinese name, which the skin's font substitution maps to the installed CJK font.
QString spanFamily()
{
    return QStringLiteral("微软雅黑");
}

} // namespace

QString CKXWebStyle::BuildChatCss() const
{
    return styleSheet(false);
}

QString CKXWebStyle::BuildServiceCss() const
{
    return styleSheet(true);
}

// Only the sender and receiver parts differ between the chat and the service sheet; the others are
// shared, so a change in one of them shows on both pages.
QString CKXWebStyle::styleSheet(bool service) const
{
    CSkinStyle *skin = CAppInstance::GetInstance()->getSkinStyle();
    QString lighter;
    QString darker;
    skin->getItemColorStrings(lighter, darker);
    // The order matters where rules weigh the same. .content_img comes from senderCss and .short
    // from receiverCss, both with !important padding, so a bubble with both classes takes the
    // padding of .short. SpanCss may come late, because a rule such as ".received_file span"
    // outranks plain "span" wherever it stands.
    return fill(KxClient::baseStyleSheet(), { skin->getBackgroundColor(), darker })
        + senderCss(service) + receiverCss(service) + TriangleCss() + ReceivedFileCss()
        + SysNotifyCss() + TaskCss() + SpanCss() + ServiceMessageCss();
}

// Differs from senderCss only in its first letter: this one fixes the flag to the chat page, while
// styleSheet calls the private one with its own flag.
QString CKXWebStyle::SenderCss() const
{
    return senderCss(false);
}

QString CKXWebStyle::ServiceSenderCss() const
{
    return senderCss(true);
}

QString CKXWebStyle::ReceiverCss() const
{
    return receiverCss(false);
}

QString CKXWebStyle::ServiceReceiverCss() const
{
    return receiverCss(true);
}

// The bubble clears the floated head, which would put it below, and a negative top margin pulls it
// back up beside it. At factor 1 the chat page has a head of 30, a top margin of -28 and a left
// margin of 10 + 30 = 40, which leaves a gap of 10; the service page has 40, -38 and 50. A new
// head size therefore needs a new top margin as well.
QString CKXWebStyle::senderCss(bool service) const
{
    // Scaled here once, so that width, height and the left margin, which adds s(10) to it, rest on
    // the same truncated number.
    const int head = service ? s(40) : s(30);
    // %13 to %16 (14, 15, 14, 20) are not scaled, because the same numbers serve as
    // border-image-slice, which counts pixels of the picture. A single picture's radius is s(15) -
    // s(1), one step inside the bubble's. Its padding is two thirds of s(6) and half of s(12), in
    // whole numbers with the multiplication first: 4 and 6 at factor 1, 6 and 9 at 1.5. The .head
    // rule covers both sides and floats left; receiverCss turns its own side around.
    return fill(
        u".sender{clear:both;margin-left:%1px;}.sender .head,.receiver .head{float: left;"
        u"width:%2px;height:%3px;border-radius:50%;}.sender .content{clear:left;float: left;"
        u"max-width: 75%;background-color: #CDD7E2;margin: %4px %5px %6px %7px;"
        u"padding: %8px %9px;border-radius:%10px;  border:0px solid #D9DDEB;color:black;}"
        u" .show_name{  margin-left:%11px !important;}"
        u"  .show_name .content,  .show_name .content2{  margin-top:%12px !important;"
        u"font-size:%19px !important;}.user_name{margin-left:%20px;font-size:%27px !important;"
        u"}.sender .content2{float: left;clear:left;margin: %4px %5px %6px %7px;"
        u"border-width: %13px %14px %15px %16px;border-style: solid;"
        u"border-image-source: url('qrc:/ChatDialog/skin/ChatDialog/bubble_left2.png');"
        u"border-image-slice: %13 %14 %15 %16 fill;}.sender .content3{float: left;clear:left;"
        u"margin: 0px;border-width: %13px %14px %15px %14px;border-style: solid;"
        u"border-image-source: url('qrc:/ChatDialog/skin/ChatDialog/bubble.png');"
        u"border-image-slice: %13 %14 %15 %14 fill;}.img_br {border-radius:%17px;}"
        u".img_margin {margin-right:%18px;margin-bottom:%18px;}"
        u".voice_img_margin {margin-bottom:%29px!important;}"
        u".img_one {border-radius:%21px !important;margin-right:0 !important;"
        u"margin-bottom:0 !important;}.content_img {padding: %22px %23px !important;}"
        u".sender .voiceinfo{float:left;position:relative;top: %24px;left: %25px;}"
        u".sender .voiceinfo i{display:block;background:#dd0;border-radius:50%;width:%26px;"
        u"height:%26px;}.voiceinfo-top2{top: %28px !important;}",
        { num(service ? s(20) : s(2)), num(head), num(head), num(service ? s(-38) : s(-28)),
            num(s(30)), num(s(10)), num(s(10) + head), num(s(6)), num(s(12)), num(s(15)), num(s(2)),
            num(s(-8)), num(14), num(15), num(14), num(20), num(s(8)), num(s(2)), num(s(12)),
            num(s(12)), num(s(15) - s(1)), num((2 * s(6)) / 3), num(s(12) / 2), num(s(-25)),
            num(s(-28)), num(s(10)), num(s(12)), num(s(-7)), num(s(5)) });
}

// Mirrors senderCss: the head's width is now in the right margin and the border widths swap sides,
// 14 20 14 15 against 14 15 14 20. The shape of the head comes from senderCss, so this part
// doesn't stand alone.
QString CKXWebStyle::receiverCss(bool service) const
{
    // The head's float needs !important to beat the left float that senderCss gives both sides. %8
    // is the bubble's radius and also the distance by which .info is raised, so changing s(15)
    // moves both. The .short rule has no side in its selector and applies to incoming bubbles too.
    return fill(
        u".receiver{clear:both;margin-right:%1px;}.receiver .head{float: right !important;}"
        u".receiver .content{clear:right;float:right;max-width: 75%;background-color: #3DA5FE;"
        u"margin: %2px %3px %4px %5px;padding: %6px %7px;border-radius:%8px;"
        u"border:0px solid #C2D6E7;color:white;}.receiver .content2{float: right;clear:right;"
        u"margin: %2px %3px %4px %5px;border-width: %9px %10px %11px %12px;"
        u"border-style: solid;border-image-source: url('qrc:/ChatDialog/skin/ChatDialog/bubble"
        u"_right2.png');border-image-slice: %9 %10 %11 %12 fill;}"
        u".short{padding: %13px %14px !important;}.receiver .senderror{float:right;"
        u"width: %15px;margin: %16px %17px %18px %19px;}.receiver .info{float:right;"
        u"margin-right:%20px;position:relative;bottom:%8px;color:%21;}"
        u".receiver .info a:link,.receiver .info a:active,.receiver .info a:visited{color:%21;"
        u"text-decoration:none}.receiver .info a:hover{color:red;text-decoration:underline}",
        { num(service ? s(14) : s(2)), num(service ? s(-38) : s(-28)),
            num(s(10) + (service ? s(40) : s(30))), num(s(10)), num(s(70)), num(s(6)), num(s(12)),
            num(s(15)), num(14), num(20), num(14), num(15), num(s(6)), num(s(15)), num(s(10)),
            num(s(-28)), num(0), num(0), num(0), num(s(-65)), QStringLiteral("#888") });
}

QString CKXWebStyle::TriangleCss() const
{
    // The values follow the placeholder numbers, not the order of the rules: %5 to %8 belong to
    // right_triangle, the last in the text, and %9 to %12 to left_triangle2. That one equals
    // left_triangle except for its top offset, s(5) instead of s(6). The offsets are relative, so
    // they shift the picture without moving the bubble next to it.
    return fill(
        u".left_triangle{float: left;width:%1px;height:%2px;position: relative;left:%3px;"
        u"top:%4px;background-image:url('qrc:/ChatDialog/skin/ChatDialog/bubble_left_corn.png'"
        u");background-repeat:no-repeat;background-size:cover;}.left_triangle2{float: left;"
        u"width:%9px;height:%10px;position: relative;left:%11px;top:%12px;"
        u"background-image:url('qrc:/ChatDialog/skin/ChatDialog/bubble_left_corn.png');"
        u"background-repeat:no-repeat;background-size:cover;}.right_triangle{float: right;"
        u"width:%5px;height:%6px;position: relative;right:%7px;top:%8px;"
        u"background-image:url('qrc:/ChatDialog/skin/ChatDialog/bubble_right_corn.png');"
        u"background-repeat:no-repeat;background-size:cover;}",
        { num(s(9)), num(s(9)), num(s(6)), num(s(6)), num(s(9)), num(s(9)), num(s(6)), num(s(6)),
            num(s(9)), num(s(9)), num(s(6)), num(s(5)) });
}

QString CKXWebStyle::ReceivedFileCss() const
{
    // The span size here is a fallback: the file cards write the skin's font size inline, and
    // inline style wins.
    return fill(
        u".received_file{margin: %1px;background-color: #f3f4f5;padding: %2px;"
        u"border-radius:%3px;border:0px solid #D9DDEB;}.received_file span{font-size:%4px;}",
        { num(s(0)), num(s(0)), num(s(8)), num(s(12)) });
}

QString CKXWebStyle::SysNotifyCss() const
{
    // BuildSystemNotice uses .sys_notify_content inside a box of its own width. The side margins,
    // padding and span margins set here have to fit into the s(52) it adds to the text width, so
    // they change together.
    return fill(u".pl-5 {padding-left:%1px;}.sys_notify{clear:both;width:%2px;margin:0 auto;}"
                u".sys_notify_content {float:left;margin:%3px %4px;background-color:#CDD7E2;"
                u"padding:%5px;border-radius:%6px;}.sys_notify_content span{margin-left:%7px;"
                u"margin-right:%7px;}",
        { num(s(5)), num(s(300)), num(s(5)), num(s(8)), num(s(4)), num(s(15)), num(s(10)) });
}

QString CKXWebStyle::TaskCss() const
{
    // break-all lets a long word or address in a share card break at any character instead of
    // widening the bubble. The size in ".taskmng span" holds for spans without a valid inline
    // size.
    return fill(
        u".taskmng{margin: 0px;background-color: #f3f4f5;padding: %1px;}"
        u".taskmng span{font-size:%2px;word-break:break-all;}"
        u".taskmng_title{font-size:%3px !important;font-weight:bold;color:#000;}"
        u".taskmng_content{color:#666;}.taskmng_notify_content {float:left;margin:%4px %5px;"
        u"background-color:#D5D5D5;padding:%6px %7px;border-radius:%8px;}",
        { num(s(0)), num(s(12)), num(s(14)), num(s(5)), num(s(8)), num(s(4)), num(s(20)),
            num(s(18)) });
}

QString CKXWebStyle::SpanCss() const
{
    // The base for text on the page. It is a bare element rule, so class rules and inline styles
    // override it; the date separator, for one, sets its own line height of s(26).
    return fill(u"span{font-family:'%1';font-size:%2px;line-height:%3px;}",
        { spanFamily(), num(s(13)), num(s(23)) });
}

QString CKXWebStyle::ServiceMessageCss() const
{
    // %6 is the vertical padding, though it stands first in the text, and %1 the horizontal one.
    // With default box sizing the padding adds to the width: 480 + 2 * 20 = 520 at factor 1, plus
    // the border. Several classes share a size, so changing s(17) alters the titles and the
    // multi-line summary together, and s(15) the plain summary and the detail lines. Border and
    // corner radius are fixed pixels and don't follow the UI factor.
    return fill(u".snmessage {border:1px solid #D0D0D0;background-color:#fff;border-radius: 6px;"
                u"padding:%6px %1px;width:%2px;}.snmessage span{word-break:break-all;}"
                u".snmessage_time{font-size:%3px;color:#8E8E8E;}.snmessage_title{font-size:%4px;"
                u"font-weight:bold;color:#000;}.snmessage_todo_title{font-size:%4px;color:#000;}"
                u".snmessage_title_invert{font-size:%4px;font-weight:bold;color:#fff;}"
                u".snmessage_summary{font-size:%5px;color:#8E8E8E;}"
                u".snmessage_summary_mutiline{font-size:%4px;color:#000;}"
                u".snmessage_viewdetail{font-size:%5px;color:#000;}"
                u".snmessage_viewdetail_todo{font-size:%5px;color:#000;}"
                u".snmessage_viewdetail_arrow{font-size:%5px;color:#8E8E8E;}"
                u".snmessageitem_td{border-top:1px #D0D0D0 solid;}"
                u".snmessageitem_td_right{border-top:1px #D0D0D0 solid;text-align:right;}"
                u".snsmessage_cicle{background: rgb(248, 162, 38);border-radius: 50%;}",
        { num(s(20)), num(s(480)), num(s(12)), num(s(17)), num(s(15)), num(s(10)) });
}
