// The frame of the text message view: construction and formats, the menu and the clipboard,
// link clicks, double-click, resizing, scrolling, the prompt bars and clearing.
#include "messageview/CKXChatHistory.h"

#include "controls/CKxMenu.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "messageview/CKXPromptToolbar.h"
#include "messageview/MessageViewLog.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "models/hub/CIMModels.h"
#include "runtime/CKxClock.h"
#include "session/messaging/CMapDownloader.h"
#include "store/CUserAccount.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// Looks up a text resource by key; QLatin1String takes the key as it is, so keys must stay plain
// ASCII.
QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

// Asked again for each context menu, so a changed privilege counts from the next right click.
// Without a signed-in account the answer is no.
bool imageSaveAllowed()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account && account->GetUserPrivileges().getImageSaveAccess();
}

// Builds the base character format of the view's text styles. The scaled point size is truncated
// to a whole number: 9 points at a factor of 1.5 give 13, not 13.5.
QTextCharFormat viewFormat(int pointSize, const QColor &color)
{
    QTextCharFormat format;
    format.setFontFamily(CSkinStyle::getFontName());
    // Point sizes grow with the factor too, as the web view's do, so text keeps its place
    // beside the pictures.
    format.setFontPointSize(int(pointSize * KxClient::uiFactor()));
    format.setForeground(color);
    return format;
}

// The image character at a point of the viewport: the one after the cursor the point gives, or
// the one before it (a click on a picture's right half puts the cursor after it).
QTextImageFormat imageAtPoint(const QTextEdit *view, const QPoint &pos)
{
    // A cursor stands between characters, and charFormat() describes the character before it. So
    // the format is read once here for the left neighbour, and again after one step to the right
    // for the right neighbour. At the end of the document the step fails and only the left
    // neighbour counts. When both are pictures, the right one wins. With no picture on either side
    // the result is an invalid format, which callers test with isValid().
    QTextCursor cursor = view->cursorForPosition(pos);
    const QTextCharFormat before = cursor.charFormat();
    if (cursor.movePosition(QTextCursor::NextCharacter)) {
        const QTextCharFormat after = cursor.charFormat();
        if (after.isImageFormat())
            return after.toImageFormat();
    }
    return before.isImageFormat() ? before.toImageFormat() : QTextImageFormat();
}

} // namespace

CKXChatHistory::CKXChatHistory(const QString &ownJid, bool mergeSameSender, bool autoDownload,
    bool showPrompts, QWidget *parent)
    : CKXAnimateTextEdit(parent)
    , CKXHistoryCommon(ownJid, mergeSameSender, autoDownload, showPrompts)
{
    // These formats are made once and copied for each run, so a change of the interface factor
    // during the life of the view does not reach them.
    m_fmtPeerName = viewFormat(9, QColor(0, 0, 255));
    m_fmtOwnName = viewFormat(9, QColor(0, 128, 64));
    m_fmtJidLink = viewFormat(9, QColor(0, 114, 193));
    m_fmtJidLink.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    m_fmtSeparator = viewFormat(12, QColor(128, 128, 128));
    m_fmtSeparator.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    m_fmtNotice = viewFormat(12, QColor(128, 128, 128));

    setStyleSheet(QStringLiteral("QTextBrowser { background-color: rgba(0,0,0,0);}"));
    // With links left open, QTextBrowser would treat a click as navigation and try to replace the
    // conversation with the link's target. Switched off, it only emits anchorClicked, and
    // SLOT_linkClicked decides what happens.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setAcceptDrops(false);
    // The document is changed only by the program. An undo history would keep a copy of removed
    // pictures and texts for the whole life of the view.
    document()->setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One indent step is one pixel (times the factor, truncated).
    document()->setIndentWidth(qMax(1, int(KxClient::uiFactor())));

    // The rest of the constructor wires the signals and fills the context menu inherited as
    // m_pContextMenu. The actions are kept as members because prepareContextMenu and
    // SLOT_SelectChanged enable and disable them later.
    connect(this, &QTextBrowser::anchorClicked, this, &CKXChatHistory::SLOT_linkClicked);
    connect(this, &QTextEdit::selectionChanged, this, &CKXChatHistory::SLOT_SelectChanged);

    CKxMenu *menu = m_pContextMenu;
    auto add = [menu](const char *key) { return menu->addAction(translated(key)); };
    m_pActCopy = add("IDS_CHAT_HISTORY_MENU_COPY");
    connect(m_pActCopy, &QAction::triggered, this, &CKXChatHistory::SLOT_CopyAction);
    m_pActSaveAs = add("IDS_CHAT_HISTORY_MENU_SAVEAS");
    connect(m_pActSaveAs, &QAction::triggered, this, &CKXChatHistory::SLOT_SaveAsAction);
    // A first state only: prepareContextMenu sets this action again before each menu is shown.
    if (!imageSaveAllowed())
        m_pActSaveAs->setEnabled(false);
    menu->addSeparator();
    m_pActAddExpression = add("IDS_ADD_TO_EXPRESSION");
    connect(m_pActAddExpression, &QAction::triggered, this,
        &CKXChatHistory::SLOT_AddIntoExpressionAction);
    m_pActSelectAll = add("IDS_CHAT_HISTORY_MENU_SELECTALL");
    connect(m_pActSelectAll, &QAction::triggered, this, &CKXChatHistory::SLOT_SelectAllAction);
    menu->addSeparator();
    m_pActClear = add("IDS_CHAT_HISTORY_MENU_CLEAR");
    connect(m_pActClear, &QAction::triggered, this, &CKXChatHistory::SLOT_ClearAction);

    // The timers are only connected here, not started. Each slot passes straight on to a function
    // of CKXHistoryCommon.
    connect(&m_timerTipHide, &QTimer::timeout, this, &CKXChatHistory::SLOT_MissToolbarTimeout);
    connect(&m_timerActiveCheck, &QTimer::timeout, this,
        &CKXChatHistory::SLOT_CheckActiveWindowTimeout);
    // The downloader is shared, so a view also hears of maps that belong to other views.
    // SLOT_MapImageDownloaded drops message ids it has not drawn.
    connect(CMapDownloader::GetInstance(), &CMapDownloader::MapImageDownloaded, this,
        &CKXChatHistory::SLOT_MapImageDownloaded);

    SetPromptsEnabled(showPrompts);
    // Zero is the state before any header; InsertHistorySeparator returns to it.
    m_nLastHeaderTime = 0;
    m_timeCreated = CKxClock::monotonicMs();
}

CKXChatHistory::~CKXChatHistory()
{
    // QObject would drop the connection too, but only in its own destructor, after the maps that
    // SLOT_MapImageDownloaded uses are gone. Cutting it here closes that gap.
    disconnect(CMapDownloader::GetInstance(), nullptr, this, nullptr);
}

int CKXChatHistory::secondsSinceCreated() const
{
    // The monotonic clock keeps the age right when the system time is changed. The division drops
    // the rest: 2999 ms count as 2 seconds.
    return int((CKxClock::monotonicMs() - m_timeCreated) / 1000);
}

// --- Scrolling ---

bool CKXChatHistory::IsAtBottom()
{
    // A view too short to scroll has value and maximum both at their minimum, so it counts as
    // being at the bottom and follows new text once it grows.
    const QScrollBar *bar = verticalScrollBar();
    return bar->value() == bar->maximum();
}

void CKXChatHistory::ScrollToBottom()
{
    // The maximum is read at the moment of the call, so this has to run after the text was
    // inserted, not before.
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

bool CKXChatHistory::IsViewActive()
{
    // True when the window holding the view is the active one, even if another widget in it has
    // the keyboard focus.
    return isActiveWindow();
}

// --- Clearing ---

void CKXChatHistory::SLOT_ClearAction()
{
    // The maps below hold character positions in the removed text. They must be emptied along with
    // it, or a download that finishes later would look for its picture at a position that now
    // belongs to something else.
    clear();
    m_listImages.clear();
    m_mapVoiceItems.clear();
    m_mapPlayableVoices.clear();
    m_mapLocationItems.clear();
    ClearItemMaps();
    // The file ranges name positions of the text just removed: a re-draw must not delete the
    // text of what is drawn next.
    ClearPendingList();
}

// --- Links ---

void CKXChatHistory::SLOT_linkClicked(const QUrl &link)
{
    // HandleLinkClick parses the address and leaves in the record what this view has to pass on.
    // The fields are tested in a fixed order and at most one signal is sent; if all are empty,
    // nothing is left to do here.
    LinkClickInfo info;
    info.url = link;
    HandleLinkClick(info);
    if (!info.strJID.isEmpty()) {
        emit JIDLinkIsClicked(info.strJID);
    } else if (!info.strVoiceID.isEmpty()) {
        // The id must have the form "message|task". Everything after the first bar is the clip
        // name: "m1|t7" asks for the file "t7". An id without a bar is ignored silently.
        if (!info.strVoiceID.contains(QLatin1Char('|')))
            return;
        // The clip is named by its task id: only a plain name inside "voice" is played.
        QString path = KxSaveFolders::fileIn(
            KxSaveFolders::Voice, info.strVoiceID.section(QLatin1Char('|'), 1));
        // fileIn gave no path for this name, so no player is started and the id is only logged.
        if (path.isEmpty()) {
            qCWarning(lcKxMessageView) << "the voice link" << info.strVoiceID << "names no clip";
            return;
        }
        // The signal takes its strings by non-const reference, so both arguments must be named
        // variables that live through the call.
        emit VoiceControlTrigger(info.strVoiceID, path);
    } else if (!info.strSaveFileMsgID.isEmpty()) {
        emit RecvFile(info.strSaveFileMsgID, false);
    } else if (!info.strSaveAsFileMsgID.isEmpty()) {
        emit RecvFile(info.strSaveAsFileMsgID, true);
    }
}

// --- Menu and clipboard ---

void CKXChatHistory::prepareContextMenu(const QPoint &pos)
{
    // Everything about pictures is switched off first, because the function returns early when the
    // click hit no picture. Without this the state of the previous right click would remain.
    m_pActSaveAs->setEnabled(false);
    m_pActAddExpression->setEnabled(false);
    m_strContextImagePath.clear();
    m_pActCopy->setEnabled(textCursor().hasSelection());
    // Names under ":/" or "qrc:" are the client's own resources, such as status pictures and play
    // buttons. They are no user content, so they offer neither saving nor adding to the
    // expressions.
    const QTextImageFormat image = imageAtPoint(this, pos);
    const QString name = image.isValid() ? image.name() : QString();
    if (name.isEmpty() || name.startsWith(QLatin1String(":/"))
        || name.startsWith(QLatin1String("qrc:")))
        return;
    m_strContextImage = name;
    // Copy is enabled on a picture even without a selection, because SLOT_CopyAction then copies
    // the picture instead of text.
    m_pActSaveAs->setEnabled(imageSaveAllowed());
    m_pActAddExpression->setEnabled(true);
    m_pActCopy->setEnabled(true);
    m_strContextImagePath = name;
    const int at = m_strContextImagePath.indexOf(QLatin1String("file:///"));
    if (at >= 0)
        m_strContextImagePath = QUrl(m_strContextImagePath.mid(at)).toLocalFile();
}

void CKXChatHistory::contextMenuEvent(QContextMenuEvent *event)
{
    // The state must be prepared before the menu is shown. The event gives two positions: the one
    // in the view finds the picture, the global one places the menu.
    prepareContextMenu(event->pos());
    m_pContextMenu->move(event->globalPos());
    m_pContextMenu->show();
    event->accept();
}

void CKXChatHistory::SLOT_CopyAction()
{
    // An empty path means the last right click hit no picture, or the selection has changed since.
    // Then the selected text is copied.
    if (m_strContextImagePath.isEmpty()) {
        copy();
        return;
    }
    // A file of the same name with "_org" added is preferred when it exists: for "a.png" that is
    // "a.png_org". Otherwise the drawn file is copied.
    QString file = m_strContextImagePath + QLatin1String("_org");
    if (!QFileInfo(file).isFile())
        file = m_strContextImagePath;
    auto *data = new QMimeData();
    data->setImageData(QImage(file));
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void CKXChatHistory::SLOT_SaveAsAction()
{
    SaveContextImageAs(this);
}

void CKXChatHistory::SLOT_AddIntoExpressionAction()
{
    AddContextImageToExpressions();
}

void CKXChatHistory::SLOT_SelectAllAction()
{
    selectAll();
}

void CKXChatHistory::SLOT_SelectChanged()
{
    // A new selection replaces the picture as the thing to copy. If the path stayed, a later copy
    // would put the old picture on the clipboard instead of the selected text.
    m_strContextImagePath.clear();
    m_pActCopy->setEnabled(textCursor().hasSelection());
}

// --- Double-click and resizing ---

void CKXChatHistory::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only pictures recorded in m_mapImageSizes open the viewer, that is, those imageFormat has
    // fitted. Their link must also be a "viewimage" one, so a double-click on a reload link falls
    // through to the base class.
    const QTextImageFormat image = imageAtPoint(this, event->pos());
    if (image.isValid() && m_mapImageSizes.contains(image.name())) {
        const QString anchor = image.anchorHref();
        const int marker = anchor.indexOf(QLatin1String("@KXLINK:"));
        if (marker >= 0) {
            // The marker is 8 characters long. From "@KXLINK:viewimage:m1|t7" the rest is
            // "viewimage:m1|t7", the first colon ends the command, and "m1|t7" goes to the viewer.
            // Later colons stay part of the argument.
            const QString rest = anchor.mid(marker + 8);
            const int colon = rest.indexOf(QLatin1Char(':'));
            if (colon > 0 && rest.left(colon) == QLatin1String("viewimage")) {
                openImageViewer(rest.mid(colon + 1));
                event->accept();
                return;
            }
        }
    }
    CKXAnimateTextEdit::mouseDoubleClickEvent(event);
}

void CKXChatHistory::resizeEvent(QResizeEvent *event)
{
    // Fits the drawn pictures again to the new width. It always starts from the natural size and
    // not from the present one, so a picture that was shrunk grows back when the window widens.
    if (!document()->isEmpty() && !m_mapImageSizes.isEmpty()) {
        struct Span
        {
            int position;
            int length;
            QTextImageFormat format;
        };
        // The changes are collected first and applied after the walk, since setting a format while
        // iterating would alter the fragments being walked. A format change moves no characters,
        // so the collected positions stay valid.
        QList<Span> spans;
        // The viewport's resizes come here too, with the viewport's size: the limit is the
        // widget's own width either way.
        const double limit = width() * 0.8;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            if (!block.layout() || block.layout()->lineCount() < 1)
                continue;
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                    continue;
                QTextImageFormat format = fragment.charFormat().toImageFormat();
                const auto natural = m_mapImageSizes.constFind(format.name());
                if (natural == m_mapImageSizes.constEnd())
                    continue;
                int width = natural->width();
                int height = natural->height();
                // The height follows in proportion, in 64 bits so that the product cannot
                // overflow. In a view 500 wide the limit is 400, and a picture of 1000 x 600
                // becomes 400 x 240.
                if (width > limit) {
                    height = int(qint64(height) * int(limit) / width);
                    width = int(limit);
                }
                // Pictures that already have the right size are left out, which spares a new
                // layout on the many small steps of a drag. A picture recorded as 0 x 0 because
                // its size could not be read also stops here, as its format has no size.
                if (format.width() == width && format.height() == height)
                    continue;
                format.setWidth(width);
                format.setHeight(height);
                spans.append({ fragment.position(), fragment.length(), format });
            }
        }
        QTextCursor cursor(document());
        for (const Span &span : qAsConst(spans)) {
            cursor.setPosition(span.position);
            cursor.setPosition(span.position + span.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(span.format);
        }
    }
    CKXAnimateTextEdit::resizeEvent(event);
}

// --- Prompt bars ---

void CKXChatHistory::CreatePromptToolbar()
{
    // The bars are children of the view and lie over its text. The stretch keeps the first two at
    // the top edge and the new-message bar at the bottom.
    m_pAtMePrompt = new CKXPromptToolbar(CKXPromptToolbar::AtMe, this);
    m_pUnreadTip = new CKXPromptToolbar(CKXPromptToolbar::UnreadTip, this);
    m_pNewMsgPrompt = new CKXPromptToolbar(CKXPromptToolbar::NewMessage, this);
    for (CKXPromptToolbar *bar : { m_pAtMePrompt, m_pUnreadTip, m_pNewMsgPrompt })
        connect(bar, &CKXPromptToolbar::LocateCertainMessage, this,
            &CKXChatHistory::SLOT_LocateCertainMessage);
    // The new-message bar is left out: closing it has no follow-up in promptClosed.
    for (CKXPromptToolbar *bar : { m_pAtMePrompt, m_pUnreadTip })
        connect(bar, &CKXPromptToolbar::CloseBtnIsClick, this,
            &CKXChatHistory::SLOT_PromptToolbarClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pAtMePrompt);
    layout->addWidget(m_pUnreadTip);
    layout->addStretch();
    layout->addWidget(m_pNewMsgPrompt);
    for (CKXPromptToolbar *bar : { m_pAtMePrompt, m_pUnreadTip, m_pNewMsgPrompt })
        bar->hide();
    // Connected here and not in the constructor, so a view without prompt bars has no scroll
    // check.
    connect(&m_timerScrollCheck, &QTimer::timeout, this, &CKXChatHistory::SLOT_CheckScrollTimeout);
}

void CKXChatHistory::SLOT_PromptToolbarClose()
{
    // sender() is valid only inside a slot called by a signal, so it is read here and handed on as
    // an argument.
    promptClosed(sender());
}

void CKXChatHistory::promptClosed(QObject *from)
{
    // The two top bars take turns: when the first goes while unread messages are being counted,
    // the unread tip takes its place. The null test matters because the bar members may be null
    // too, and a null sender would then match.
    if (from && from == m_pAtMePrompt) {
        if (m_bCountingUnread && m_pUnreadTip) {
            m_pUnreadTip->SetPrompt(QString(),
                translated("IDS_UNREAD_MESSAGE_TIPS")
                    .replace(QLatin1String("%1"), QString::number(m_nUnreadTipCount)),
                m_strFirstUnreadId);
            m_pUnreadTip->show();
        }
    } else if (from && from == m_pUnreadTip) {
        // The tip has been dealt with, so the count ends and the first unread id is forgotten.
        // Closing the other bar later will not bring the tip back.
        m_bCountingUnread = false;
        m_nUnreadTipCount = 0;
        m_strFirstUnreadId.clear();
    }
}

void CKXChatHistory::SLOT_LocateCertainMessage(QString &)
{
    // Following a bar to its message counts as closing it. The message id is not used here.
    promptClosed(sender());
}

void CKXChatHistory::SLOT_CheckScrollTimeout()
{
    OnScrollCheck();
}

void CKXChatHistory::SLOT_MissToolbarTimeout()
{
    OnTipHideTimeout();
}

void CKXChatHistory::SLOT_CheckActiveWindowTimeout()
{
    OnActiveCheckTimeout();
}
