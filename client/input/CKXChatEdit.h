#pragma once

#include "controls/CKXAnimateTextEdit.h"
#include "input/IKXEmotionParseSuccess.h"
#include "input/IKXTextToolbar.h"

#include <QMap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

#include <functional>
#include <memory>

class CAtGroupMemberDialog;
class CKxMenu;
class CMessageItem;
class CUrlDownloader;
class QAction;
class QMimeData;
class QWebPage;

// The rich-text input of the chat window and of the send-notice dialog: typed text, pictures,
// emoji pictures and mention chips in one document, whose whole text carries one set of
// character attributes (the text format toolbar sets them through IKXTextToolbar). A picture is
// an image whose name is its file path; a mention chip one whose name is "file://@index" and
// the member's number in the mention list. Pastes and drops enter through InsertMimeData:
// files become files to send, pictures are placed, markup is cut down to plain paragraphs in
// the toolbar's style with its pictures (remote ones fetched by the URL downloader), a message
// copied in a message view is placed again from the store. GUI thread.
class CKXChatEdit : public CKXAnimateTextEdit, public IKXTextToolbar, public IKXEmotionParseSuccess
{
    Q_OBJECT
public:
    // bGroup: mentions are enabled (a group or discussion); strJid: the conversation, which
    // names the group for the member picker and tags this edit's downloads.
    CKXChatEdit(bool bGroup, const QString &strJid, QWidget *parent = nullptr);
    ~CKXChatEdit() override;

    // Places a picture at the caret, or at `position` when it is 0 or more. A file URL names
    // its local file. width or height 0: the picture's own size, at most 150 pixels wide, and
    // the picture is listed as one the user placed. bLink: a double click opens it.
    void InsertImage(const QString &path, int width, int height, bool bLink, int position);
    // The reply header for a stored message: the reply word, the sender's chip in a group,
    // the message's summary and a line of hyphens; nothing for a message that is not stored.
    void InsertReplyQuote(const QString &msgId);
    // Takes pictures, markup or text; true when something was taken.
    bool InsertMimeData(const QMimeData *source);
    // The markup cut down to paragraphs of spans in the format's style and its pictures
    // (Algorithms of the paste); empty when it holds no text.
    QString ConvertPastedHtml(const QString &strHtml, const QTextCharFormat &format);
    // Places the texts and locally stored pictures of a stored message again.
    void InsertStoredMessage(const QString &msgId);
    // Forgets the placed pictures and the pending downloads (after a send).
    void ClearSentPictures();
    // The JID of a mention chip's number; empty outside the list.
    QString GetAtMemberJid(int index) const;
    bool IsAtPickerVisible() const;
    // Deletes the off-screen page that parses pasted markup, if any (sign-out and exit).
    static void ReleaseHtmlPage();

    // What the edit hands on to windows it does not know: the image viewer (a picture's name)
    // and the custom expressions (a picture file). Installed by their owners; none: nothing.
    static void setImageViewerOpener(std::function<void(const QString &)> opener);
    static void setExpressionAdder(std::function<void(const QString &)> adder);

    // IKXTextToolbar: each applies its attribute to the whole text and keeps the caret.
    void SetFontFamily(const QString &family) override;
    void SetFontSize(const QString &size) override;
    void SetFontBold(bool bold) override;
    void SetFontItalic(bool italic) override;
    void SetFontUnderline(bool underline) override;
    void SetFontColor(const QColor &color) override;
    // Only text typed afterwards.
    void SetFontStrikeOut(bool strikeOut) override;

    // IKXEmotionParseSuccess: text and URL pieces as plain text, emoji as their pictures (a
    // code without a picture as its text).
    void OnParseText(const QString &text) override;
    void OnParseEmotion(const QString &code) override;
    void OnParseUrl(const QString &url) override;

    // For the window and its tests.
    QStringList pictures() const { return m_listPictures; }
    QMap<QString, QString> pendingDownloads() const { return m_mapDownloads; }
    QStringList atMembers() const { return m_listAtMembers; }
    CAtGroupMemberDialog *atPicker() const { return m_pAtDialog; }
    CKxMenu *contextMenu() const { return m_pMenu; }
    QString capturePath() const { return m_strCapturePath; }
    QString downloadPath() const { return m_strDownloadPath; }
    bool isGroup() const { return m_bGroup; }
    QString jid() const { return m_strJid; }
    // The local file a picture's image name stands for: the name itself, or the file of a
    // file URL.
    static QString pictureFileOf(const QString &imageName);
    // The off-screen page, for its tests; null until the first markup is parsed.
    static QWebPage *htmlPage();

signals:
    void eventSendFiles(const QStringList &strFileList);
    void contentChanged();

public slots:
    // Empties the input, then gives it the toolbar's colour. Hides QTextEdit::clear: the
    // document reports its change while it is still clearing, and a text cursor made or
    // dropped then is one it restores afterwards, freed.
    void clear();
    void SLOT_UrlDownloaded(const QString &strUrl, const QString &strLocalFilePath, int nErrorCode,
        const QString &identifyID);
    void SLOT_AtClicked(const QString &strJID, const QString &strName);
    void SLOT_CutAction();
    void SLOT_CopyAction();
    void SLOT_PasteAction();
    void SLOT_SelectAllAction();
    void SLOT_UndoAction();
    void SLOT_SelectChanged();
    void SLOT_undoAvailable(bool available);
    void SLOT_onDocumentContentsChanged(int APosition, int ARemoved, int AAdded);
    void SLOT_AddIntoExpressionAction();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // One attribute in the four steps of the formatting operations: the document's default
    // font, the caret's format, the whole text (skipped for a null wholeText), the caret again.
    void applyToWholeText(const std::function<void(QFont &)> &defaultFont,
        const std::function<void(QTextCharFormat &)> &caretFormat,
        const std::function<void()> &wholeText);
    // The toolbar's colour again on the whole text.
    void reapplyToolbarColor();
    // The caret's format without the picture or link it took from an image before it.
    static QTextCharFormat textFormatOf(QTextCharFormat format);
    // The picture the caret stands after, when it is one the user placed; empty otherwise.
    QString listedPictureAtCaret() const;
    // The picture's size by the 150-pixel rule; (0, 0) when it cannot be read.
    static QSize fittedPictureSize(const QString &file);
    // The signed-in user's local save folder; empty without one.
    static QString localSavePath();
    // A stored message of the signed-in user's history; null when there is none.
    static std::unique_ptr<CMessageItem> storedMessage(const QString &msgId);

    // Mentions.
    void detectMention();
    QPoint atPickerPoint() const;

    // Pasted markup.
    QString convertPicture(const QString &src, QString &pictureMarkup);
    void appendTextRun(QString &result, QString run, const QString &style) const;
    void replacePlaceholders(const QStringList &keys, const QString &file, QSize size);

    QStringList m_listAtMembers;
    CKxMenu *m_pMenu = nullptr;
    QAction *m_pCutAction = nullptr;
    QAction *m_pCopyAction = nullptr;
    QAction *m_pPasteAction = nullptr;
    QAction *m_pAddExpressionAction = nullptr;
    QAction *m_pSelectAllAction = nullptr;
    QAction *m_pUndoAction = nullptr;
    QStringList m_listPictures;
    QString m_strCapturePath;
    bool m_bGroup = false;
    QString m_strJid;
    CAtGroupMemberDialog *m_pAtDialog = nullptr;
    int m_nAtStart = 0;
    int m_nAtEnd = 0;
    // The null rect until the first key press.
    QRect m_rcCursor;
    QString m_strDownloadPath;
    QMap<QString, QString> m_mapDownloads;
    // Shared, not owned; the application may release it before the last edit goes.
    QPointer<CUrlDownloader> m_pDownloader;
    bool m_bPasteEnabled = false;
    // How far the document reaches past the edit's foot while the caret is on its first line,
    // for placing the member picker.
    int m_nDocumentOffset = 0;
    // Set while the edit itself applies a format, whose document change must not start it again.
    bool m_bApplyingFormat = false;
    // The toolbar's colour waits for the end of the edit that emptied the input.
    bool m_bColourPending = false;

    static QWebPage *s_pHtmlPage;
    static std::function<void(const QString &)> s_imageViewerOpener;
    static std::function<void(const QString &)> s_expressionAdder;
};
