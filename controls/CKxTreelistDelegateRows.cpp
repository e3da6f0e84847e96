// The nine row layouts of the tree-list painter. L, T, R and H are the row's left edge, top,
// inclusive right edge and height; x0 is the indented left edge.
#include "controls/CKxTreelistDelegate.h"

#include "controls/KxTreelistPaint.h"

#include <QPainterPath>
#include <QtMath>

using namespace kxtreepaint;

namespace {

// Saves the painter, clips to the row and paints its background; restores on leaving.
class RowFrame
{
public:
    // The clip is set before the background is painted, so drawItemBg is held to the row too.
    // setClipRect replaces whatever clip the painter had, and the old one comes back with the
    // restore. A layout builds its frame after its checks on the row data, so a row that fails
    // them gets no background either.
    RowFrame(const CKxTreelistDelegate *delegate, QPainter *painter,
        const QStyleOptionViewItem &option, const QModelIndex &index)
        : m_painter(painter)
    {
        painter->save();
        painter->setClipping(true);
        painter->setClipRect(option.rect);
        delegate->drawItemBg(painter, option, index);
    }
    // The restore runs on every way out of a layout, early returns included. It undoes the fonts,
    // pens, brushes and render hints set on the way, so the layouts don't reset them by hand.
    ~RowFrame() { m_painter->restore(); }
    // Not copyable: a second frame on the same painter would call restore twice for one save.
    RowFrame(const RowFrame &) = delete;
    RowFrame &operator=(const RowFrame &) = delete;

private:
    // Borrowed from the caller; it has to outlive the frame, which uses it in the destructor.
    QPainter *m_painter;
};

// The name line and the signature line of a two-line row, centred as a block: the name's
// height n, the gap m, the signature's height g.
struct TwoLines
{
    QRect name;
    QRect sign;
};

// Both boxes run from x1 to the row's inclusive right edge, hence the + 1 in the width. With a row
// at top 0 and 60 high, n 20, m 4 and g 16, the block is 40 high, so the name starts at 10 and the
// signature at 34. A block taller than the row starts above its top and is cut by the row's clip.
TwoLines twoLines(const QRect &row, int x1, int n, int m, int g)
{
    const int yn = row.top() + (row.height() - m - n - g) / 2;
    const int width = row.right() - x1 + 1;
    return { QRect(x1, yn, width, n), QRect(x1, yn + n + m, width, g) };
}

// The advance in whole pixels, which can be a fraction less than the text really needs. That does
// for placing things beside a text; a box that must hold the text without eliding takes
// fittingWidth.
int textWidth(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

// The whole pixels a text covers, its fractional advance rounded up: a box this wide holds the
// text without eliding it.
int fittingWidth(const QFont &font, const QString &text)
{
    return qCeil(QFontMetricsF(font).horizontalAdvance(text));
}

// Ascent plus descent of the font, without leading, so it depends on the font alone and an empty
// text still has a line height.
int lineHeight(const QFont &font)
{
    return QFontMetrics(font).height();
}

// A picture of a row: its preloaded image, else the file its path names.
class RowPicture
{
public:
    // The path is looked up only when there is no preloaded image. With neither, the pixmap stays
    // null, size() is 0 by 0 and isEmpty() is true, which the callers check before they draw.
    RowPicture(const QImage *image, const QString &path)
        : m_image(image)
    {
        if (!image && !path.isEmpty())
            m_pixmap = cachedPixmap(path);
    }
    QSize size() const { return m_image ? m_image->size() : m_pixmap.size(); }
    bool isEmpty() const { return size().width() <= 0 || size().height() <= 0; }
    // Stretches the picture to fill the target, so the caller decides the size, normally through
    // halfScaled.
    void draw(QPainter *painter, const QRect &target) const
    {
        if (m_image)
            painter->drawImage(target, *m_image);
        else
            painter->drawPixmap(target, m_pixmap);
    }
    // Keeps the picture's own size and places it in the box by the alignment.
    void drawUnscaled(QPainter *painter, const QRect &box, int alignment) const
    {
        // The namespace has to be written out: inside the class the plain name finds this member
        // and hides the free function.
        if (m_image)
            kxtreepaint::drawUnscaled(painter, box, alignment, *m_image);
        else
            kxtreepaint::drawUnscaled(painter, box, alignment, m_pixmap);
    }

private:
    // Borrowed from the row data, not copied, so a RowPicture must not outlive the row's image.
    // When it is set, m_pixmap stays null.
    const QImage *m_image;
    QPixmap m_pixmap;
};

// A row's button picture: the hover entry when the button is hovered and has one, else the
// normal entry.
RowPicture buttonPicture(const CKxContactsTreeListDataEx *row, bool hovered)
{
    // Entry 0 is the normal picture and entry 2 the hover one. A preloaded hover image replaces
    // the normal one only if it exists, so a button without one keeps its look under the mouse.
    const QImage *image = row->getImageButtonPtr(0);
    if (hovered && row->getImageButtonPtr(2))
        image = row->getImageButtonPtr(2);
    if (image)
        return RowPicture(image, QString());
    // Reached only when no preloaded image was found. The hover path is used if it isn't empty,
    // else the normal path; if that is empty as well, the result is an empty picture and the
    // callers draw no button.
    return RowPicture(nullptr,
        hovered && !row->getImageButton(2).isEmpty() ? row->getImageButton(2)
                                                     : row->getImageButton(0));
}

} // namespace

// The name gets all the room up to the right edge, while the info text is placed by measuring the
// name, not by what drawName reports. A row without info text is finished after the name.
void CKxTreelistDelegate::drawNameAndInfo(QPainter *painter, const QStyleOptionViewItem &option,
    const QModelIndex &index, int left, int gap) const
{
    const CKxTreeListData *row = rowOf(index);
    const QRect &r = option.rect;
    drawName(painter, withRect(option, span(left, r.right(), r)), index,
        Qt::AlignLeft | Qt::AlignVCenter, nullptr);
    if (!row || row->getInfoText().isEmpty())
        return;
    // Right-aligned in a box exactly as wide as the info text: it follows the name.
    const int xi = left + textWidth(row->getTextFont(), row->getText()) + gap;
    // The - 1 makes the right edge inclusive. With left 50, a name 80 wide and a gap of 5, the
    // info starts at 135; if it is 30 wide, it ends at 164. The box isn't limited to the row, so
    // after a long name it can run past the right edge, where the row's clip cuts it.
    const int xe = xi + textWidth(row->getInfoTextFont(), row->getInfoText()) - 1;
    drawNameDetailInfo(painter, withRect(option, span(xi, xe, r)), index);
}

// Icon, name and info text on one line. The width drawIcon returns decides where the name starts.
// Rows less than 2 pixels high are skipped entirely, background included.
void CKxTreelistDelegate::drawBasic(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CKxTreeListData *row = rowOf(index);
    const QRect &r = option.rect;
    if (!row || r.height() < 2)
        return;
    RowFrame frame(this, painter, option, index);
    const int x0 = r.left() + row->getIndentation();
    const QSize icon = drawIcon(painter, withRect(option, span(x0, r.right(), r)), index);
    drawNameAndInfo(painter, option, index, x0 + icon.width() + m_headPhotoTextMargin, scaled(5));
}

// The same line as drawBasic, but led by the head photo of drawHeadPhoto2 instead of an icon.
void CKxTreelistDelegate::drawCommon(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CKxTreeListData *row = rowOf(index);
    const QRect &r = option.rect;
    if (!row || r.height() < 2)
        return;
    RowFrame frame(this, painter, option, index);
    const int x0 = r.left() + row->getIndentation();
    const QSize photo = drawHeadPhoto2(painter, withRect(option, span(x0, r.right(), r)), index);
    // A fixed 5 here, not scaled.
    drawNameAndInfo(painter, option, index, x0 + photo.width() + m_headPhotoTextMargin, 5);
}

// The head photo is painted first because its returned size fixes both the left edge of the two
// text lines and the corner where the presence icon goes. The icon comes last, so it lies on top
// of the photo.
void CKxTreelistDelegate::drawContacts(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *row = dynamic_cast<const CKxContactsTreeListData *>(rowOf(index));
    if (!row)
        return;
    const QRect &r = option.rect;
    RowFrame frame(this, painter, option, index);
    const KxTreeListState state = getDrawState(index, option);
    const int x0 = r.left() + row->getIndentation();
    const QSize photo = drawHeadPhoto(painter, withRect(option, span(x0, r.right(), r)), index);
    const int x1 = x0 + photo.width() + m_headPhotoTextMargin;
    // The signature's line is kept even when the signature is empty.
    const TwoLines lines = twoLines(
        r, x1, lineHeight(row->getTextFont()), m_nameInfoMargin, lineHeight(row->getSignFont()));
    drawName(
        painter, withRect(option, lines.name), index, Qt::AlignLeft | Qt::AlignVCenter, nullptr);
    drawSignInfo(painter, withRect(option, lines.sign), index, Qt::AlignLeft | Qt::AlignTop);

    // The presence icon on the photo's lower right corner, unscaled.
    const RowPicture status(row->getUserStatusImgPtr(state), row->getUserStatusImg(state));
    // Without a photo there is no corner to pin the icon to, so nothing more is painted.
    if (status.isEmpty() || photo.width() <= 0 || photo.height() <= 0)
        return;
    // An animated photo is shifted by the animation offset, and the icon takes the same shift to
    // stay on its corner. The texts don't move.
    const bool animate = row->getHeadPhotoAnimate();
    const int ax = animate ? m_animateX : 0;
    const int ay = animate ? m_animateY : 0;
    // The photo's top when centred in the row: a 40 pixel photo in a 60 pixel row starts 10 below
    // the row's top.
    const int yb = r.top() + ay + (r.height() - photo.height()) / 2;
    // One pixel wider and taller than the photo.
    const QRect box(QPoint(x0 + ax, yb), QPoint(x0 + ax + photo.width(), yb + photo.height()));
    status.drawUnscaled(painter, box, Qt::AlignRight | Qt::AlignBottom);
}

// Filled from both ends: check box and photo move the left edge from x0 to x2, button and badge
// move the right edge xn inwards, and the texts get what is left between them. The right side must
// therefore be worked out before any text is drawn.
void CKxTreelistDelegate::drawContactsEx(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *row = dynamic_cast<const CKxContactsTreeListDataEx *>(rowOf(index));
    if (!row)
        return;
    const QRect &r = option.rect;
    RowFrame frame(this, painter, option, index);
    const int x0 = r.left() + row->getIndentation();
    const QSize check = drawCheckIcon(painter, withRect(option, span(x0, r.right(), r)), index);
    // The gap of 4 is added only when a check box was painted; otherwise the photo starts at the
    // indented edge.
    const int x1 = check.width() > 0 ? x0 + check.width() + 4 : x0;
    const QSize photo = drawHeadPhoto(painter, withRect(option, span(x1, r.right(), r)), index);
    const int x2 = x1 + photo.width() + m_headPhotoTextMargin;

    // The image button at the right, its hover image only while the row is under the mouse.
    const bool hovered = row->getButtonMouseHover() && (option.state & QStyle::State_MouseOver);
    const RowPicture picture = buttonPicture(row, hovered);
    int button = 0;
    if (!picture.isEmpty()) {
        const QString text = row->getButtonText();
        // Entry 0 gives the font for both states and only the colour changes on hover, so the
        // measured width holds and the button doesn't jump under the mouse.
        const QFont font = row->getButtonTextFont(0);
        const int tw = textWidth(font, text);
        const QSize size = halfScaled(picture.size());
        // The text ends at the right margin and the picture stands directly left of it. With a
        // right edge of 299, a margin of 10, a text 30 wide and a picture 20 wide, xr is 259, the
        // picture covers 239 to 258 and the text follows it.
        const int xr = r.right() - m_itemMarginRight - tw;
        const int yo = (r.height() - size.height()) / 2;
        picture.draw(painter, QRect(xr - size.width(), r.top() + yo, size.width(), size.height()));
        // Covers picture and text together, so both count as the button. yo is used without the
        // row's top because the stored y is relative to the row.
        m_contactsExRect = QRect(xr - size.width(), yo, tw + size.width(), size.height());
        if (!text.isEmpty()) {
            painter->setFont(font);
            painter->setPen(row->getButtonTextFontColor(hovered ? 2 : 0));
            painter->drawText(span(x2, r.right() - m_itemMarginRight, r),
                Qt::AlignRight | Qt::AlignVCenter, text);
        }
        // Stays 0 when there is no picture; the button text isn't drawn then and takes no room
        // either.
        button = tw + size.width();
    }
    // The right limit for badge and texts: in the example above 299 - 10 - 50 - 4 = 235. The
    // margin and the 4 pixels are kept even without a button.
    int xn = r.right() - m_itemMarginRight - button - 4;

    // An extra message alone shows no badge here.
    if (row->getMessageCount() > 0) {
        const QSize badge = badgeBox(row);
        drawMessage(painter,
            withRect(option,
                QRect(xn - badge.width() - 4, r.top() + (r.height() - badge.height()) / 2,
                    badge.width(), badge.height())),
            index);
        // The texts give up the badge's width and its gap: with a badge 18 wide, xn goes from 235
        // to 213.
        xn -= badge.width() + 4;
    }

    // A text that stands alone is centred over the full row height; only when both are there is
    // the row split into two lines. With neither, nothing is drawn.
    const bool hasName = !row->getText().isEmpty();
    const bool hasSign = !row->getUserSign().isEmpty();
    const QRect textArea = span(x2, xn, r);
    if (hasName && hasSign) {
        // Both: the two lines of a contact row, within the text area.
        const TwoLines lines = twoLines(textArea, x2, lineHeight(row->getTextFont()),
            m_nameInfoMargin, lineHeight(row->getSignFont()));
        drawName(painter, withRect(option, lines.name), index, Qt::AlignLeft | Qt::AlignVCenter,
            nullptr);
        drawSignInfo(painter, withRect(option, lines.sign), index, Qt::AlignLeft | Qt::AlignTop);
    } else if (hasName) {
        drawName(
            painter, withRect(option, textArea), index, Qt::AlignLeft | Qt::AlignVCenter, nullptr);
    } else if (hasSign) {
        drawSignInfo(painter, withRect(option, textArea), index, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// Photo, name and, right behind the name, the unread badge. The badge isn't tied to the right
// edge, so it moves with the length of the name.
void CKxTreelistDelegate::drawGroup(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *row = dynamic_cast<const CKxGroupTreeListData *>(rowOf(index));
    if (!row)
        return;
    const QRect &r = option.rect;
    RowFrame frame(this, painter, option, index);
    const int x0 = r.left() + row->getIndentation();
    const QSize photo = drawHeadPhoto(painter, withRect(option, span(x0, r.right(), r)), index);
    const int x1 = x0 + photo.width() + m_headPhotoTextMargin;
    // Exactly as wide as the name, so that the badge follows it.
    const int xe = x1 + fittingWidth(row->getTextFont(), row->getText()) - 1;
    drawName(painter, withRect(option, span(x1, xe, r)), index, Qt::AlignLeft | Qt::AlignVCenter,
        nullptr);
    // Both are needed: the row has to allow the count, and the count has to be above zero.
    if (row->getShowMessageCount() && row->getMessageCount() > 0) {
        const QSize badge = badgeBox(row);
        drawMessage(painter,
            withRect(option,
                QRect(xe + m_headPhotoTextMargin, r.top() + (r.height() - badge.height()) / 2,
                    badge.width(), badge.height())),
            index);
    }
}

// Check box, photo, presence icon, name and info text from left to right. Each part that is there
// pushes the next one on. Unlike in a contact row, the presence icon stands beside the photo, not
// on it.
void CKxTreelistDelegate::drawOrg(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *row = dynamic_cast<const CKxOrgTreeListData *>(rowOf(index));
    const QRect &r = option.rect;
    if (!row || r.height() < 2)
        return;
    RowFrame frame(this, painter, option, index);
    const KxTreeListState state = getDrawState(index, option);
    int x0 = r.left() + row->getIndentation();
    const QSize check = drawCheckIcon(painter, withRect(option, span(x0, r.right(), r)), index);
    if (check.width() > 0) {
        // Stored before x0 moves on, so that it holds the box's own left edge. A row without a
        // check box leaves the previous value in place.
        m_checkboxRect
            = QRect(x0, (r.height() - check.height()) / 2, check.width(), check.height());
        x0 += check.width() + scaled(4);
    }
    const QSize photo = drawHeadPhoto(painter, withRect(option, span(x0, r.right(), r)), index);
    const QImage *status = row->getUserStatusImgPtr(state);
    // If the current state has no image, the one for the row's default state stands in. Only
    // preloaded images are tried here, no paths.
    if (!status)
        status = row->getUserStatusImgPtr(getImageDefaultState(index));
    int nameLeft = x0 + photo.width() + m_headPhotoTextMargin;
    if (status) {
        const QSize size = halfScaled(status->size());
        const int xs = x0 + photo.width() + scaled(3);
        painter->drawImage(
            QRect(xs, r.top() + (r.height() - size.height()) / 2, size.width(), size.height()),
            *status);
        // The icon brings its own gaps and replaces the photo margin. At a factor of 1, with x0
        // 10, a photo 32 wide and an icon drawn 12 wide, the icon starts at 45 and the name at 63;
        // without an icon and with a margin of 4, the name starts at 46.
        nameLeft = xs + size.width() + scaled(6);
    }
    drawNameAndInfo(painter, option, index, nameLeft, 5);
}

// The first line holds name and time, the second an optional extra text, the signature and the
// badge or mute mark. The right-hand boxes are worked out first, because they set how far
// signature and name may reach.
void CKxTreelistDelegate::drawConversation(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *row = dynamic_cast<const CKxConversationTreeListData *>(rowOf(index));
    if (!row)
        return;
    const QRect &r = option.rect;
    RowFrame frame(this, painter, option, index);
    const int x0 = r.left() + row->getIndentation();
    const QSize photo = drawHeadPhoto(painter, withRect(option, span(x0, r.right(), r)), index);
    const int x1 = x0 + photo.width() + m_headPhotoTextMargin;
    const QFont signFont = row->getSignFont();
    TwoLines lines
        = twoLines(r, x1, lineHeight(row->getTextFont()), m_nameInfoMargin, lineHeight(signFont));

    const int right = r.right() - m_itemMarginRight;
    const int tw = textWidth(row->getTimeFont(), row->getTime());
    const int th = lineHeight(row->getTimeFont());
    const QRect timeRect(
        QPoint(right - tw, lines.name.top() + 2), QPoint(right, lines.name.top() + 2 + th - 1));

    const bool muted = row->getShowDisturb();
    // A muted row shows a square mark where the badge would be, so the signature's right limit
    // depends on which of the two applies.
    QSize box = muted ? QSize(scaled(12), scaled(12)) : badgeBox(row);
    // The + 1 lets the box end exactly on the inclusive edge: with right at 289 and a width of 18
    // it covers 272 to 289.
    const QRect badge(right - box.width() + 1, lines.sign.top() - 2, box.width(), box.height());
    // The signature ends 6 pixels before the badge, drawn or not.
    lines.sign.setRight(badge.left() - 6);

    const QString extra = row->getExtraString();
    if (!extra.isEmpty()) {
        const QFontMetrics metrics(signFont);
        // Elided to the signature's line, so a long extra text stops before the badge.
        const QString elided = metrics.elidedText(extra, Qt::ElideRight, lines.sign.width());
        painter->setFont(row->getExtSignFont());
        painter->setPen(row->getExtSignColor());
        painter->drawText(lines.sign, 0, elided);
        // The signature starts 2 pixels after the extra text: from 50, an extra text 36 wide moves
        // it to 88. An extra text that fills the line leaves the signature no room. This has to
        // happen before drawSignInfo gets the box.
        lines.sign.setLeft(lines.sign.left() + metrics.horizontalAdvance(elided) + 2);
    }
    drawSignInfo(painter, withRect(option, lines.sign), index, Qt::AlignLeft | Qt::AlignTop);
    drawTime(painter, withRect(option, timeRect), index);

    if (muted) {
        // A muted row tells only that there are unread messages, not how many.
        if (row->getMessageCount() > 0) {
            // A small red dot left of the mute mark, outlined with the current pen.
            const int hw = box.width() / 2;
            const int hh = box.height() / 2;
            painter->setBrush(QBrush(Qt::red));
            // The dot is half the mark's size and keeps a gap of its own width. A mark 12 wide
            // that starts at 278 puts the dot at 266 to 271.
            painter->drawEllipse(QRect(badge.left() - 2 * hw, badge.bottom() - hh, hw, hh));
        }
        if (const QImage *mute = row->getDisturbImage())
            painter->drawImage(badge, *mute);
    } else {
        drawMessage(painter, withRect(option, badge), index);
    }

    // The name ends just before the time: with right at 289 and a time 30 wide, the time starts at
    // 259 and the name stops at 257.
    lines.name.setRight(timeRect.left() - 2);
    // This is the one layout that hands drawName an image; the others pass null.
    drawName(painter, withRect(option, lines.name), index, Qt::AlignLeft | Qt::AlignVCenter,
        row->getTitleImage());
}

// Three forms share this layout: a name alone when either centring flag is set, a row with a reply
// status, which has no head photo, and the ordinary row with photo, time and message. The photo is
// left out for a reply status in the first form too.
void CKxTreelistDelegate::drawHistory(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *row = dynamic_cast<const CKxHistoryTreeListData *>(rowOf(index));
    if (!row)
        return;
    const QRect &r = option.rect;
    RowFrame frame(this, painter, option, index);
    const bool replyStatus = !row->getReplyStatusString().isEmpty();
    const bool vCenter = row->getNameTextVCenter();
    const bool hCenter = row->getNameTextHCenter();
    // No photo means no gap. Otherwise the vertically centred name uses the settable margin and
    // the other forms a fixed 7.
    const int gap = replyStatus ? 0 : (vCenter ? m_headPhotoTextMargin : 7);
    const int x0 = r.left() + row->getIndentation();
    QSize photo(0, 0);
    if (!replyStatus)
        photo = drawHeadPhoto(painter, withRect(option, span(x0, r.right(), r)), index);
    const int x1 = x0 + photo.width() + gap;
    const int n = lineHeight(row->getTextFont());

    if (vCenter || hCenter) {
        // One line: the name only.
        QRect name = span(x1, r.right(), r);
        if (vCenter) {
            // The top goes first: setTop keeps the bottom and so changes the height, which
            // setHeight then puts right. A 16 pixel line in a 40 pixel row starts 12 below its
            // top.
            name.setTop(r.top() + (r.height() - n) / 2);
            name.setHeight(n);
        }
        if (hCenter)
            name.setLeft(
                r.left() + (r.width() - textWidth(row->getTextFont(), row->getText())) / 2);
        drawName(painter, withRect(option, name), index, Qt::AlignLeft | Qt::AlignVCenter, nullptr);
        return;
    }

    TwoLines lines = twoLines(r, x1, n, m_nameInfoMargin, lineHeight(row->getSignFont()));
    // A fixed 8 from the right edge, not the right margin.
    const int tw = textWidth(row->getTimeFont(), row->getTime());
    // Copied before the name's right edge is pulled in below, so the time's box still spans the
    // full line.
    QRect timeRect = lines.name;
    timeRect.setRight(r.right() - 8);
    timeRect.setHeight(lineHeight(row->getTimeFont()));
    drawTime(painter, withRect(option, timeRect), index);
    lines.name.setRight(r.right() - 8 - tw - 2);

    // A dot size of 0 also marks the ordinary form in the choices below. A reply status is never
    // empty here, so the check for an empty message matters only to ordinary rows.
    const int dot = replyStatus ? scaled(6) : 0;
    const QString message = replyStatus ? row->getReplyStatusString() : row->getMessageString();
    if (!message.isEmpty()) {
        const QFont font = row->getMessageFont();
        const int mw = textWidth(font, message);
        const int k = lineHeight(font);
        // The message goes left of the time on the name's line; a reply status goes to the right
        // end of the signature's line. With a right edge of 299, a time 30 wide and a text 40
        // wide, the message starts at 215 and the reply status at 256.
        const QRect messageRect = dot == 0
            ? QRect(r.right() - 8 - tw - 6 - mw, lines.name.top(), mw, k)
            : QRect(r.right() - 3 - mw, lines.sign.top(), mw, k);
        painter->setFont(font);
        painter->setPen(row->getMessageColor());
        painter->drawText(messageRect, Qt::AlignLeft | Qt::AlignTop, message);
        if (dot > 0) {
            // Green when replied, red when not.
            painter->setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addEllipse(
                QRect(messageRect.left() - 2 - dot, messageRect.top() + (k - dot) / 2, dot, dot));
            painter->fillPath(path, row->getReply() ? QColor(160, 226, 0) : QColor(255, 0, 0));
            lines.sign.setRight(messageRect.left() - 3);
        } else {
            // The name gives way to the message as well as to the time.
            lines.name.setRight(messageRect.left() - 2);
        }
    }
    // Signature and name come last, because the message above may have shortened either line.
    drawSignInfo(painter, withRect(option, lines.sign), index, Qt::AlignLeft | Qt::AlignTop);
    drawName(
        painter, withRect(option, lines.name), index, Qt::AlignLeft | Qt::AlignVCenter, nullptr);
}

// The badge shares the first line with the name and gives way to the image button while the row is
// in a hover state.
void CKxTreelistDelegate::drawMessageNotice(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *row = dynamic_cast<const CKxMessageListData *>(rowOf(index));
    if (!row)
        return;
    const QRect &r = option.rect;
    RowFrame frame(this, painter, option, index);
    const KxTreeListState state = getDrawState(index, option);
    const int x0 = r.left() + row->getIndentation();
    const QSize photo = drawHeadPhoto(painter, withRect(option, span(x0, r.right(), r)), index);
    const int x1 = x0 + photo.width() + m_headPhotoTextMargin;
    const int n = lineHeight(row->getTextFont());
    TwoLines lines = twoLines(r, x1, n, m_nameInfoMargin, lineHeight(row->getSignFont()));
    const int right = r.right() - m_itemMarginRight;

    // The time at the right of the second line, the badge at the right of the first.
    QRect timeRect = lines.sign;
    timeRect.setHeight(lineHeight(row->getTimeFont()));
    timeRect.setRight(right);
    const QSize box = badgeBox(row);
    const QRect badge(right - box.width(), lines.name.top(), box.width(), box.height());

    lines.sign.setRight(badge.left());
    if (!row->getExtSign().isEmpty()) {
        // The width that was painted tells how far the signature has to move to start behind the
        // extra signature.
        const int e = drawExtSignInfo(
            painter, withRect(option, lines.sign), index, Qt::AlignLeft | Qt::AlignTop)
                          .width();
        lines.sign.translate(e, 0);
    }
    drawSignInfo(painter, withRect(option, lines.sign), index, Qt::AlignLeft | Qt::AlignTop);
    drawTime(painter, withRect(option, timeRect), index);

    if (state != KX_TLS_HOVER && state != KX_TLS_EXPAND_HOVER) {
        drawMessage(painter, withRect(option, badge), index);
        lines.name.setRight(badge.left() - 2);
    } else {
        // Under the mouse the image button takes the badge's place.
        const bool hovered = row->getButtonMouseHover();
        const RowPicture picture = buttonPicture(row, hovered);
        // Without a picture neither badge nor button is drawn, and the name keeps the line up to
        // the row's right edge.
        if (!picture.isEmpty()) {
            const QFont font = row->getButtonTextFont(0);
            const QString text = row->getButtonText();
            const int bw = textWidth(font, text);
            const QSize size = halfScaled(picture.size());
            const int xr = right - bw - 4;
            const int xb = xr - bw - size.width();
            picture.draw(painter, QRect(xb, lines.name.top(), size.width(), size.height()));
            m_contactsExRect
                = QRect(xr - size.width() - 4, (n - size.height()) / 2 + lines.name.top() - r.top(),
                    bw + size.width() + 8, size.height());
            if (!text.isEmpty()) {
                painter->setFont(font);
                painter->setPen(row->getButtonTextFontColor(hovered ? 2 : 0));
                painter->drawText(
                    QRect(QPoint(xb, lines.name.top()), QPoint(right, lines.name.bottom())),
                    Qt::AlignRight | Qt::AlignVCenter, text);
            }
            lines.name.setRight(xb - 2);
        }
    }
    // Drawn last, since its right limit depends on whether the badge or the button took the end of
    // the line.
    drawName(
        painter, withRect(option, lines.name), index, Qt::AlignLeft | Qt::AlignVCenter, nullptr);
}
