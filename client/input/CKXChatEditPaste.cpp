// Paste, drop and pasted markup of the chat edit.
#include "input/CKXChatEdit.h"

#include "foundation/KxFileNameRules.h"
#include "input/CKXTextToolbar.h"
#include "input/EmojiText.h"
#include "input/InputLog.h"
#include "input/PastedMarkupPage.h"
#include "messageview/transfer/CUrlDownloader.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "runtime/CUtil.h"
#include "session/messages/CMessageObj.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CKXXMLParser.h"
#include "store/messages/CMessageItem.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QWebElement>
#include <QWebFrame>

#include <memory>

// One page serves all edits. ConvertPastedHtml makes it for the first markup and loads each later
// paste into the same page, so nothing may hold on to its elements from one paste to the next.
QWebPage *CKXChatEdit::s_pHtmlPage = nullptr;

namespace {

// The data under this type is the id of a stored message in UTF-8, not the message itself.
const QString kMyData = QStringLiteral("myData");
// Qt's name for the Windows clipboard format that carries a single file path in UTF-16.
const QString kFileNameW = QStringLiteral("application/x-qt-windows-mime;value=\"FileNameW\"");
// Takes the place of an element that is to vanish, as it adds no text to the page.
const QString kEmptySpan = QStringLiteral("<span></span>");
const QString kParagraphStart
    = QStringLiteral("<p style = \"margin-top:0px; margin-bottom:0px; margin-left:0px; "
                     "margin-right:0px; -qt-block-indent:0; text-indent:0px;\">");
// Closes one paragraph and opens the next, so the markup stays balanced between kParagraphStart
// and the closing tag that ConvertPastedHtml adds.
const QString kParagraphBreak
    = QStringLiteral("</p><p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "
                     "margin-right:0px; -qt-block-indent:0; text-indent:0px;\">");

// The markup of a picture's file: its file URL, encoded so no character of the path can end
// the attribute.
QString fileSource(const QString &file)
{
    return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded).toHtmlEscaped();
}

// Judges by the format CUtil reports for the file; a folder or a missing file is refused before
// that.
bool isPicture(const QString &file)
{
    return QFileInfo(file).isFile() && CUtil::getImageFileFormat(file) != IMAGE_FORMAT_UNKNOWN;
}

// A stored message's picture: the task id must be a plain base name and the file must lie in
// the images folder below the save folder.
QString storedPicture(const QString &root, const QString &taskId)
{
    if (!KxFileNameRules::isPlainFileName(taskId)) {
        qCWarning(lcKxInput) << "chat edit: a stored picture's task id is no file name:"
                             << taskId.left(80);
        return QString();
    }
    if (root.isEmpty())
        return QString();
    const QString folder = QDir(root + QStringLiteral("/images")).canonicalPath();
    const QFileInfo file(root + QStringLiteral("/images/") + taskId);
    const QString real = file.canonicalFilePath();
    // Canonical paths have their links resolved and are empty for what does not exist. A link in
    // the images folder that leads to a file elsewhere has another parent folder and is refused.
    if (folder.isEmpty() || real.isEmpty() || QFileInfo(real).absolutePath() != folder)
        return QString();
    // An empty file counts as no picture.
    return file.size() > 0 ? file.absoluteFilePath() : QString();
}

} // namespace

QWebPage *CKXChatEdit::htmlPage()
{
    return s_pHtmlPage;
}

void CKXChatEdit::ReleaseHtmlPage()
{
    delete s_pHtmlPage;
    // The null makes the next pasted markup create a new page instead of using the deleted one.
    s_pHtmlPage = nullptr;
}

void CKXChatEdit::ClearSentPictures()
{
    m_listPictures.clear();
    // A download that ends after this finds no key in SLOT_UrlDownloaded and changes nothing in
    // the document.
    m_mapDownloads.clear();
}

// ---- Paste ----------------------------------------------------------------------------------

void CKXChatEdit::SLOT_PasteAction()
{
    // The kinds are tried from the most specific to the most general, because one clipboard often
    // offers several: a stored message, local files, a single file name, then picture, markup or
    // text. The text edit's own paste comes last.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    // A copied message or a file name alone is no text the text edit could paste, yet the edit
    // takes it.
    if (!canPaste() && !m_bPasteEnabled && !data->hasFormat(kMyData)
        && !data->hasFormat(kFileNameW))
        return;
    if (data->hasFormat(kMyData)) {
        InsertStoredMessage(QString::fromUtf8(data->data(kMyData)));
        return;
    }
    // When the clipboard holds image data beside its URLs, it goes on to InsertMimeData and is
    // placed in the text instead of being sent as a file.
    if (data->hasUrls() && !data->hasImage()) {
        QStringList files;
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                files << QDir::toNativeSeparators(url.toLocalFile());
        // Addresses that are not local files were left out above, so a copied web address goes on
        // to be pasted as text.
        if (!files.isEmpty()) {
            emit eventSendFiles(files);
            return;
        }
    }
    if (data->hasFormat(kFileNameW)) {
        const QByteArray bytes = data->data(kFileNameW);
        // The size is in bytes and the call wants 16-bit units. A path of 4 characters with its
        // closing null is 10 bytes, so 5 units are read and the null is cut off below.
        QString path = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
        const int end = path.indexOf(QChar(0));
        if (end >= 0)
            path.truncate(end);
        if (!path.isEmpty()) {
            emit eventSendFiles({ path });
            return;
        }
    }
    if ((data->hasImage() || data->hasText() || data->hasHtml()) && InsertMimeData(data))
        return;
    paste();
}

// Image data wins over markup, and markup over plain text. Markup that converts to nothing falls
// through to the text, if the source has any.
bool CKXChatEdit::InsertMimeData(const QMimeData *source)
{
    if (!source)
        return false;
    if (source->hasImage()) {
        QString remembered;
        // A picture that already lies in a local file is used from there and no copy is saved;
        // with several such files the last one counts.
        for (const QUrl &url : source->urls())
            if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
                remembered = url.toLocalFile();
        const QImage image = qvariant_cast<QImage>(source->imageData());
        if (remembered.isEmpty() && !image.isNull()) {
            const QString path
                = m_strCapturePath + QLatin1Char('/') + CUtil::GenerateGUIDString() + ".jpg";
            if (m_strCapturePath.isEmpty() || !image.save(path, "jpg", 100))
                qCWarning(lcKxInput) << "chat edit: cannot save the pasted picture as" << path;
            remembered = QUrl::fromLocalFile(path).toString();
        }
        InsertImage(remembered, 0, 0, true, -1);
        return true;
    }
    if (!source->hasHtml() && !source->hasText())
        return false;
    // Pasted text takes the toolbar's format, not that of its source, in line with the one set of
    // attributes the whole input carries.
    const QTextCharFormat format = CKXTextToolbar::GetInstance()->GetCharFormat();
    if (source->hasHtml()) {
        const QString html = ConvertPastedHtml(source->html(), format);
        if (!html.isEmpty()) {
            textCursor().insertHtml(html);
            reapplyToolbarColor();
            return true;
        }
    }
    if (source->hasText()) {
        textCursor().insertText(source->text(), format);
        return true;
    }
    return false;
}

// ---- Pasted markup --------------------------------------------------------------------------

QString CKXChatEdit::ConvertPastedHtml(const QString &strHtml, const QTextCharFormat &format)
{
    // The style given to every text run. Arial at 12 points in bold begins "font-family:'Arial';
    // font-size:12pt;font-weight:600;". The size is cut to a whole number, so 10.5 becomes 10.
    QString style = QStringLiteral("font-family:'%1'; font-size:%2%3;")
                        .arg(format.fontFamily())
                        .arg(int(format.fontPointSize()))
                        .arg(QStringLiteral("pt"));
    if (format.fontWeight() == QFont::Bold)
        style += QStringLiteral("font-weight:600;");
    if (format.fontItalic())
        style += QStringLiteral("font-style:italic;");
    if (format.fontUnderline())
        style += QStringLiteral("text-decoration: underline;");
    style += QStringLiteral("color:%1;")
                 .arg(CKXXMLParser::CKXXMLGenerateColorString(format.foreground().color()));

    QString markup = strHtml;
    static const QRegularExpression styleAttribute(
        QStringLiteral("style=\"[^\"]*\""), QRegularExpression::CaseInsensitiveOption);
    markup.remove(styleAttribute);
    // A chip's number counts in the mention list of the edit it was copied from and could stand
    // for another member here, so chips are dropped.
    static const QRegularExpression chip(QStringLiteral("<img src=\"file://@(.*?)/>"));
    markup.remove(chip);

    if (!s_pHtmlPage)
        s_pHtmlPage = new CPastedMarkupPage();
    QWebFrame *frame = s_pHtmlPage->mainFrame();
    // WebKit parses the markup before this call returns, which is why the elements can be searched
    // at once. With an empty base URL, relative addresses have nothing to resolve against.
    frame->setHtml(markup, QUrl());
    QWebElement document = frame->documentElement();
    for (QWebElement separator :
        document.findAll(QStringLiteral("div[class=\"history_separator\"]")))
        separator.replace(kEmptySpan);

    // Each key with the markup that will replace it, in document order. The loop that rebuilds the
    // text depends on that order, as it drops the text before each key it finds.
    QList<QPair<QString, QString>> pictures;
    for (QWebElement img : document.findAll(QStringLiteral("img"))) {
        if (img.attribute(QStringLiteral("id")) == QLatin1String("accont_headphoto")) {
            img.replace(kEmptySpan);
            continue;
        }
        if (!img.hasAttribute(QStringLiteral("src")))
            continue;
        const QString src = img.attribute(QStringLiteral("src"));
        if (src.startsWith(QLatin1String("qrc:"), Qt::CaseInsensitive)) {
            img.replace(kEmptySpan);
            continue;
        }
        QString pictureMarkup;
        const QString key = convertPicture(src, pictureMarkup);
        // The element stays, but an image gives no plain text, so it is missing from the result.
        if (key.isEmpty())
            continue;
        pictures.append({ key, pictureMarkup });
        // The key becomes ordinary text, so the picture's place survives the reduction to plain
        // text.
        img.replace(QStringLiteral("<span>%1</span>").arg(key));
    }

    QString text = frame->toPlainText();
    // Markup that holds nothing but pictures still passes, because their keys count as text.
    if (text.isEmpty())
        return QString();
    // Has to come before the picture tags are added, or it would encode those as well.
    CKXXMLParser::CKXXMLParseXMLEncode(text);
    QString result = kParagraphStart;
    for (const auto &picture : pictures) {
        const int at = text.indexOf(picture.first);
        if (at < 0)
            continue;
        // With the text "ab KEY cd", this adds "ab " as a run, then the picture follows, and " cd"
        // is left for the next picture or for the last run.
        appendTextRun(result, text.left(at), style);
        result += picture.second;
        text.remove(0, at + picture.first.size());
    }
    if (!text.isEmpty())
        appendTextRun(result, text, style);
    result += QStringLiteral("</p>");
    return result;
}

// Returns the key that marks the picture's place, or an empty string when the picture is not
// taken. A local file is listed at once and its final markup returned; a web picture starts a
// download and gets a placeholder that SLOT_UrlDownloaded replaces later.
QString CKXChatEdit::convertPicture(const QString &src, QString &pictureMarkup)
{
    if (src.isEmpty())
        return QString();
    const QUrl url(src);
    const QString local = url.isLocalFile() ? url.toLocalFile() : src;
    // Covers both a file URL and a bare absolute path in the source attribute. Anything else has
    // to be a web address.
    if (QFileInfo(local).isAbsolute() && QFileInfo::exists(local)) {
        // A file the markup names is taken only when it is a picture.
        if (!isPicture(local)) {
            qCWarning(lcKxInput) << "chat edit: pasted markup names a file that is no picture";
            return QString();
        }
        const QString name = pictureFileOf(local);
        const QSize size = fittedPictureSize(name);
        m_listPictures.append(name);
        pictureMarkup = QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\"/>")
                            .arg(fileSource(name))
                            .arg(size.width())
                            .arg(size.height());
        // This key only marks the place in the text. It is new on each call, so a file that
        // appears twice gets two separate places.
        return CUtil::GenerateGUIDString();
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QString();
    if (m_strDownloadPath.isEmpty() || !m_pDownloader)
        return QString();
    const QString key = CUtil::GenerateGUIDString();
    // A name of its own for the file; of the address only an extension of letters and digits.
    const QString ext = CUtil::plainFileExt(CUtil::getFileExt(url.fileName(QUrl::FullyDecoded)));
    const QString path
        = m_strDownloadPath + QLatin1Char('/') + key + (ext.isEmpty() ? QString() : "." + ext);
    // Anything but 0 means that no download was started, so no key is recorded and no placeholder
    // is left waiting.
    if (m_pDownloader->Download(src, path, m_strJid) != 0)
        return QString();
    m_mapDownloads.insert(key, src);
    // Here the key is also the image's name, by which replacePlaceholders finds it in the
    // document.
    pictureMarkup = QStringLiteral("<img src=\"%1\" width=\"20\" height=\"20\"/>").arg(key);
    return key;
}

void CKXChatEdit::appendTextRun(QString &result, QString run, const QString &style) const
{
    // With carriage returns present, each of them is the break and the line feeds are dropped, so
    // "a\r\nb" gives one break and not two. Otherwise each line feed is a break.
    if (run.contains(QLatin1Char('\r'))) {
        run.replace(QLatin1Char('\r'), QLatin1String("<br>"));
        run.remove(QLatin1Char('\n'));
    } else {
        run.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    }
    const QString lineBreak = QStringLiteral("<br>");
    // Cuts the run at its breaks: "a", two breaks and "b" become a span, two paragraph breaks and
    // a span. The empty piece between the breaks gets no span, which leaves an empty paragraph for
    // the blank line.
    for (int at = run.indexOf(lineBreak); at >= 0; at = run.indexOf(lineBreak)) {
        if (at > 0)
            result += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, run.left(at));
        result += kParagraphBreak;
        run.remove(0, at + lineBreak.size());
    }
    if (!run.isEmpty())
        result += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, run);
}

// ---- Downloads and stored messages ----------------------------------------------------------

void CKXChatEdit::SLOT_UrlDownloaded(const QString &strUrl, const QString &strLocalFilePath,
    int nErrorCode, const QString &identifyID)
{
    // The downloader is shared, and the JID handed to Download tells this conversation's files
    // from the others.
    if (identifyID != m_strJid)
        return;
    // The map is keyed by placeholder, so an address pasted several times has several keys, and
    // one finished file fills all of them.
    QStringList keys;
    for (auto it = m_mapDownloads.cbegin(); it != m_mapDownloads.cend(); ++it)
        if (it.value() == strUrl)
            keys << it.key();
    if (keys.isEmpty())
        return;
    const QString file = pictureFileOf(strLocalFilePath);
    // A failed download, or one that brought no picture, would leave a reference to nothing:
    // its placeholders go.
    if (nErrorCode != 0 || !isPicture(file)) {
        qCWarning(lcKxInput) << "chat edit: a pasted picture did not arrive; its place is removed";
        // The download itself worked but brought something other than a picture, so the file is of
        // no use and is deleted.
        if (nErrorCode == 0)
            QFile::remove(file);
        replacePlaceholders(keys, QString(), QSize());
        return;
    }
    replacePlaceholders(keys, file, fittedPictureSize(file));
    m_listPictures.append(file);
}

// Collects the positions first and edits afterwards, since changing the document during the walk
// would upset the block and fragment iterators. An empty file name removes the placeholders and
// puts nothing in their place.
void CKXChatEdit::replacePlaceholders(const QStringList &keys, const QString &file, QSize size)
{
    QList<int> positions;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat()
                || !keys.contains(fragment.charFormat().toImageFormat().name()))
                continue;
            // Equal pictures side by side share one fragment.
            for (int i = 0; i < fragment.length(); ++i)
                positions << fragment.position() + i;
        }
    }
    // From the end, so the places still to visit keep their positions.
    for (int i = positions.size() - 1; i >= 0; --i) {
        // An image takes up one position. With placeholders at 5 and 9, the one at 9 goes first;
        // removing 5 first would have moved the other to 8.
        QTextCursor cursor(document());
        cursor.setPosition(positions.at(i));
        cursor.setPosition(positions.at(i) + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        if (file.isEmpty())
            continue;
        QTextImageFormat format;
        format.setAnchor(true);
        format.setAnchorHref(QStringLiteral("@KXLINK:viewimage:%1").arg(file));
        format.setWidth(size.width());
        format.setHeight(size.height());
        format.setName(file);
        cursor.insertImage(format);
    }
    // When the user has already deleted the placeholders, the text is left untouched.
    if (!positions.isEmpty())
        reapplyToolbarColor();
}

// Places the message's parts in their stored order. Parts that are neither text nor image are
// passed over, as are pictures that storedPicture does not find.
void CKXChatEdit::InsertStoredMessage(const QString &msgId)
{
    const std::unique_ptr<CMessageItem> item = storedMessage(msgId);
    if (!item)
        return;
    QList<CMessageObj *> bodies;
    CMessageItem::ParseMsgObjects(item.get(), bodies);
    for (CMessageObj *body : bodies) {
        if (body->getType() == MSG_OBJ_TEXT) {
            // The parser calls back into OnParseText, OnParseEmotion and OnParseUrl of this edit,
            // which do the inserting.
            parseEmotionText(
                QString::fromStdString(static_cast<CMessageTextObj *>(body)->getText()), this);
            // Puts the caret behind everything, so that the next part follows this one.
            moveCursor(QTextCursor::End);
        } else if (body->getType() == MSG_OBJ_IMAGE) {
            const QString file = storedPicture(localSavePath(),
                QString::fromStdString(static_cast<CMessageImageObj *>(body)->getTaskId()));
            if (!file.isEmpty())
                InsertImage(QUrl::fromLocalFile(file).toString(), 0, 0, true, -1);
            setFocus();
        }
    }
    // The list holds raw pointers, so the parts have to be released here, after the last use.
    CMessageItem::FreeMessageObjList(bodies);
}
