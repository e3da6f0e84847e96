/*
 * Implements the message input: an editable text browser that holds text, emoji and pictures, with
 * its own menu, paste route and mention picker keys. Font and colour setters all run through
 * applyToWholeText, which formats the existing text and the typing position alike. Every document
 * change reaches SLOT_onDocumentContentsChanged, which restores the toolbar colour after emptying,
 * looks for mentions and emits contentChanged; m_bApplyingFormat silences it while the edit
 * reformats or clears itself. InsertImage records the pictures it had to measure in
 * m_listPictures, and only those can be opened or added as expressions.
 */
#include "input/CKXChatEdit.h"

#include "controls/CKxMenu.h"
#include "dialogs/CAtGroupMemberDialog.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "input/CKXEmotionToolbar.h"
#include "input/CKXTextToolbar.h"
#include "input/EmojiText.h"
#include "input/InputLog.h"
#include "messageview/transfer/CUrlDownloader.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "runtime/CUtil.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <memory>

// Both hooks are shared by all edits and stay empty until set, so they are tested before each
// call.
std::function<void(const QString &)> CKXChatEdit::s_imageViewerOpener;
std::function<void(const QString &)> CKXChatEdit::s_expressionAdder;

namespace {

// A picture wider than this is shown this wide (not scaled by the UI factor).
constexpr int kMaxPictureWidth = 150;

// Cuts off the fraction: 13 at a factor of 1.25 gives 16, from 16.25.
int scaled(int size)
{
    return int(size * KxClient::uiFactor());
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

// A folder below the local save path; empty while there is none.
QString saveFolder(const QString &root, const QString &name)
{
    return root.isEmpty() ? QString() : root + QLatin1Char('/') + name;
}

// The toolbar is the single source of the input colour; reapplyToolbarColor reads it anew each
// time.
QColor toolbarColor()
{
    return CKXTextToolbar::GetInstance()->GetCharFormat().foreground().color();
}

} // namespace

CKXChatEdit::CKXChatEdit(bool bGroup, const QString &strJid, QWidget *parent)
    : CKXAnimateTextEdit(parent)
    , m_bGroup(bGroup)
    , m_strJid(strJid)
{
    setStyleSheet(QStringLiteral("QTextBrowser { background-color: %1; }")
                      .arg(CSkinStyle::getBackgroundColor()));
    // A text browser would follow a clicked link itself and is read-only by default; the next
    // lines turn both around.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(false);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    // The window that holds the edit takes drops and hands them to InsertMimeData.
    setAcceptDrops(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setUndoRedoEnabled(true);

    connect(this, &QTextEdit::selectionChanged, this, &CKXChatEdit::SLOT_SelectChanged);
    connect(this, &QTextEdit::undoAvailable, this, &CKXChatEdit::SLOT_undoAvailable);
    connect(document(), &QTextDocument::contentsChange, this,
        &CKXChatEdit::SLOT_onDocumentContentsChanged);

    m_pMenu = new CKxMenu(this);
    m_pMenu->setBgImage(
        KxClient::skinPath(QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")));
    // Cut, copy and the expression entry start hidden, as a new edit has no selection and no
    // picture; SLOT_SelectChanged shows them later.
    const auto entry = [this](const char *key, void (CKXChatEdit::*slot)(), bool shown) {
        QAction *action = m_pMenu->addAction(translated(key));
        connect(action, &QAction::triggered, this, slot);
        action->setVisible(shown);
        return action;
    };
    m_pCutAction = entry("IDS_CHAT_EDIT_MENU_CUT", &CKXChatEdit::SLOT_CutAction, false);
    m_pCopyAction = entry("IDS_CHAT_EDIT_MENU_COPY", &CKXChatEdit::SLOT_CopyAction, false);
    m_pPasteAction = entry("IDS_CHAT_EDIT_MENU_PASTE", &CKXChatEdit::SLOT_PasteAction, true);
    m_pMenu->addSeparator(m_pPasteAction);
    m_pAddExpressionAction
        = entry("IDS_ADD_TO_EXPRESSION", &CKXChatEdit::SLOT_AddIntoExpressionAction, false);
    m_pSelectAllAction
        = entry("IDS_CHAT_EDIT_MENU_SELECTALL", &CKXChatEdit::SLOT_SelectAllAction, true);
    m_pUndoAction = entry("IDS_CHAT_EDIT_MENU_UNDO", &CKXChatEdit::SLOT_UndoAction, true);

    // The edit filters its own events, which lets eventFilter see a key before the text edit acts
    // on it.
    installEventFilter(this);
    m_strCapturePath = saveFolder(localSavePath(), QStringLiteral("captures"));

    // The default character format: the skin's family at 13 f pixels, normal, upright, black.
    QTextCharFormat format;
    QFont font(CSkinStyle::getFontName());
    font.setPixelSize(scaled(13));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    format.setFont(font);
    format.setForeground(QBrush(QColor(0, 0, 0), Qt::SolidPattern));
    // The default font covers text without a format of its own, while the merges below set the
    // format that typing starts with.
    document()->setDefaultFont(font);
    QTextCursor cursor = textCursor();
    cursor.mergeCharFormat(format);
    setTextCursor(cursor);
    mergeCurrentCharFormat(format);

    m_strDownloadPath = saveFolder(localSavePath(), QStringLiteral("downloadimages"));
    m_pDownloader = CUrlDownloader::GetInstance();
    connect(m_pDownloader, &CUrlDownloader::UrlDownloaded, this, &CKXChatEdit::SLOT_UrlDownloaded);
}

CKXChatEdit::~CKXChatEdit()
{
    // The document outlives this part of the edit; its changes must not reach it any more.
    disconnect(document(), nullptr, this, nullptr);
}

void CKXChatEdit::setImageViewerOpener(std::function<void(const QString &)> opener)
{
    s_imageViewerOpener = std::move(opener);
}

void CKXChatEdit::setExpressionAdder(std::function<void(const QString &)> adder)
{
    s_expressionAdder = std::move(adder);
}

QString CKXChatEdit::pictureFileOf(const QString &imageName)
{
    QString name = imageName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A file URL's own path: cutting "file:///" off would leave a relative one.
    if (name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(name);
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return name;
}

// Empty without an account or settings; saveFolder then gives an empty folder too, and InsertImage
// makes no copies.
QString CKXChatEdit::localSavePath()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    CUserSettings *settings = account ? account->getUserSettings() : nullptr;
    return settings ? settings->getLocalSavePath() : QString();
}

// The caller owns the returned item. Null without an account, so the result must be tested.
std::unique_ptr<CMessageItem> CKXChatEdit::storedMessage(const QString &msgId)
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    if (!account)
        return nullptr;
    return std::unique_ptr<CMessageItem>(
        account->getMessageHistoryManager()->getMessageHistoryItem(msgId));
}

// Asks the image reader for the size instead of loading the whole picture. A 600 x 400 picture
// gives 150 x 100, from 400 * 150 / 600, and one of 150 or less in width keeps its size. An
// unreadable file gives 0 x 0, for which InsertImage sets no size at all.
QSize CKXChatEdit::fittedPictureSize(const QString &file)
{
    const QSize size = QImageReader(file).size();
    if (!size.isValid())
        return QSize(0, 0);
    if (size.width() > kMaxPictureWidth)
        return QSize(kMaxPictureWidth, size.height() * kMaxPictureWidth / size.width());
    return size;
}

// Strips what makes a format a picture or a link and keeps the rest, such as font and colour.
// Without it, text typed after a picture would inherit the picture's object type or its link.
QTextCharFormat CKXChatEdit::textFormatOf(QTextCharFormat format)
{
    if (format.isImageFormat() || format.isAnchor()) {
        for (int property : { QTextFormat::ObjectType, QTextFormat::ImageName,
                 QTextFormat::ImageWidth, QTextFormat::ImageHeight, QTextFormat::IsAnchor,
                 QTextFormat::AnchorHref, QTextFormat::AnchorName })
            format.clearProperty(property);
    }
    return format;
}

QString CKXChatEdit::listedPictureAtCaret() const
{
    // The character before the caret as the document holds it, whatever format typing goes on
    // in.
    QTextCursor before(document());
    before.setPosition(textCursor().position());
    const QTextCharFormat format = before.charFormat();
    if (!format.isImageFormat())
        return QString();
    const QString file = pictureFileOf(format.toImageFormat().name());
    // Emoji are inserted with a given size and so never enter the list; for them, as for plain
    // text, the result is empty.
    return m_listPictures.contains(file) ? file : QString();
}

// ---- Formatting -----------------------------------------------------------------------------

void CKXChatEdit::applyToWholeText(const std::function<void(QFont &)> &defaultFont,
    const std::function<void(QTextCharFormat &)> &caretFormat,
    const std::function<void()> &wholeText)
{
    // Each step below changes the document and would otherwise run the mention check and emit
    // contentChanged for mere formatting. The old value is restored at the end, not false, so that
    // a nested call does not lift the guard of the outer one.
    const bool applying = m_bApplyingFormat;
    m_bApplyingFormat = true;
    if (defaultFont) {
        QFont font = document()->defaultFont();
        defaultFont(font);
        document()->setDefaultFont(font);
    }
    // Kept before selectAll, so the user's caret and selection can be put back afterwards.
    QTextCursor saved = textCursor();
    // Cleaned of picture and link properties, since the caret may stand right behind a picture.
    QTextCharFormat format = textFormatOf(saved.charFormat());
    caretFormat(format);
    if (wholeText) {
        // The QTextEdit setters merge a single property into the selection, so selecting
        // everything changes that property and leaves the other formatting and the pictures alone.
        selectAll();
        wholeText();
    }
    saved.setCharFormat(format);
    setTextCursor(saved);
    // Comes after setTextCursor, because moving the cursor makes the edit take its typing format
    // from the text there.
    setCurrentCharFormat(format);
    m_bApplyingFormat = applying;
}

void CKXChatEdit::SetFontFamily(const QString &family)
{
    applyToWholeText([&](QFont &f) { f.setFamily(family); },
        [&](QTextCharFormat &c) { c.setFontFamily(family); }, [&] { setFontFamily(family); });
}

// Expects a point size as text. "12" is applied as 12.0; "abc" converts to 0 and is refused like a
// negative number, leaving the format untouched.
void CKXChatEdit::SetFontSize(const QString &size)
{
    const qreal points = size.toDouble();
    if (points <= 0) {
        qCWarning(lcKxInput) << "chat edit: no font size:" << size;
        return;
    }
    applyToWholeText([&](QFont &f) { f.setPointSizeF(points); },
        [&](QTextCharFormat &c) { c.setFontPointSize(points); }, [&] { setFontPointSize(points); });
}

void CKXChatEdit::SetFontBold(bool bold)
{
    const int weight = bold ? QFont::Bold : QFont::Normal;
    applyToWholeText([&](QFont &f) { f.setWeight(weight); },
        [&](QTextCharFormat &c) { c.setFontWeight(weight); }, [&] { setFontWeight(weight); });
}

void CKXChatEdit::SetFontItalic(bool italic)
{
    applyToWholeText([&](QFont &f) { f.setItalic(italic); },
        [&](QTextCharFormat &c) { c.setFontItalic(italic); }, [&] { setFontItalic(italic); });
}

void CKXChatEdit::SetFontUnderline(bool underline)
{
    applyToWholeText([&](QFont &f) { f.setUnderline(underline); },
        [&](QTextCharFormat &c) {
            c.setUnderlineStyle(
                underline ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
        },
        [&] { setFontUnderline(underline); });
}

void CKXChatEdit::SetFontColor(const QColor &color)
{
    document()->setDefaultStyleSheet(QStringLiteral("color: rgba(%1,%2,%3,%4);")
                                         .arg(color.red())
                                         .arg(color.green())
                                         .arg(color.blue())
                                         .arg(color.alpha()));
    // A QFont holds no colour, so there is no default font step.
    applyToWholeText(
        nullptr, [&](QTextCharFormat &c) { c.setForeground(QBrush(color, Qt::SolidPattern)); },
        [&] { setTextColor(color); });
}

// Has no whole-text step: only the default font and the format at the caret or over the current
// selection are changed.
void CKXChatEdit::SetFontStrikeOut(bool strikeOut)
{
    applyToWholeText([&](QFont &f) { f.setStrikeOut(strikeOut); },
        [&](QTextCharFormat &c) { c.setFontStrikeOut(strikeOut); }, nullptr);
}

// Recolours the entire text, not just what is typed next.
void CKXChatEdit::reapplyToolbarColor()
{
    SetFontColor(toolbarColor());
}

// ---- Pictures and emoji ---------------------------------------------------------------------

void CKXChatEdit::InsertImage(const QString &path, int width, int height, bool bLink, int position)
{
    if (path.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    // A negative position means the caret. Others are limited to the end of the text: "abc" counts
    // 4 characters with the closing paragraph mark, so position 10 becomes 3.
    if (position >= 0)
        cursor.setPosition(qMin(position, document()->characterCount() - 1));

    QString name = pictureFileOf(path);
    // A picture whose contents do not match its extension goes as a copy named without it.
    const QFileInfo file(name);
    const QString ext = CUtil::getFileExt(file.fileName());
    // The format found in the contents is compared with the one the extension stands for. A JPEG
    // named photo.png is copied to "photo" in the capture folder; without that folder the original
    // is used.
    if (!ext.isEmpty() && !m_strCapturePath.isEmpty()
        && CUtil::getImageFileFormat(name) != CUtil::getImageExtFormat(ext)) {
        QString bare = file.fileName();
        bare.remove(QLatin1Char('.') + ext);
        const QString copy = m_strCapturePath + QLatin1Char('/') + bare;
        // QFile::copy does not overwrite, so a copy from an earlier insertion has to go first.
        if (QFile::exists(copy))
            QFile::remove(copy);
        if (!bare.isEmpty() && QFile::copy(name, copy))
            name = copy;
        else
            qCWarning(lcKxInput) << "chat edit: cannot copy the picture to" << copy;
    }

    // One missing dimension is enough to measure the file and replace both. Only pictures inserted
    // this way are recorded for the viewer and the expression menu.
    if (width == 0 || height == 0) {
        const QSize size = fittedPictureSize(name);
        width = size.width();
        height = size.height();
        m_listPictures.append(name);
    }

    QTextImageFormat format;
    if (bLink) {
        format.setAnchor(true);
        format.setAnchorHref(QStringLiteral("@KXLINK:viewimage:%1").arg(name));
    }
    // A dimension of 0 is left out of the format, so that an unmeasurable picture is not forced to
    // zero size.
    if (width > 0)
        format.setWidth(width);
    if (height > 0)
        format.setHeight(height);
    format.setName(name);
    // Read before the insertion, because afterwards the cursor reports the picture's format.
    const QTextCharFormat text = textFormatOf(cursor.charFormat());
    cursor.insertImage(format);
    // What is typed after the picture is text again, not part of it or of its link.
    cursor.setCharFormat(text);
    // Only an insertion at the caret moves the caret; one at a fixed position must not disturb
    // where the user is typing.
    if (position < 0) {
        setTextCursor(cursor);
        setCurrentCharFormat(text);
    }
    reapplyToolbarColor();
}

// parseEmotionText hands its pieces to the three OnParse methods in text order. Text and URLs go
// in as plain text, so markup in them stays literal.
void CKXChatEdit::OnParseText(const QString &text)
{
    insertPlainText(text);
}

void CKXChatEdit::OnParseUrl(const QString &url)
{
    insertPlainText(url);
}

void CKXChatEdit::OnParseEmotion(const QString &code)
{
    const QString path = CKXEmotionToolbar::GetEmotionPath(code);
    // A code without a picture (an ideograph beyond the basic plane) stays the text it was.
    if (path.isEmpty()) {
        insertPlainText(emojiCodeToText(code));
        return;
    }
    // The explicit size skips measuring and keeps emoji out of m_listPictures.
    InsertImage(path, scaled(24), scaled(24), false, -1);
}

// ---- Menu, keys and mouse -------------------------------------------------------------------

void CKXChatEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // Worked out anew at every opening, as other programs change the clipboard meanwhile. Without
    // clipboard data the entry stays disabled.
    m_bPasteEnabled = false;
    if (const QMimeData *data = QApplication::clipboard()->mimeData())
        m_bPasteEnabled = data->hasImage() || data->hasHtml() || data->hasText()
            || data->hasFormat(QStringLiteral("myData"));
    m_pPasteAction->setEnabled(m_bPasteEnabled);
    m_pMenu->move(event->globalPos());
    m_pMenu->show();
}

void CKXChatEdit::SLOT_SelectChanged()
{
    const bool selected = textCursor().hasSelection();
    for (QAction *action : { m_pCutAction, m_pCopyAction }) {
        action->setVisible(selected);
        action->setEnabled(selected);
    }
    // Depends on the picture before the caret, not on the selection itself.
    const bool listed = !listedPictureAtCaret().isEmpty();
    m_pAddExpressionAction->setVisible(listed);
    m_pAddExpressionAction->setEnabled(listed);
}

void CKXChatEdit::SLOT_undoAvailable(bool available)
{
    m_pUndoAction->setEnabled(available);
}

void CKXChatEdit::SLOT_CutAction()
{
    cut();
}

void CKXChatEdit::SLOT_CopyAction()
{
    copy();
}

void CKXChatEdit::SLOT_SelectAllAction()
{
    selectAll();
}

void CKXChatEdit::SLOT_UndoAction()
{
    undo();
}

void CKXChatEdit::SLOT_AddIntoExpressionAction()
{
    // Looked up again, since the caret may have moved after the menu entry was shown.
    const QString file = listedPictureAtCaret();
    if (file.isEmpty())
        return;
    if (s_expressionAdder)
        s_expressionAdder(file);
    else
        qCWarning(lcKxInput) << "chat edit: no custom expressions to add" << file << "to";
}

bool CKXChatEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Taken before the key changes the text, so it is the caret rectangle the key was pressed
        // at.
        m_rcCursor = cursorRect();
        if (key->matches(QKeySequence::Paste)) {
            // The event is consumed, or the text edit would paste a second time by itself. The
            // check precedes the picker's, so pasting also works while the picker is open.
            SLOT_PasteAction();
            return true;
        }
        // While the picker is open, these keys steer it and are swallowed: the arrows do not move
        // the caret and Enter adds no line break. Other keys reach the edit as usual.
        if (IsAtPickerVisible()) {
            switch (key->key()) {
            case Qt::Key_Up:
                m_pAtDialog->selectPrevious();
                return true;
            case Qt::Key_Down:
                m_pAtDialog->selectNext();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                m_pAtDialog->selectCurrent();
                return true;
            default:
                break;
            }
        }
    }
    return CKXAnimateTextEdit::eventFilter(watched, event);
}

void CKXChatEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click has already placed the caret, so the picture in front of it is meant.
    // Without one, or without a viewer, the usual word selection follows.
    const QString file = listedPictureAtCaret();
    if (!file.isEmpty() && s_imageViewerOpener) {
        s_imageViewerOpener(file);
        event->accept();
        return;
    }
    CKXAnimateTextEdit::mouseDoubleClickEvent(event);
}

bool CKXChatEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source && (source->hasImage() || source->hasHtml() || source->hasText());
}

// Qt's own paste calls this too, so every route ends in InsertMimeData.
void CKXChatEdit::insertFromMimeData(const QMimeData *source)
{
    InsertMimeData(source);
}

// ---- Reply quote and document changes -------------------------------------------------------

void CKXChatEdit::InsertReplyQuote(const QString &msgId)
{
    // An unknown message leaves the input unchanged.
    const std::unique_ptr<CMessageItem> item = storedMessage(msgId);
    if (!item)
        return;
    setFocus();
    insertPlainText(translated("IDS_MESSAGE_HISTORY_DIALOG_REPLY") + QLatin1Char(' '));
    moveCursor(QTextCursor::End);
    SLOT_AtClicked(item->m_strFromJID, QString());
    // The quoted text comes back through the OnParse methods of this edit, which turn its emoji
    // codes into pictures.
    parseEmotionText(CMessageItem::GetSimpleDspText(item.get(), false), this);
    moveCursor(QTextCursor::End);
    insertPlainText(QStringLiteral("\r\n----------------\r\n"));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CKXChatEdit::clear()
{
    // QTextEdit::clear drops the typing colour. The guard keeps the change slot from queueing a
    // recolouring, which is done directly below instead, unless a formatting run is under way.
    // QTextEdit::clear is not virtual, so a call through a QTextEdit pointer bypasses this and
    // relies on that queue.
    const bool applying = m_bApplyingFormat;
    m_bApplyingFormat = true;
    QTextEdit::clear();
    m_bApplyingFormat = applying;
    m_nDocumentOffset = 0;
    if (!applying)
        reapplyToolbarColor();
}

void CKXChatEdit::SLOT_onDocumentContentsChanged(int, int, int)
{
    if (m_bApplyingFormat)
        return;
    const bool empty = document()->isEmpty();
    // Typing after clearing the input takes the toolbar's colour. Not from inside the change:
    // a document that is being cleared (setPlainText, setHtml) frees the cursors made meanwhile,
    // and the next edit would write through one of them.
    if (empty && !m_bColourPending) {
        // One queued call is enough for a burst of changes.
        m_bColourPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_bColourPending = false;
                // Tested again, because text may have been inserted before the queued call runs.
                if (document()->isEmpty())
                    reapplyToolbarColor();
            },
            Qt::QueuedConnection);
    }

    // Stays 0 unless the text is taller than the viewport and the caret is in its first line. With
    // a text height of 500 and a viewport of 120 it becomes 380, and the view jumps to the top.
    m_nDocumentOffset = 0;
    const qreal documentHeight = document()->size().height();
    if (documentHeight > viewport()->height()) {
        const QTextCursor cursor = textCursor();
        const QTextLayout *layout = cursor.block().layout();
        // First line means the first visual line of the first block, after wrapping; a block not
        // laid out yet counts as such.
        const bool firstLine = cursor.block() == document()->firstBlock()
            && (!layout || layout->lineForTextPosition(cursor.positionInBlock()).lineNumber() <= 0);
        if (firstLine) {
            verticalScrollBar()->setValue(0);
            m_nDocumentOffset = int(documentHeight - viewport()->height());
        }
    }

    if (m_bGroup)
        detectMention();
    // Emptying the input is not announced by this signal.
    if (!empty)
        emit contentChanged();
}
