// The cards of files and shared links, and the file-type icon addresses of the page.
#include "messageview/CKXWebStyle.h"

#include "foundation/CSkinStyle.h"
#include "foundation/Localizer.h"
#include "messageview/FileTypeIcons.h"
#include "messageview/KxExportAddress.h"
#include "messageview/KxPageText.h"
#include "messageview/WebStyleValues.h"
#include "runtime/CUtil.h"
#include "shell/CAppInstance.h"

#include <QFileInfo>

using KxPageText::encode;
using KxPageText::fill;
using namespace webstyle;

namespace {

// Names and titles of cards show at most 30 characters.
QString shortened(const QString &text)
{
    constexpr int kShown = 30;
    // 30 characters stay as they are; 31 become the first 30 plus three dots. Callers shorten
    // first and encode afterwards, since a cut in encoded text could split an entity such as
    // &amp;.
    return text.size() > kShown ? text.left(kShown) + QStringLiteral("...") : text;
}

} // namespace

QString CKXWebStyle::FileIconUrl(const QString &name) const
{
    // The conversion comes last so that it sees the complete qrc address. The result is not
    // encoded yet; the card builders do that when they put it into src.
    return pageAddress(QStringLiteral("qrc") + IconPathForFileName(name));
}

// The size comes from the caller, not from disk as in fileCard. Both links carry the same
// argument, %5, and differ only in the action before it.
QString CKXWebStyle::BuildFileOfferCard(
    const QString &fileName, uint64_t fileSize, const QString &linkArgument) const
{
    CSkinStyle *skin = CAppInstance::GetInstance()->getSkinStyle();
    // The size is added after shortening, so a long name can't push it out. The result is HTML
    // already and goes into the card without further encoding.
    const QString name = encode(shortened(fileName)) + QLatin1Char('(') + formatFileSize(fileSize)
        + QLatin1Char(')');
    // %4 gets an empty string, so the statetxt span exists but starts blank. The icon width is
    // scaled by s(), while the font size is taken from the skin as it is.
    return fill(
        u"<div class=\"received_file\"><table><tr><td>\t\t\t\t   <img src=\"%1\" "
        u"width=\"%9px\"/></td>"
        u"<td><table><tr><td><span style=\"font-size:%8px; font-family:'%2'\">%3</span></td>"
        u"</tr>\t\t\t\t   <tr><td><span id=\"statetxt\" style=\"font-size:%8px; font-family:'%2'\">"
        u"<font color=\"#888888\">%4</font></span></td></tr></table></td></tr>\t\t\t\t   <tr><td>"
        u"</td><td><span style=\"font-size:%8px; font-family:'%2'\">"
        u"<a href=\"@KXLINK:savefile:%5\">%6</a>\t\t\t\t   &nbsp;&nbsp;"
        u"<a href=\"@KXLINK:saveasfile:%5\">%7</a></span></td></tr></table></div>",
        { encode(FileIconUrl(fileName)), encode(skin->getFontName()), name, QString(),
            encode(linkArgument), ids("IDS_RECEIVE_SAVE_FILE"), ids("IDS_RECEIVE_SAVEAS_FILE"),
            num(skin->getFontSize()), num(s(36)) });
}

QString CKXWebStyle::BuildReceivedFileCard(const QString &path) const
{
    // A received file has no send state; fileCard doesn't read the 0 when sent is false.
    return fileCard(path, false, 0);
}

QString CKXWebStyle::BuildSentFileCard(const QString &path, int sendState) const
{
    return fileCard(path, true, sendState);
}

// Builds the card from pieces that end in the middle of a tag or attribute, with the file name and
// link set between them. Neither of those two passes through fill, so a "%1" in a path stays text.
// A change to one piece must keep the tags of the joined whole balanced, in the sent and in the
// received form.
QString CKXWebStyle::fileCard(const QString &path, bool sent, int sendState) const
{
    CSkinStyle *skin = CAppInstance::GetInstance()->getSkinStyle();
    const QString trimmed = path.trimmed();
    const QFileInfo info(trimmed);
    // Read from disk each time the card is built. A missing file or a folder gives 0, and the card
    // is built all the same.
    const uint64_t size = info.isFile() ? uint64_t(info.size()) : 0;
    // The received card's link is HTML-encoded whole; the sent card's keeps its apostrophes,
    // harmless inside the double quotes of its href.
    const QString urlPath = CUtil::fileNameUrlEncode(trimmed);
    const QString link = sent ? KxPageText::encodeKeepApostrophe(urlPath) : encode(urlPath);
    const QString font = encode(skin->getFontName());
    const QString fontSize = num(skin->getFontSize());
    const QString icon = encode(FileIconUrl(path));
    // Encoding is the last step, so the shortening works on the plain name and can't cut an entity
    // in two.
    const QString shownName = encode(CUtil::getShortFileName(CUtil::filePath2FileName(trimmed)));
    const QString sizeText = formatFileSize(size);
    QString head;
    QString middle;
    QString openFile;
    if (sent) {
        QString state;
        // The card starts at 0 percent, since no progress is passed in. A state other than 1, 2 or
        // 3 leaves the text empty but keeps the statetxt span.
        if (sendState == 1)
            state = fill(u"%1(%2%)", { ids("IDS_MESSAGE_FILE_STATUS_SENDING"), num(0) });
        else if (sendState == 2)
            state = ids("IDS_FILETRANSFER_SEND_TIPS");
        else if (sendState == 3)
            state = ids("IDS_MESSAGE_FILE_STATUS_SENDFAILED");
        // Ends inside an open span, where the file name follows.
        head = fill(u"<div class=\"received_file\"><table><tr><td><img src=\"%1\" "
                    u"width=\"%2px\"/></td> \t\t\t\t<td>"
                    u"<table><tr><td><span style=\"font-size:%3px; font-family:'%4'\">",
            { icon, num(s(36)), fontSize, font });
        // Begins with the size behind the file name and ends inside an open href, right after
        // "openfile:", where the link is appended.
        middle
            = fill(u"<font color = \"#888888\">&nbsp;(%2) \t\t\t\t</font></span></td></tr><tr><td>"
                   u"<span id=\"statetxt\" style=\"font-size:%4px; font-family:'%1'\"><font "
                   u"color=\"#888888\">"
                   u"%3 \t\t\t\t</font></span></td></tr></table></td></tr><tr><td></td><td>"
                   u" \t\t\t\t<span style=\"font-size:%4px; font-family:'%1'\"><a "
                   u"href=\"@KXLINK:openfile:",
                { font, sizeText, state, fontSize });
        // Closes the first href and opens the second, so the same link is appended once more for
        // locatefile.
        openFile = fill(u"\">%1</a>&nbsp;&nbsp; <a href=\"@KXLINK:locatefile:",
            { ids("IDS_FILETRANSFER_OPEN_FILEII") });
    } else {
        // Where the sent card shows its state, the received one shows the place it was saved to,
        // cut to 30 characters. Only the path is encoded; the localized text goes in as HTML.
        const QString location = ids("IDS_FILETRANSFER_SAVE_TIPS") + encode(shortened(trimmed));
        head = fill(u"<div class=\"received_file\"><table><tr><td>\t\t\t\t\t\t   \t<img src=\"%1\" "
                    u"width=\"%2px\"/>"
                    u"</td><td><table><tr><td><span style=\"font-size:%3px; font-family:'%4'\">",
            { icon, num(s(36)), fontSize, font });
        middle = fill(
            u"<font color=\"#888888\">&nbsp;(%1)</font>\t\t\t\t\t\t\t</span></td></tr><tr><td>"
            u"<span style=\"font-size:%2px; font-family:'%3'\"><font color=\"#888888\">%4</font>"
            u"\t\t\t\t\t\t\t</span></td></tr></table></td></tr><tr><td></td><td>"
            u"\t\t\t\t\t\t\t<span style=\"font-size:%2px; font-family:'%3'\"><a "
            u"href=\"@KXLINK:openfile:",
            { sizeText, fontSize, font, location });
        openFile = fill(u"\">%1</a>&nbsp;&nbsp;<a href=\"@KXLINK:locatefile:",
            { ids("IDS_FILETRANSFER_OPEN_FILEII") });
    }
    const QString openFolder
        = fill(u"\">%1</a></span></td></tr></table></div>", { ids("IDS_FILETRANSFER_OPEN_DIR") });
    // The link parts join to href="@KXLINK:openfile:LINK", then href="@KXLINK:locatefile:LINK",
    // with openFolder closing the second one and the table.
    return head + shownName + middle + link + openFile + link + openFolder;
}

// The whole card lies in one link, so a click on any part of it reports the share number: number 3
// gives "@KXLINK:openbrowser:3". The inner div must keep the class taskmng, by which isCard picks
// the bubble's frame. The title is cut to 30 characters, the subtitle is not.
QString CKXWebStyle::BuildShareCard(const QString &title, const QString &subtitle,
    const QString &url, const QString &pictureUrl, int shareNumber) const
{
    // The address stays out of the card: the view keeps it under the share number.
    Q_UNUSED(url);
    CSkinStyle *skin = CAppInstance::GetInstance()->getSkinStyle();
    // The title's size keeps its placeholder %7, which has no value.
    return fill(
        u"<a href=\"@KXLINK:openbrowser:%5\"> \t\t\t\t\t\t\t\t\t<div class=\"taskmng\"><table><tr>"
        u"<span style=\"font-size:%7px; font-family:'%2'\"><font color=\"black\">%4 <br>&nbsp;"
        u" \t\t\t\t\t\t\t\t\t</font></span></tr><tr><td><img src=\"%1\" width=64/></td> "
        u"\t\t\t\t\t\t\t\t\t<td>"
        u"<table><tr><td><span style=\"font-size:%6px; font-family:'%2'\"><font color=\"#888888\">"
        u"%3\t\t\t\t\t\t\t\t\t</font></span></td></tr></table></td></tr><tr><td></td><td>"
        u" \t\t\t\t\t\t\t\t\t<span style=\"font-size:%6px; "
        u"font-family:'%2'\">\t\t\t\t\t\t\t\t\t</span></td></tr>"
        u"</table></div></a>",
        { encode(pictureUrl), encode(skin->getFontName()), encode(subtitle),
            encode(shortened(title)), num(shareNumber), num(skin->getFontSize()) });
}
