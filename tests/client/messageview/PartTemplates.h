/*
 * Holds the expected HTML and CSS as constants with numbered markers, some of them whole blocks
 * and some fragments to be joined. Values go in by marker number, not by place in the text: each
 * arg call fills the lowest number left, wherever and however often it occurs. Markers may have
 * two digits, so %19 is the nineteenth value and not %1 followed by a 9. A percent sign with no
 * digit after it, as in 75%;, is left as it stands. Spacing, tabs and odd spellings belong to the
 * text being compared, so tidying them changes the expected result.
 */
#pragma once

// The templates of the message page as the page's description writes them (each \t a TAB),
// for the tests to fill by Qt's successive rule and compare with what the builders make.

namespace parttemplates {

// The style goes in first, then the background, then the body. Under the successive rule a
// marker-like text inside the style would be filled by the later values, so the order of the three
// matters.
inline const char kPage[]
    = "<html><head><style>%1</style></head><body style='background:%2'>%3</body></html>";

// Takes two values, the scroll bar's background and its thumb. The pixel sizes are literal and
// stay the same at each UI factor.
inline const char kCommonCss[]
    = "::-webkit-scrollbar {background: %1;width: 10px;}"
      "::-webkit-scrollbar-button {border: 2px rgba(0,0,0,0);background: rgba(0,0,0,0);"
      "height: 0px;}::-webkit-scrollbar-thumb {border-radius:4px;background: %2;"
      "min-height: 20px;margin: 2px 0 2px 0;}.datetime_separator {clear:both;}"
      ".history_separator {clear:both;text-align:center;vertical-align:middle;}"
      ".loadmore_separator {clear:both;text-align:center;vertical-align:middle;}"
      ".viewhistory_separator {clear:both;text-align:center;vertical-align:middle;}"
      ".img-vcenter{vertical-align:middle;}table{border-spacing:0px;}table td{padding:0px 1px;}"
      "a{ outline:none; text-decoration:none; color:#333;"
      " blr:expression(this.onFocus = this.blur()); }.margin_none{ margin: 0px !important; }";

// Takes 29 values, and the text does not meet them in order: %19 follows %12, and %29 stands
// before %21. The margins %4 to %7 serve both .content and .content2. The .content3 border uses
// %14 for right and left, so %16 belongs to .content2 alone. The slice values repeat the border
// widths without px because a bare number there counts image pixels.
inline const char kSenderCss[]
    = ".sender{clear:both;margin-left:%1px;}.sender .head,.receiver .head{float: left;"
      "width:%2px;height:%3px;border-radius:50%;}.sender .content{clear:left;float: left;"
      "max-width: 75%;background-color: #CDD7E2;margin: %4px %5px %6px %7px;padding: %8px %9px;"
      "border-radius:%10px;  border:0px solid #D9DDEB;color:black;}"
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
      "height:%26px;}.voiceinfo-top2{top: %28px !important;}";

// Takes 21 values. %8 is used twice, as the bubble's corner radius and as the bottom offset of
// .info, and %21 is a colour where the others are numbers. The head's size comes from the shared
// rule in kSenderCss, which floats it left; !important turns it to the right whichever sheet comes
// first.
inline const char kReceiverCss[]
    = ".receiver{clear:both;margin-right:%1px;}.receiver .head{float: right !important;}"
      ".receiver .content{clear:right;float:right;max-width: 75%;background-color: #3DA5FE;"
      "margin: %2px %3px %4px %5px;padding: %6px %7px;border-radius:%8px;"
      "border:0px solid #C2D6E7;color:white;}.receiver .content2{float: right;clear:right;"
      "margin: %2px %3px %4px %5px;border-width: %9px %10px %11px %12px;border-style: solid;"
      "border-image-source: url('qrc:/ChatDialog/skin/ChatDialog/bubble_right2.png');"
      "border-image-slice: %9 %10 %11 %12 fill;}.short{padding: %13px %14px !important;}"
      ".receiver .senderror{float:right;width: %15px;margin: %16px %17px %18px %19px;}"
      ".receiver .info{float:right;margin-right:%20px;position:relative;bottom:%8px;color:%21;}"
      ".receiver .info a:link,.receiver .info a:active,.receiver .info a:visited{color:%21;"
      "text-decoration:none}.receiver .info a:hover{color:red;text-decoration:underline}";

// The values run left triangle, right triangle, then left_triangle2, although the last stands in
// the middle of the text: %9 to %12 come before %5 to %8.
inline const char kTriangleCss[]
    = ".left_triangle{float: left;width:%1px;height:%2px;position: relative;left:%3px;top:%4px;"
      "background-image:url('qrc:/ChatDialog/skin/ChatDialog/bubble_left_corn.png');"
      "background-repeat:no-repeat;background-size:cover;}.left_triangle2{float: left;"
      "width:%9px;height:%10px;position: relative;left:%11px;top:%12px;"
      "background-image:url('qrc:/ChatDialog/skin/ChatDialog/bubble_left_corn.png');"
      "background-repeat:no-repeat;background-size:cover;}.right_triangle{float: right;"
      "width:%5px;height:%6px;position: relative;right:%7px;top:%8px;"
      "background-image:url('qrc:/ChatDialog/skin/ChatDialog/bubble_right_corn.png');"
      "background-repeat:no-repeat;background-size:cover;}";

// Styles the cards built from kOfferCard, kReceivedHead and kSentHead. Their spans carry an inline
// font size, which wins over %4 here.
inline const char kReceivedFileCss[]
    = ".received_file{margin: %1px;background-color: #f3f4f5;padding: %2px;border-radius:%3px;"
      "border:0px solid #D9DDEB;}.received_file span{font-size:%4px;}";

// The block needs the width %2, since automatic side margins centre it just when it is narrower
// than its container.
inline const char kSysNotifyCss[]
    = ".pl-5 {padding-left:%1px;}.sys_notify{clear:both;width:%2px;margin:0 auto;}"
      ".sys_notify_content {float:left;margin:%3px %4px;background-color:#CDD7E2;padding:%5px;"
      "border-radius:%6px;}.sys_notify_content span{margin-left:%7px;margin-right:%7px;}";

// The title's size needs !important: ".taskmng span" is more specific than a single class and
// would otherwise win for a title span inside the card. Breaking anywhere lets a long unbroken
// text wrap.
inline const char kTaskCss[]
    = ".taskmng{margin: 0px;background-color: #f3f4f5;padding: %1px;}"
      ".taskmng span{font-size:%2px;word-break:break-all;}"
      ".taskmng_title{font-size:%3px !important;font-weight:bold;color:#000;}"
      ".taskmng_content{color:#666;}.taskmng_notify_content {float:left;margin:%4px %5px;"
      "background-color:#D5D5D5;padding:%6px %7px;border-radius:%8px;}";

// Arial, 14 and 20 give span{font-family:'Arial';font-size:14px;line-height:20px;}. A bare element
// selector is weak, so the class rules for spans override its size.
inline const char kSpanCss[] = "span{font-family:'%1';font-size:%2px;line-height:%3px;}";

// Six values, with the last one met first: %6 is the upper and lower padding and %1 the side
// padding. %4 and %5 each set the font size of four rules, so one changed value moves four sizes
// together.
inline const char kServiceCss[]
    = ".snmessage {border:1px solid #D0D0D0;background-color:#fff;border-radius: 6px;"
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
      ".snsmessage_cicle{background: rgb(248, 162, 38);border-radius: 50%;}";

// A whole card in one piece with nine values. %5 fills both links, so saving and saving under
// another name point to the same item; %2 and %8 repeat font and size in the three spans.
inline const char kOfferCard[]
    = "<div class=\"received_file\"><table><tr><td>\t\t\t\t   <img src=\"%1\" "
      "width=\"%9px\"/></td><td>"
      "<table><tr><td><span style=\"font-size:%8px; font-family:'%2'\">%3</span></td></tr>"
      "\t\t\t\t   <tr><td><span id=\"statetxt\" style=\"font-size:%8px; font-family:'%2'\">"
      "<font color=\"#888888\">%4</font></span></td></tr></table></td></tr>\t\t\t\t   <tr><td></td>"
      "<td><span style=\"font-size:%8px; font-family:'%2'\"><a href=\"@KXLINK:savefile:%5\">%6</a>"
      "\t\t\t\t   &nbsp;&nbsp;<a "
      "href=\"@KXLINK:saveasfile:%5\">%7</a></span></td></tr></table></div>";

// Ends inside an open span, so the text appended next becomes the card's first line. The pieces
// follow as kReceivedMiddle, a link target, kReceivedOpen, a link target and kOpenFolder. A text
// appended between pieces already filled is not searched for markers.
inline const char kReceivedHead[]
    = "<div class=\"received_file\"><table><tr><td>\t\t\t\t\t\t   \t<img src=\"%1\" "
      "width=\"%2px\"/></td>"
      "<td><table><tr><td><span style=\"font-size:%3px; font-family:'%4'\">";

// Closes the span left open by the head and stops inside an href whose quote is still open, so the
// target must follow directly.
inline const char kReceivedMiddle[]
    = "<font color=\"#888888\">&nbsp;(%1)</font>\t\t\t\t\t\t\t</span></td></tr><tr><td>"
      "<span style=\"font-size:%2px; font-family:'%3'\"><font color=\"#888888\">%4</font>"
      "\t\t\t\t\t\t\t</span></td></tr></table></td></tr><tr><td></td><td>"
      "\t\t\t\t\t\t\t<span style=\"font-size:%2px; font-family:'%3'\"><a href=\"@KXLINK:openfile:";

// Its first quote ends the openfile target; it then opens the locatefile link in the same
// unfinished way.
inline const char kReceivedOpen[] = "\">%1</a>&nbsp;&nbsp;<a href=\"@KXLINK:locatefile:";

// Closes the last link and the tags opened since the head. The sent card has no ending of its own,
// and its pieces leave the same tags open.
inline const char kOpenFolder[] = "\">%1</a></span></td></tr></table></div>";

inline const char kSentHead[] = "<div class=\"received_file\"><table><tr><td><img src=\"%1\" "
                                "width=\"%2px\"/></td> \t\t\t\t<td>"
                                "<table><tr><td><span style=\"font-size:%3px; font-family:'%4'\">";

// The numbering differs from kReceivedMiddle: here the font family is %1, the text in brackets %2,
// the state %3 and the size %4. Values listed for one do not fit the other.
inline const char kSentMiddle[]
    = "<font color = \"#888888\">&nbsp;(%2) \t\t\t\t</font></span></td></tr><tr><td>"
      "<span id=\"statetxt\" style=\"font-size:%4px; font-family:'%1'\"><font color=\"#888888\">"
      "%3 \t\t\t\t</font></span></td></tr></table></td></tr><tr><td></td><td>"
      " \t\t\t\t<span style=\"font-size:%4px; font-family:'%1'\"><a href=\"@KXLINK:openfile:";

// Differs from kReceivedOpen by the blank before the second link, so the two cannot be swapped in
// an exact comparison.
inline const char kSentOpen[] = "\">%1</a>&nbsp;&nbsp; <a href=\"@KXLINK:locatefile:";

// One link wraps the whole card, so its target %5 is met first in the text though it is the fifth
// value. The upper text %4 has its own size %7, while %6 serves the grey text and the empty last
// span. The picture's width of 64 is literal and does not follow the values.
inline const char kShareCard[]
    = "<a href=\"@KXLINK:openbrowser:%5\"> \t\t\t\t\t\t\t\t\t<div class=\"taskmng\"><table><tr>"
      "<span style=\"font-size:%7px; font-family:'%2'\"><font color=\"black\">%4 <br>&nbsp;"
      " \t\t\t\t\t\t\t\t\t</font></span></tr><tr><td><img src=\"%1\" width=64/></td> "
      "\t\t\t\t\t\t\t\t\t<td><table>"
      "<tr><td><span style=\"font-size:%6px; font-family:'%2'\"><font color=\"#888888\">"
      "%3\t\t\t\t\t\t\t\t\t</font></span></td></tr></table></td></tr><tr><td></td><td>"
      " \t\t\t\t\t\t\t\t\t<span style=\"font-size:%6px; "
      "font-family:'%2'\">\t\t\t\t\t\t\t\t\t</span></td></tr>"
      "</table></div></a>";

} // namespace parttemplates
