// The drawing operations of the text message view: sender lines, runs, links, pictures, the
// message block, the separator and the text form of a file; and the in-place changes of drawn
// pictures, voice items and maps when their files arrive.
#include "messageview/CKXChatHistory.h"

#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "messageview/MessageViewLog.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUtil.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QDir>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {

// Fetches the display text for a resource key in the current language.
QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

// A view that showed its end shows it still after the change.
class StickToEnd
{
public:
    // The position is sampled in the constructor, before the text changes, and restored in the
    // destructor. An instance must therefore be created before the first change. Nesting is
    // harmless: an inner one finds the view at its end only if the outer one left it there. A
    // reader who has scrolled up is not moved.
    explicit StickToEnd(CKXChatHistory *view)
        : m_view(view)
        , m_bAtBottom(view->IsAtBottom())
    {
    }
    ~StickToEnd()
    {
        if (m_bAtBottom)
            m_view->ScrollToBottom();
    }
    StickToEnd(const StickToEnd &) = delete;
    StickToEnd &operator=(const StickToEnd &) = delete;

private:
    CKXChatHistory *m_view;
    bool m_bAtBottom;
};

// Keeps the font and size of the base format and changes only colour, underline and address. The
// address is set either way; the anchor flag only on request.
QTextCharFormat linkFormat(const QTextCharFormat &base, const QString &address, bool anchor)
{
    QTextCharFormat format = base;
    format.setForeground(QColor(0, 0, 255));
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    if (anchor)
        format.setAnchor(true);
    format.setAnchorHref(address);
    return format;
}

// A local file as a picture name: a "file:" URL, percent-encoded, so that a name holding '#',
// '%' or '?' stays one name.
QString fileSource(const QString &path)
{
    // Each picture name built from a path goes through here, so the same file always gets the same
    // spelling. m_mapImageSizes is looked up by that name and would miss a different one.
    return QUrl::fromLocalFile(QDir::cleanPath(path)).toString(QUrl::FullyEncoded);
}

} // namespace

QString CKXChatHistory::chatPicture(const char *name)
{
    // As a "qrc:" URL: a bare ":/" name is no valid URL, and the animated view would not find
    // the GIF it names.
    return QStringLiteral("qrc")
        + CAppInstance::GetInstance()->getSkinPath(
            QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/") + QLatin1String(name));
}

QString CKXChatHistory::expiredPicture() const
{
    return chatPicture(Localizer::GetInstance()->IsChinese() ? "RecvImageExpire_chs.png"
                                                             : "RecvImageExpire_eng.png");
}

// Turns a record into the format of a picture. As a side effect it writes the fitted size back
// into the record and notes the natural size in m_mapImageSizes, which resizeEvent and the
// double-click rely on.
QTextImageFormat CKXChatHistory::imageFormat(MessageRenderInfo &info, bool withResend)
{
    QString source = info.strSource;
    source.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString file = source;
    const int at = source.indexOf(QLatin1String("file:///"));
    if (at >= 0) {
        file = QUrl(source.mid(at)).toLocalFile();
        source = fileSource(file);
    }
    // Runs only while the record has no size. A caller that passes the same record again thus
    // saves a second read of the file.
    if (info.bFitSize && (info.nWidth == 0 || info.nHeight == 0)) {
        QSize natural = QImageReader(file).size();
        // A file that cannot be read gives an invalid size of -1 x -1. It is stored as 0 x 0, so
        // the format below gets no size and no negative number enters the calculations.
        if (!natural.isValid())
            natural = QSize(0, 0);
        m_mapImageSizes.insert(source, natural);
        const double limit = width() * 0.8;
        // At most 80 percent of the view's width: in a view 500 wide, 1000 x 600 becomes 400 x
        // 240, while 300 x 200 stays as it is. resizeEvent uses the same rule, so both must change
        // together.
        if (natural.width() > limit) {
            info.nWidth = int(limit);
            info.nHeight = int(qint64(int(limit)) * natural.height() / natural.width());
        } else {
            info.nWidth = natural.width();
            info.nHeight = natural.height();
        }
    }
    QTextImageFormat format;
    format.setName(source);
    if (info.nWidth > 0 && info.nHeight > 0) {
        format.setWidth(info.nWidth);
        format.setHeight(info.nHeight);
    }
    // A picture carries one link, and the order decides which. Playing and opening a position come
    // before reloading, and reloading before resending. The viewer comes last, so a map with both
    // a position and bViewLink opens the position.
    QString link;
    if (!info.strVoiceArg.isEmpty())
        link = QStringLiteral("@KXLINK:playvoice:") + info.strVoiceArg;
    else if (!info.strPositionArg.isEmpty())
        link = QStringLiteral("@KXLINK:openposition:") + info.strPositionArg;
    else if (!info.strReloadImageArg.isEmpty())
        link = QStringLiteral("@KXLINK:reloadimage:") + info.strReloadImageArg;
    else if (!info.strReloadAudioArg.isEmpty())
        link = QStringLiteral("@KXLINK:reloadaudio:") + info.strReloadAudioArg;
    else if (!info.strReloadPositionArg.isEmpty())
        link = QStringLiteral("@KXLINK:reloadposition:") + info.strReloadPositionArg;
    else if (withResend && !info.strResendImageArg.isEmpty())
        link = QStringLiteral("@KXLINK:resendimage:") + info.strResendImageArg;
    else if (withResend && !info.strResendAudioArg.isEmpty())
        link = QStringLiteral("@KXLINK:resendaudio:") + info.strResendAudioArg;
    else if (info.bViewLink)
        link = QStringLiteral("@KXLINK:viewimage:") + info.strViewArg;
    // Without a link the format gets no address, and the picture does not react to clicks.
    if (!link.isEmpty())
        format.setAnchorHref(link);
    return format;
}

// --- Sender line, runs and links ---

void CKXChatHistory::InsertSenderName(
    const QString &header, const QString &second, const QTextCharFormat &format, const QString &jid)
{
    // Starts a new block for the line, then writes the parts one after the other. With the header
    // "Anna", the jid "anna@example" and the second part "10:15" the line reads "Anna(anna)
    // 10:15".
    StickToEnd stick(this);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one character, its closing paragraph mark. The first line uses
    // that block, so no blank line appears at the top.
    if (document()->characterCount() > 1) {
        QTextBlockFormat block;
        block.setIndent(0);
        cursor.insertBlock(block);
    }
    // Without a jid there is nothing to link to: the header stands alone, and the second part is
    // not written.
    if (jid.isEmpty()) {
        cursor.insertText(header, format);
        return;
    }
    cursor.insertText(header + QLatin1Char('('), format);
    // Only the part before the last "@" is shown, while the link keeps the full jid. A jid without
    // "@" is shown whole.
    const int at = jid.lastIndexOf(QLatin1Char('@'));
    QTextCharFormat link = m_fmtJidLink;
    link.setAnchorHref(QStringLiteral("@KXLINK:openchatdialog:") + jid);
    cursor.insertText(at < 0 ? jid : jid.left(at), link);
    cursor.insertText(QStringLiteral(") ") + second, format);
}

void CKXChatHistory::InsertText(const QString &text, const QTextCharFormat &format, const QString &)
{
    // A separate cursor on the document does the writing, so the user's selection in the view is
    // kept. The style class has no use in this view.
    StickToEnd stick(this);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, format);
}

void CKXChatHistory::InsertLink(const QString &text, const QString &address)
{
    StickToEnd stick(this);
    // The link carries only a number, and the address itself is kept in m_mapLinkUrls. No
    // character in an address can then disturb the parsing of the "@KXLINK:" form. Numbers are not
    // reused within these functions.
    const int n = m_nNextLinkIndex++;
    m_mapLinkUrls.insert(n, address);
    const QTextCharFormat current = currentCharFormat();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(
        text, linkFormat(current, QStringLiteral("@KXLINK:openbrowser:%1").arg(n), true));
    cursor.setCharFormat(current);
}

void CKXChatHistory::InsertUrlText(const QString &address)
{
    // Like InsertLink, but the address is its own text, the style comes from m_fmtCurrent and the
    // anchor flag stays off.
    const int n = m_nNextLinkIndex++;
    m_mapLinkUrls.insert(n, address);
    InsertText(address,
        linkFormat(m_fmtCurrent, QStringLiteral("@KXLINK:openbrowser:%1").arg(n), false),
        QString());
}

// --- Pictures ---

void CKXChatHistory::InsertImage(const MessageRenderInfo &info, bool)
{
    StickToEnd stick(this);
    // imageFormat writes the fitted size into its record, so it works on a copy of the constant
    // one. Only this first drawing allows the resend links.
    MessageRenderInfo record = info;
    QTextImageFormat format = imageFormat(record, true);
    format.setVerticalAlignment(QTextCharFormat::VerticalAlignment(info.nVerticalAlign));
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertImage(format);
}

void CKXChatHistory::replaceAt(int position, const QTextImageFormat &format)
{
    // Only a picture is ever replaced: a stale position must not eat a character of text.
    if (position < 0 || position >= document()->characterCount() - 1
        || document()->characterAt(position) != QChar::ObjectReplacementCharacter) {
        qCWarning(lcKxMessageView) << "no picture at position" << position << "to replace";
        return;
    }
    StickToEnd stick(this);
    QTextCursor cursor(document());
    // One character goes out and one comes in at the same place. All other stored positions
    // therefore stay right, and callers may replace several pictures in a row without correcting
    // anything.
    cursor.setPosition(position);
    cursor.deleteChar();
    cursor.insertImage(format);
}

void CKXChatHistory::RefreshMediaItem(const MessageRenderInfo &info)
{
    MessageRenderInfo record = info;
    // The record must carry the position of the picture in nDocPosition. Resend links are not
    // offered on a replaced picture.
    replaceAt(info.nDocPosition, imageFormat(record, false));
}

// --- Blocks ---

void CKXChatHistory::BeginMessageBlock()
{
    StickToEnd stick(this);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // Indent 1 sets the body in from the sender line, which has indent 0. The width of one step is
    // set in the constructor.
    QTextBlockFormat block;
    block.setIndent(1);
    block.setTopMargin(0.5);
    block.setBottomMargin(0.5);
    cursor.insertBlock(block);
}

void CKXChatHistory::InsertLineBreak()
{
    StickToEnd stick(this);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // QTextCursor turns the pair into one new block, not two, and that block takes over the indent
    // and margins of the current one.
    cursor.insertText(QStringLiteral("\r\n"), QTextCharFormat());
}

void CKXChatHistory::InsertSendFailedMark()
{
    // The mark gets a line of its own, and what follows starts on the next one.
    InsertLineBreak();
    MessageRenderInfo mark;
    mark.strSource = chatPicture("FileShareTransmitDel_Normal.png");
    InsertImage(mark, false);
    InsertLineBreak();
}

void CKXChatHistory::InsertHistorySeparator()
{
    // Held for the whole separator. The inserting functions called below each have their own, but
    // the block added at the end has none.
    StickToEnd stick(this);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    centred.setIndent(0);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock(centred);
    MessageRenderInfo left;
    left.strSource = chatPicture("HistorySeperatorLeftBar.png");
    InsertImage(left, false);
    InsertText(translated("IDS_CHAT_HISTORY_SEPARATOR"), m_fmtSeparator, QString());
    MessageRenderInfo right;
    right.strSource = chatPicture("HistorySeperatorRightBar.png");
    InsertImage(right, false);
    cursor.movePosition(QTextCursor::End);
    // Closes the separator's line, so that text inserted next does not land beside the right bar.
    cursor.insertBlock(centred);
    // Back to the value of a new view, so the headers after the separator do not build on the time
    // of those before it.
    m_nLastHeaderTime = 0;
}

// --- Media state ---

void CKXChatHistory::SetVoiceItemState(
    bool success, const QString &key, const QString &, const QString &)
{
    // A key that was not drawn here, or was cleared since, is ignored.
    const auto found = m_mapVoiceItems.constFind(key);
    if (found == m_mapVoiceItems.constEnd())
        return;
    MessageRenderInfo info;
    info.nDocPosition = found.value();
    if (success) {
        // Only now does the clip count as playable: SetVoicePlaying looks in this map and ignores
        // clips that have not arrived. The position is the same, since the picture is replaced in
        // place.
        m_mapPlayableVoices.insert(key, found.value());
        info.strSource = chatPicture("VoiceMsgPlayBtn.png");
        info.strVoiceArg = key;
    } else {
        // The entry in m_mapVoiceItems stays after a failure, so a reload that succeeds later
        // still finds its picture. The reload link is given only in a view whose pictures can be
        // clicked.
        info.strSource = chatPicture("VoiceMsgFailed.png");
        if (m_bImageClickable)
            info.strReloadAudioArg = key;
    }
    RefreshMediaItem(info);
}

void CKXChatHistory::SetImageItemState(bool success, const QString &key, const QString &filePath)
{
    // The record is built once for success or failure and then drawn at each place where the key
    // appears.
    MessageRenderInfo info;
    if (success) {
        info.strSource = fileSource(filePath);
        info.bViewLink = true;
        info.bFitSize = true;
        info.strViewArg = key;
    } else {
        info.strSource = expiredPicture();
        if (m_bImageClickable)
            info.strReloadImageArg = key;
    }
    // One record for every place of the key: the picture is fitted once.
    const QList<int> positions = m_mapImageItems.keys(key);
    for (int position : positions)
        replaceAt(position, imageFormat(info, false));
}

void CKXChatHistory::SetVoicePlaying(const QString &key, bool playing)
{
    const auto found = m_mapPlayableVoices.constFind(key);
    if (found == m_mapPlayableVoices.constEnd())
        return;
    // The new picture has a fresh format, so the link must be set again. It is the same in both
    // states, and the receiver of the click decides between playing and stopping.
    QTextImageFormat format;
    format.setName(chatPicture(playing ? "VoiceMsgStopBtn.png" : "VoiceMsgPlayBtn.png"));
    format.setAnchorHref(QStringLiteral("@KXLINK:playvoice:") + key);
    replaceAt(found.value(), format);
}

void CKXChatHistory::SLOT_MapImageDownloaded(
    const QString &msgID, const QString &strFilePath, int nErrorCode, const QString &strUrl)
{
    const auto found = m_mapLocationItems.constFind(msgID);
    if (found == m_mapLocationItems.constEnd())
        return;
    MessageRenderInfo info;
    info.nDocPosition = found.value();
    // After a failure the message stays in the map, because the reload link may bring a second
    // result for it. Only a success removes it, and later reports for the same message are then
    // ignored.
    if (nErrorCode != 0) {
        info.strSource = chatPicture("LocationFailed.png");
        if (m_bImageClickable)
            info.strReloadPositionArg = msgID;
        RefreshMediaItem(info);
        return;
    }
    info.strSource = fileSource(strFilePath);
    info.bViewLink = true;
    info.strPositionArg = strUrl;
    RefreshMediaItem(info);
    m_mapLocationItems.remove(msgID);
}

void CKXChatHistory::OnMediaDownloaded(bool success, const QString &key, const QString &filePath)
{
    // A failed download leaves the offer as it is, with its save links still usable.
    if (!success)
        return;
    // The key must be exactly "message|task"; anything else is dropped, since both parts are
    // needed to find the drawn offer.
    const QStringList parts = key.split(QLatin1Char('|'));
    if (parts.size() != 2)
        return;
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    if (!account)
        return;
    // The item handed out belongs to the caller, and the unique_ptr frees it on each way out. It
    // is read anew from the history because its stored file name decides which form InsertFileItem
    // draws.
    std::unique_ptr<CMessageItem> item(
        account->getMessageHistoryManager()->getMessageHistoryItem(parts.at(0)));
    if (!item)
        return;
    // The side is the saved message's own, not that of the message drawn last.
    m_bOwnSide = item->m_strFromJID == m_strOwnJid;
    InsertFileItem(item.get(), parts.at(0), parts.at(1), filePath, true);
}

// --- Files ---

void CKXChatHistory::insertOpenLinks(
    QTextCursor &cursor, const QString &path, const QTextCharFormat &base)
{
    // The path is encoded because it becomes part of a link address. The gap between the two links
    // has a plain format, so it is neither underlined nor clickable.
    const QString encoded = CUtil::fileNameUrlEncode(path);
    cursor.insertText(translated("IDS_FILETRANSFER_OPEN_FILEII"),
        linkFormat(base, QStringLiteral("@KXLINK:openfile:") + encoded, true));
    cursor.insertText(QStringLiteral("    "), QTextCharFormat());
    cursor.insertText(translated("IDS_FILETRANSFER_OPEN_DIR"),
        linkFormat(base, QStringLiteral("@KXLINK:locatefile:") + encoded, true));
}

void CKXChatHistory::InsertFileItem(CMessageItem *item, const QString &msgId, const QString &taskId,
    const QString &name, bool redraw)
{
    if (!item)
        return;
    StickToEnd stick(this);
    // The same "message|task" form that OnMediaDownloaded takes apart; the two must agree, or a
    // redraw finds no offer.
    const QString key = msgId + QLatin1Char('|') + taskId;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat saved = currentCharFormat();
    // Stays -1 until the offer is found. A redraw for a key that has none returns without drawing,
    // so no second copy appears at the end.
    int oldEnd = -1;
    if (redraw) {
        const int last = document()->characterCount() - 1;
        for (const FileItemRange *range : qAsConst(m_listPendingIds)) {
            if (range->strKey != key)
                continue;
            // The stored range is checked before anything is deleted, with the closing paragraph
            // mark excluded. A range that no longer fits the document would otherwise take other
            // messages with it.
            if (range->nStart < 0 || range->nEnd > last || range->nStart > range->nEnd) {
                qCWarning(lcKxMessageView) << "the file offer of" << key << "lies outside the view";
                return;
            }
            cursor.setPosition(range->nStart);
            cursor.setPosition(range->nEnd, QTextCursor::KeepAnchor);
            // After the removal the cursor stands at the start of the old range, so the new text
            // goes in where the offer was. The old end is kept to work out the shift later.
            cursor.removeSelectedText();
            oldEnd = range->nEnd;
        }
        if (oldEnd < 0)
            return;
    }
    const int start = cursor.position();
    // An empty stored name means the file has not been saved yet: the name is shown with links to
    // save it. Only this form is entered in m_listPendingIds, and only on the first drawing; a
    // redraw keeps the existing entry and corrects its end below.
    if (item->m_strFileName.isEmpty()) {
        cursor.insertText(name + QStringLiteral("\r\n"), saved);
        cursor.insertText(translated("IDS_RECEIVE_SAVE_FILE"),
            linkFormat(saved, QStringLiteral("@KXLINK:savefile:") + msgId, true));
        cursor.insertText(QStringLiteral("    "), QTextCharFormat());
        cursor.insertText(translated("IDS_RECEIVE_SAVEAS_FILE"),
            linkFormat(saved, QStringLiteral("@KXLINK:saveasfile:") + msgId, true));
        cursor.setCharFormat(saved);
        if (!redraw)
            m_listPendingIds.append(new FileItemRange { key, start, cursor.position() });
    } else {
        // The saved form is one grey line with a tip, then the two open links. A received file
        // also shows the path it was saved to, a sent one does not.
        QTextCharFormat grey = saved;
        grey.setFontFamily(QStringLiteral("Tahoma"));
        grey.setForeground(QColor(136, 136, 136));
        grey.setFontPointSize(int(9 * KxClient::uiFactor()));
        const QString shortName = CUtil::getShortFileName(name);
        if (!m_bOwnSide)
            cursor.insertText(shortName + translated("IDS_FILETRANSFER_SAVE_TIPS")
                    + item->m_strFileName + QStringLiteral("\r\n"),
                grey);
        else
            cursor.insertText(
                shortName + translated("IDS_FILETRANSFER_SEND_TIPS") + QStringLiteral("\r\n"),
                grey);
        // A saved file's path is one of this computer: its links may open it.
        RememberDrawnFile(item->m_strFileName);
        insertOpenLinks(cursor, item->m_strFileName, grey);
        cursor.setCharFormat(saved);
    }
    // A first drawing stands at the end of the document, so nothing lies behind it that could have
    // moved.
    if (!redraw)
        return;
    const int end = cursor.position();
    int delta = 0;
    // Relies on the list being in drawing order: delta is 0 until the redrawn range is met, so
    // earlier ranges stay. With ranges 10-40, 50-80 and 90-120, and the second now ending at 100,
    // delta is 20 and the third becomes 110-140.
    for (FileItemRange *range : qAsConst(m_listPendingIds)) {
        if (range->strKey == key) {
            delta = end - range->nEnd;
            range->nEnd = end;
        } else {
            range->nStart += delta;
            range->nEnd += delta;
        }
    }
    // The pictures, voice items and maps drawn after the offer moved with it.
    const int shift = end - oldEnd;
    // New text of the same length as the old leaves each position right.
    if (shift == 0)
        return;
    // Positions before the old end are kept, the others move. With an old end of 80 and a shift of
    // 20, a picture at 95 goes to 115 and one at 30 stays.
    auto moved = [oldEnd, shift](
                     int position) { return position >= oldEnd ? position + shift : position; };
    // Here the positions are the keys, which cannot be changed in place. A second map also keeps a
    // moved key from overwriting one that has not been moved yet.
    QMap<int, QString> images;
    for (auto it = m_mapImageItems.cbegin(); it != m_mapImageItems.cend(); ++it)
        images.insert(moved(it.key()), it.value());
    m_mapImageItems = images;
    // In these maps the positions are the values, so they are corrected in place. A new map that
    // stores positions has to be added here, or its pictures are no longer found after a redraw.
    for (QMap<QString, int> *map : { &m_mapVoiceItems, &m_mapLocationItems, &m_mapPlayableVoices })
        for (auto it = map->begin(); it != map->end(); ++it)
            it.value() = moved(it.value());
}
