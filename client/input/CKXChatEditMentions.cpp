// Mentions in the chat edit: the query after an at sign, the member picker and the chips.
#include "input/CKXChatEdit.h"

#include "dialogs/CAtGroupMemberDialog.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "store/CUserAccount.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace {

constexpr char32_t kSpace = 0x20;
// Qt's text document stands this character in the plain text for each inline object. A picture or
// an earlier chip therefore ends the walk back, as a space does.
constexpr char32_t kObject = 0xFFFC;
constexpr char32_t kAt = 0x40;

int scaled(int size)
{
    return int(size * KxClient::uiFactor());
}

// The image name and resource URL of a chip.
QString chipName(int index)
{
    return QStringLiteral("file://@index%1").arg(index);
}

} // namespace

QString CKXChatEdit::GetAtMemberJid(int index) const
{
    return index >= 0 && index < m_listAtMembers.size() ? m_listAtMembers.at(index) : QString();
}

bool CKXChatEdit::IsAtPickerVisible() const
{
    return m_pAtDialog && m_pAtDialog->isVisible();
}

// Turns the caret rectangle, in viewport coordinates, into a screen point at its lower right
// corner. When the document is taller than the viewport, the point is moved up by the stored
// overhang.
QPoint CKXChatEdit::atPickerPoint() const
{
    QPoint point(m_rcCursor.right(), m_rcCursor.bottom());
    if (document()->size().height() > viewport()->height())
        point.ry() -= m_nDocumentOffset;
    return viewport()->mapToGlobal(point);
}

// Finds the query by walking back from the caret to the nearest at sign in the same block. With
// "hi @an" in the first block and the caret at 6, the walk passes two characters and stops at the
// sign: the query is "an", m_nAtStart is 4 and m_nAtEnd is 6. The sign itself stands at m_nAtStart
// - 1, which SLOT_AtClicked relies on.
void CKXChatEdit::detectMention()
{
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    // The line up to the caret, walked back by code point.
    const QVector<uint> line = block.text().left(cursor.position() - block.position()).toUcs4();
    int n = line.size();
    int counted = 0;
    bool mention = false;
    while (n > 0) {
        const char32_t c = line.at(n - 1);
        if (c == kSpace || c == kObject)
            break;
        if (c == kAt) {
            mention = true;
            break;
        }
        ++counted;
        --n;
    }
    if (!mention) {
        // No query stands before the caret any more: a chip placed now deletes nothing.
        m_nAtStart = m_nAtEnd = 0;
        if (IsAtPickerVisible())
            m_pAtDialog->hidePopup();
        return;
    }
    const QString query = QString::fromUcs4(line.constData() + n, counted);
    m_nAtEnd = cursor.position();
    // Document positions count UTF-16 units while the walk counted code points, so the length is
    // taken from the string. One emoji outside the basic plane counts once in `counted` but takes
    // two positions.
    m_nAtStart = m_nAtEnd - query.size();

    if (!m_pAtDialog) {
        m_pAtDialog = new CAtGroupMemberDialog(this);
        connect(m_pAtDialog, &CAtGroupMemberDialog::clicked, this, &CKXChatEdit::SLOT_AtClicked);
        m_pAtDialog->setChatEdit(this);
        m_pAtDialog->setGroupJid(m_strJid);
    }
    const QPoint point = atPickerPoint();
    bool allowAll = false;
    CIMModels *models = CIMModels::GetInstance();
    const CUserAccount *account = models->getUserAccount();
    if (account && models->GetGroupModel()) {
        const int role = models->GetGroupModel()->getMemberRole(m_strJid, account->getUserId());
        // Without an account or a group model this stays false.
        allowAll = role == 1 || role == 2;
    }
    if (m_pAtDialog->updateMemberList(query, allowAll)) {
        m_pAtDialog->popupAt(point.x(), point.y());
        // The caret stays on while the picker is shown.
        QFocusEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(this, &focus);
    } else {
        m_pAtDialog->hidePopup();
    }
}

void CKXChatEdit::SLOT_AtClicked(const QString &strJID, const QString &)
{
    if (!m_bGroup) {
        m_nAtStart = m_nAtEnd = 0;
        return;
    }
    // A member picked twice keeps one number, so both chips share a name and a list entry.
    int index = m_listAtMembers.indexOf(strJID);
    if (index < 0) {
        m_listAtMembers.append(strJID);
        index = m_listAtMembers.size() - 1;
    }
    const QString label = QLatin1Char('@')
        + CIMModels::GetInstance()->getDisplayNameByJID(strJID, JID_TYPE_USER, false, true);

    QFont font(CSkinStyle::getFontName());
    font.setPixelSize(scaled(13));
    const QRect bounds = QFontMetrics(font).boundingRect(label);
    const int p = scaled(2);
    const int q = scaled(3);
    // The paddings are cut to whole pixels: at a factor of 1.5, p is 3 and q is 4, so a label 40
    // wide gives a picture 46 wide.
    const int width = bounds.width() + 2 * p;
    const int height = bounds.height() + q;
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setBackground(QBrush(Qt::transparent));
        painter.setFont(font);
        painter.setPen(QColor(0, 0, 255));
        painter.drawText(QRect(p, q, width, height), Qt::AlignCenter, label);
    }
    const QString name = chipName(index);
    // The name is no real file, so the picture has to be in the document before an image of that
    // name is inserted.
    document()->addResource(QTextDocument::ImageResource, QUrl(name), picture);
    QTextImageFormat format;
    format.setWidth(width);
    format.setHeight(height);
    format.setName(name);

    QTextCursor cursor = textCursor();
    // Both zero means that no query is open, and the chip goes in at the caret without deleting
    // anything.
    if (m_nAtStart > 0 || m_nAtEnd > 0) {
        // The at sign and the query, when they still stand where they were typed.
        const int from = m_nAtStart - 1;
        QTextCursor typed(document());
        // The text may have changed since detectMention noted the positions, so the range and the
        // sign are checked again. For start 4 and end 6 the characters from 3 up to 6 go.
        if (from >= 0 && m_nAtEnd < document()->characterCount()
            && document()->characterAt(from) == QLatin1Char('@')) {
            typed.setPosition(from);
            typed.setPosition(m_nAtEnd, QTextCursor::KeepAnchor);
            typed.removeSelectedText();
        }
        cursor = textCursor();
    }
    // Taken before the image goes in, since text typed after an image would otherwise take on the
    // image's format.
    const QTextCharFormat plain = textFormatOf(cursor.charFormat());
    cursor.insertImage(format);
    cursor.insertText(QStringLiteral(" "), plain);
    setTextCursor(cursor);
    setCurrentCharFormat(plain);
    if (document()->size().height() > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    m_nAtStart = m_nAtEnd = 0;
}
