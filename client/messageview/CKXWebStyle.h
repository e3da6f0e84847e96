#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class QTextCharFormat;

// One style of the message page: the builders of its skeleton, style sheet, bubbles,
// separators, notices and cards. Each builder is a text function of its values; every text
// value from outside (names, ids, addresses, file names and paths, notice texts, share titles)
// is escaped here, while the HTML values (a bubble's content, a centre notice) come from the
// views, which escaped their own pieces. Sizes are base sizes times the UI factor, truncated.
// GUI thread.
class CKXWebStyle : public QObject
{
    Q_OBJECT
public:
    explicit CKXWebStyle(QObject *parent = nullptr);
    ~CKXWebStyle() override;

    // The page: the chat page with the chat CSS around the body, the same empty, and the
    // service-number page (empty).
    QString BuildPageHtml(const QString &body) const;
    QString BuildEmptyPage() const;
    QString BuildServicePageHtml() const;

    // One chat message. incoming: drawn on the left (the other party's); content: the body's
    // HTML; showName: group display; confirmTotal: members asked to confirm reading (0: none);
    // p2pReadState: -1 none, 0 unread, else read; noHead: no head photo (favourites).
    QString BuildChatBubble(bool incoming, const QString &headPhoto, const QString &headLink,
        const QString &senderJid, const QString &senderName, const QString &content,
        const QString &messageId, bool showName, const QTextCharFormat &nameFormat, bool sendFailed,
        int confirmUnread, int confirmTotal, bool shortText, int p2pReadState, bool voiceUnread,
        const QString &messageClass, bool noHead) const;
    // One service-number message.
    QString BuildMessageHtml(bool incoming, const QString &headPhoto, const QString &headLink,
        const QString &senderJid, const QString &senderName, const QString &content,
        const QString &messageId, bool showName, const QTextCharFormat &nameFormat) const;

    // The lines between messages.
    QString BuildDateSeparator(const QString &text, const QTextCharFormat &format) const;
    QString BuildHistorySeparator(const QString &text, const QTextCharFormat &format) const;
    QString BuildLoadMoreSeparator(const QString &text, const QTextCharFormat &format) const;
    QString BuildViewHistorySeparator(const QString &text, const QTextCharFormat &textFormat,
        const QString &linkText, const QTextCharFormat &linkFormat) const;
    // A centred grey notice (system notices, recalled messages), and a centred block of HTML.
    QString BuildSystemNotice(const QString &text) const;
    QString BuildCenterNotice(const QString &html, int width) const;
    // The text's width in the UI font at that pixel size, plus extra; at most 300.
    int TextWidthCapped(const QString &text, int pixelSize, int extra) const;
    // Inline CSS of a character format; empty without a font family.
    QString BuildFontStyle(const QTextCharFormat &format) const;
    // "qrc" and the themed resource path: qrc:/ChatDialog/skin/ChatDialog/HistoryLogo.png.
    QString QrcImagePath(const QString &prefix, const QString &path) const;

    // The style sheets and their parts.
    QString BuildChatCss() const;
    QString BuildServiceCss() const;
    QString SenderCss() const;
    QString ServiceSenderCss() const;
    QString ReceiverCss() const;
    QString ServiceReceiverCss() const;
    QString TriangleCss() const;
    QString ReceivedFileCss() const;
    QString SysNotifyCss() const;
    QString TaskCss() const;
    QString SpanCss() const;
    QString ServiceMessageCss() const;

    // The cards of files and shared links.
    QString FileIconUrl(const QString &name) const;
    QString BuildFileOfferCard(
        const QString &fileName, uint64_t fileSize, const QString &linkArgument) const;
    QString BuildReceivedFileCard(const QString &path) const;
    QString BuildSentFileCard(const QString &path, int sendState) const;
    QString BuildShareCard(const QString &title, const QString &subtitle, const QString &url,
        const QString &pictureUrl, int shareNumber) const;

    // The date separator's font, line height and colour are taken at the first call of the
    // process; tests that change the UI factor start over with this.
    static void ForgetDateSeparatorValues();

    // Set while the HTML export renders: the page then needs no Qt resources.
    bool m_exportMode = false;

private:
    QString senderCss(bool service) const;
    QString receiverCss(bool service) const;
    QString styleSheet(bool service) const;
    QString defaultHeadPhoto() const;
    // The head picture (in its link) and the sender's name line of a bubble.
    QString headAndName(bool incoming, bool drawHead, const QString &headPhoto,
        const QString &headLink, const QString &senderJid, const QString &senderName,
        const QTextCharFormat &nameFormat) const;
    // The corner a bubble with a head points from.
    static QString cornerPicture(bool incoming, bool showName);
    // The picture address as the page uses it: through the export conversion in export mode.
    QString pageAddress(const QString &address) const;
    // The received and the sent card share their frame.
    QString fileCard(const QString &path, bool sent, int sendState) const;
};
