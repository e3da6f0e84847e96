/*
 * Paints the rows of a tree view, tells the view how large they are and runs their in-place text
 * editor, all from the row data object found behind each index. paint() picks one drawing routine
 * by the class of that object; the draw helpers each handle one part of a row within the rectangle
 * they are given, and several return the space they used. The bound widget supplies the
 * hover-height switch, the visible width and the horizontal scroll bar, whose slider signals keep
 * a position that sizeHint() restores. Painting also records hit rectangles in members, so what
 * their getters return depends on earlier paints.
 */
#include "controls/CKxTreelistDelegate.h"

#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "controls/KxTreelistPaint.h"

#include <QCursor>
#include <QLineEdit>
#include <QPainterPath>
#include <QPixmapCache>
#include <QScrollBar>

using namespace kxtreepaint;

// The path is the cache key, so a file that changes under the same path keeps its old picture
// while the entry lives. A failed load returns a null pixmap and is not cached, so the next call
// tries the file again.
QPixmap kxtreepaint::cachedPixmap(const QString &path)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap) && pixmap.load(path))
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}

// Caps the text to keep badges narrow: 99 gives "99", 100 gives "99+". badgeBox() measures this
// same text, so both change together.
QString messageCountText(const CKxContactsTreeListData *row)
{
    if (!row)
        return QString();
    const int count = row->getMessageCount();
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

CKxTreelistDelegate::CKxTreelistDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_nameInfoMargin(CKxControls::getTreeNameSignMargin())
{
}

CKxTreelistDelegate::~CKxTreelistDelegate() = default;

// Null is ignored and keeps the earlier binding. A widget that is no scroll area is still bound,
// but then no slider position is tracked.
void CKxTreelistDelegate::setBindingWidget(QWidget *widget)
{
    if (!widget)
        return;
    m_bindingWidget = widget;
    auto *area = qobject_cast<QAbstractScrollArea *>(widget);
    if (!area || !area->horizontalScrollBar())
        return;
    QScrollBar *bar = area->horizontalScrollBar();
    // The unique connections let the same widget be bound again without a slot running twice for
    // one signal.
    connect(bar, &QScrollBar::valueChanged, this, &CKxTreelistDelegate::slot_valueChanged,
        Qt::UniqueConnection);
    connect(bar, &QScrollBar::sliderPressed, this, &CKxTreelistDelegate::slot_sliderPressed,
        Qt::UniqueConnection);
    connect(bar, &QScrollBar::sliderMoved, this, &CKxTreelistDelegate::slot_sliderMoved,
        Qt::UniqueConnection);
    connect(bar, &QScrollBar::sliderReleased, this, &CKxTreelistDelegate::slot_sliderReleased,
        Qt::UniqueConnection);
}

// The margin also enters the width sizeHint() gives for organisation rows, so a change there needs
// a new layout as well as a repaint.
void CKxTreelistDelegate::setHeadphotoTextMargin(int margin)
{
    m_headPhotoTextMargin = margin;
}

void CKxTreelistDelegate::setItemMarginRight(int margin)
{
    m_itemMarginRight = margin;
}

void CKxTreelistDelegate::setItemNameInfoMargin(int margin)
{
    m_nameInfoMargin = margin;
}

// Only stores the offset: it shows at the next paint, and in paintHeadPhoto() only on rows whose
// getHeadPhotoAnimate() is true. The caller has to ask for the repaint.
void CKxTreelistDelegate::setAnimateOffset(int x, int y)
{
    m_animateX = x;
    m_animateY = y;
}

void CKxTreelistDelegate::setHeaderHeight(int height)
{
    m_headerHeight = height;
}

int CKxTreelistDelegate::getHeaderHeight() const
{
    return m_headerHeight;
}

void CKxTreelistDelegate::setEditBg(const QString &image)
{
    m_editBg = image;
}

void CKxTreelistDelegate::setTimerUpdate(bool on)
{
    m_timerUpdate = on;
}

// When off, sizeHint() reports a width of 0 for every row that has data; when on, organisation
// rows report their full content width.
void CKxTreelistDelegate::setHorScrollbar(bool on)
{
    m_horScrollbar = on;
}

// Sets the position sizeHint() puts the bar back to. Dragging the slider overwrites it through
// slot_valueChanged().
void CKxTreelistDelegate::setHorScrollValue(int value)
{
    m_horScrollValue = value;
}

// The drag look changes three things: rows that cannot expand lose their background, hover is
// worked out from the cursor position, and fallback images are the unexpanded ones.
void CKxTreelistDelegate::forceDrawUnExpand(bool on)
{
    m_forceDrawUnExpand = on;
}

QRect CKxTreelistDelegate::getCheckboxRect() const
{
    return m_checkboxRect;
}

QRect CKxTreelistDelegate::getContactsExRect() const
{
    return m_contactsExRect;
}

// As paintHeadPhoto() leaves it, x is in the coordinates of the painted option but y counts from
// the top of the row, and the animation offset is left out. It belongs to the photo painted last,
// not to a chosen index.
QRect CKxTreelistDelegate::getContactsHeadPhotoRect() const
{
    return m_headPhotoRect;
}

// An index without row data paints nothing at all, not even the default item look.
void CKxTreelistDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    CKxTreeListData *row = rowOf(index);
    if (!row)
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Each class before the classes it derives from.
    if (dynamic_cast<CKxHistoryTreeListData *>(row))
        drawHistory(painter, option, index);
    else if (dynamic_cast<CKxGroupTreeListData *>(row))
        drawGroup(painter, option, index);
    else if (dynamic_cast<CKxMessageListData *>(row))
        drawMessageNotice(painter, option, index);
    else if (dynamic_cast<CKxConversationTreeListData *>(row))
        drawConversation(painter, option, index);
    else if (dynamic_cast<CKxContactsTreeListDataEx *>(row))
        drawContactsEx(painter, option, index);
    else if (dynamic_cast<CKxOrgTreeListData *>(row))
        drawOrg(painter, option, index);
    else if (dynamic_cast<CKxCommonTreeListData *>(row))
        drawCommon(painter, option, index);
    else if (dynamic_cast<CKxContactsTreeListData *>(row))
        drawContacts(painter, option, index);
    else
        drawBasic(painter, option, index);
}

// Combines hover and expansion into one of four states used to pick colours and images. A row
// without data counts as normal.
KxTreeListState CKxTreelistDelegate::getDrawState(
    const QModelIndex &index, const QStyleOptionViewItem &option) const
{
    const CKxTreeListData *row = rowOf(index);
    if (!row)
        return KX_TLS_NORMAL;
    const bool expanded = row->getExpand();
    KxTreeListState state;
    if (option.state & QStyle::State_MouseOver) {
        state = expanded ? KX_TLS_EXPAND_HOVER : KX_TLS_HOVER;
    } else {
        state = expanded ? KX_TLS_EXPAND : KX_TLS_NORMAL;
        // A selected row borrows the hover look, but only if it can neither expand nor is
        // expanded; group-like rows show their expansion instead.
        if ((option.state & QStyle::State_Selected) && !expanded && !row->getExpandable())
            state = KX_TLS_HOVER;
    }
    // While a drag runs the view reports no hover: the row under the cursor is found here.
    if (m_forceDrawUnExpand && m_bindingWidget) {
        const QPoint corner = m_bindingWidget->mapToGlobal(option.rect.topLeft());
        if (QRect(corner, option.rect.size()).contains(QCursor::pos()))
            state = expanded ? KX_TLS_EXPAND_HOVER : KX_TLS_HOVER;
    }
    return state;
}

// Reuses the four row states for the box: the two expand values stand for checked, the other two
// for unchecked. The row's own expansion plays no part here.
KxTreeListState CKxTreelistDelegate::getCheckState(
    const QModelIndex &index, const QStyleOptionViewItem &option) const
{
    const CKxTreeListData *row = rowOf(index);
    const bool hover = option.state & QStyle::State_MouseOver;
    if (row && row->getCheck())
        return hover ? KX_TLS_EXPAND_HOVER : KX_TLS_EXPAND;
    return hover ? KX_TLS_HOVER : KX_TLS_NORMAL;
}

// Gives the state to try when a row has no image for its exact state. Hover is dropped and
// expansion kept, so an expanded, hovered row without a hover image falls back to its expanded
// one.
KxTreeListState CKxTreelistDelegate::getImageDefaultState(const QModelIndex &index) const
{
    const CKxTreeListData *row = rowOf(index);
    return row && row->getExpand() && !m_forceDrawUnExpand ? KX_TLS_EXPAND : KX_TLS_NORMAL;
}

// Fills the whole row first and then lays the dividing line over it, so it has to run before the
// other parts of the row are drawn.
void CKxTreelistDelegate::drawItemBg(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CKxTreeListData *row = rowOf(index);
    if (!row || (m_forceDrawUnExpand && !row->getExpandable()))
        return;
    painter->fillRect(option.rect, row->getItemBgColor(getDrawState(index, option)));
    const QImage *line = row->getItemBgDividingLine();
    if (line && line->width() > 0 && line->height() > 0) {
        // Pixel rows bottom - h to bottom - 1: the row's last pixel row stays free.
        const QRect target(option.rect.left(), option.rect.bottom() - line->height(),
            option.rect.width(), line->height());
        painter->drawImage(target, *line);
    }
}

// Tries an in-memory image for the state, then one for the fallback state, and only then the image
// paths in the same order. Returns the size taken up, or 0 by 0 when there is neither image nor
// path.
QSize CKxTreelistDelegate::drawIcon(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CKxTreeListData *row = rowOf(index);
    if (!row)
        return QSize(0, 0);
    const KxTreeListState state = getDrawState(index, option);
    const KxTreeListState fallback = getImageDefaultState(index);
    const QRect &r = option.rect;
    const QImage *image = row->getExpandImgPtr(state);
    if (!image)
        image = row->getExpandImgPtr(fallback);
    if (image) {
        const QSize size = halfScaled(image->size());
        painter->drawImage(QRect(r.left(), r.top() + centredUp(size.height(), r.height()),
                               size.width(), size.height()),
            *image);
        return size;
    }
    QString path = row->getExpandImg(state);
    if (path.isEmpty())
        path = row->getExpandImg(fallback);
    if (path.isEmpty())
        return QSize(0, 0);
    const QPixmap pixmap = cachedPixmap(path);
    const QSize size = halfScaled(pixmap.size());
    // Only images loaded by path are shrunk to the row. With a row height of 40 and a size of 60
    // by 48, h is 36 and w is 36 * 1.25 = 45, which leaves 2 pixels free above and below.
    if (size.height() > row->getRowHeight()) {
        const int h = row->getRowHeight() - 4;
        const int w = static_cast<int>(h * (static_cast<double>(size.width()) / size.height()));
        painter->drawPixmap(QRect(r.left(), r.top() + 2, w, h), pixmap);
        return QSize(w, h);
    }
    drawUnscaled(painter, r, Qt::AlignLeft | Qt::AlignVCenter, pixmap);
    return size;
}

QSize CKxTreelistDelegate::drawCheckIcon(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CKxTreeListData *row = rowOf(index);
    if (!row)
        return QSize(0, 0);
    const QImage *image = row->getCheckIconImgPtr(getCheckState(index, option));
    // The fallback state comes from the row's expansion, not from its check mark.
    if (!image)
        image = row->getCheckIconImgPtr(getImageDefaultState(index));
    if (!image)
        return QSize(0, 0);
    const QSize size = halfScaled(image->size());
    const QRect &r = option.rect;
    const int y = r.top() + centred(size.height(), r.height());
    painter->drawImage(QRect(r.left(), y, size.width(), size.height()), *image);
    // The opaque fill covers all but a one-pixel rim, so a disabled box no longer shows whether it
    // is checked.
    if (!row->getEnableCheck())
        painter->fillRect(
            QRect(r.left() + 1, y + 1, size.width() - 2, size.height() - 2), Qt::gray);
    return size;
}

// The height a head photo must fit into. The hovered row needs both the view's hover state and its
// own flag, while a neighbour needs only its flag, as the cursor is not over it. An expanded row's
// select height is not considered, unlike in sizeHint().
int CKxTreelistDelegate::effectiveRowHeight(
    const CKxTreeListData *row, const QStyleOptionViewItem &option) const
{
    if (row->getMouseHoverRowHeight() > 0 && (option.state & QStyle::State_MouseOver)
        && row->getItemMouseHover())
        return row->getMouseHoverRowHeight();
    if (row->getMouseHoverRowHeightEx() > 0 && row->getItemMouseHoverEx())
        return row->getMouseHoverRowHeightEx();
    return row->getRowHeight();
}

// Draws the user's own picture if there is one, otherwise the row's head photo, otherwise the
// plain icon. With stateImage the photo follows the draw state and gets no ring; without it the
// photo for state 0 is used.
QSize CKxTreelistDelegate::paintHeadPhoto(QPainter *painter, const QStyleOptionViewItem &option,
    const QModelIndex &index, bool stateImage) const
{
    const auto *row = dynamic_cast<const CKxContactsTreeListData *>(rowOf(index));
    if (!row)
        return drawIcon(painter, option, index);
    const QImage userDefined = row->getHeadPhotoUserDefineImg();
    const QImage *image = nullptr;
    QSize size;
    // A user picture is drawn at its own pixel size, while the built-in photo goes through
    // halfScaled(). The pointer refers to the local copy, which lives until the function returns.
    if (userDefined.width() >= 1) {
        image = &userDefined;
        size = userDefined.size();
    } else {
        image = row->getHeadPhotoImgPixmap(stateImage ? getDrawState(index, option) : 0);
        if (!image || image->width() < 1)
            return drawIcon(painter, option, index);
        size = halfScaled(image->size());
    }
    const QRect &r = option.rect;
    int y = stateImage ? centred(size.height(), r.height()) : centredUp(size.height(), r.height());
    const bool animate = row->getHeadPhotoAnimate();
    const int ax = animate ? m_animateX : 0;
    const int ay = animate ? m_animateY : 0;
    const int fit = effectiveRowHeight(row, option);
    int w = size.width();
    int h = size.height();
    // Shrinks a photo that is too tall and keeps its proportions. A 48 by 48 photo in a row of 36
    // becomes 32 by 32 and starts 2 pixels below the row's top, replacing the centred position.
    if (h > fit) {
        const int hh = fit - 4;
        w = static_cast<int>(hh * (static_cast<double>(w) / h));
        h = hh;
        y = 2;
    }
    const QRect target(r.left() + ax, r.top() + ay + y, w, h);
    painter->drawImage(target, *image);
    if (!stateImage && row->getCoverImage()) {
        // A light ring over the photo; the cover image itself is not drawn.
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(
            QPen(QBrush(QColor(243, 244, 245)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(target);
    }
    // Leaves out ax and ay so that the recorded area stays still while the photo moves. The y here
    // is relative to the row, unlike the one in target.
    m_headPhotoRect = QRect(r.left(), y, w, h);
    return QSize(w, h);
}

QSize CKxTreelistDelegate::drawHeadPhoto(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return paintHeadPhoto(painter, option, index, false);
}

QSize CKxTreelistDelegate::drawHeadPhoto2(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return paintHeadPhoto(painter, option, index, true);
}

// Draws the name, then the extend string in its own colour, then an optional image, each starting
// where the one before ended. Only the name is shortened with an ellipsis. The result is always 0
// by 0, so a caller cannot use it to place the next part.
QSize CKxTreelistDelegate::drawName(QPainter *painter, const QStyleOptionViewItem &option,
    const QModelIndex &index, int alignment, QImage *image) const
{
    const CKxTreeListData *row = rowOf(index);
    if (!row)
        return QSize(0, 0);
    const QString text = row->getText();
    if (text.isEmpty())
        return QSize(0, 0);
    const QFont font = row->getTextFont();
    const QFontMetrics metrics(font);
    const QString elided = metrics.elidedText(text, Qt::ElideRight, option.rect.width());
    painter->setFont(font);
    painter->setPen(row->getTextColor(getDrawState(index, option)));
    QRect bounds;
    painter->drawText(option.rect, alignment, elided, &bounds);
    int w = bounds.width();
    const QString extend = row->getExtendString();
    if (!extend.isEmpty()) {
        painter->setPen(row->getExtendTextColor());
        QRect rest = option.rect;
        rest.setLeft(rest.left() + w);
        painter->drawText(rest, alignment, extend, &bounds);
        w += bounds.width();
    }
    if (image) {
        // The image is forced into a square as high as the font's line, 5 pixels after the text
        // and at the top of the rectangle, whatever the text alignment.
        const int side = metrics.height();
        painter->drawImage(
            QRect(option.rect.left() + w + 5, option.rect.top(), side, side), *image);
    }
    return QSize(0, 0);
}

// The info text is right-aligned and not shortened, so its room depends on the rectangle passed
// in.
QSize CKxTreelistDelegate::drawNameDetailInfo(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CKxTreeListData *row = rowOf(index);
    if (!row || row->getInfoText().isEmpty())
        return QSize(0, 0);
    painter->setFont(row->getInfoTextFont());
    painter->setPen(row->getInfoTextColor());
    painter->drawText(option.rect, Qt::AlignRight | Qt::AlignVCenter, row->getInfoText());
    return QSize(0, 0);
}

// The signature exists only on contact rows and the classes derived from them; other rows are
// skipped.
QSize CKxTreelistDelegate::drawSignInfo(QPainter *painter, const QStyleOptionViewItem &option,
    const QModelIndex &index, int alignment) const
{
    const auto *row = dynamic_cast<const CKxContactsTreeListData *>(rowOf(index));
    if (!row)
        return QSize(0, 0);
    const QFont font = row->getSignFont();
    const QString elided
        = QFontMetrics(font).elidedText(row->getUserSign(), Qt::ElideRight, option.rect.width());
    painter->setFont(font);
    painter->setPen(row->getSignFontColor(getDrawState(index, option)));
    painter->drawText(option.rect, alignment, elided);
    return QSize(0, 0);
}

QSize CKxTreelistDelegate::drawExtSignInfo(QPainter *painter, const QStyleOptionViewItem &option,
    const QModelIndex &index, int alignment) const
{
    const auto *row = dynamic_cast<const CKxMessageListData *>(rowOf(index));
    if (!row)
        return QSize(0, 0);
    const QFont font = row->getExtSignFont();
    const QFontMetrics metrics(font);
    const QString elided
        = metrics.elidedText(row->getExtSign(), Qt::ElideRight, option.rect.width());
    painter->setFont(font);
    painter->setPen(row->getExtSignColor());
    painter->drawText(option.rect, alignment, elided);
    // Reports the drawn, possibly shortened, width plus a gap of 2 so that text can follow it. The
    // height is left at 0.
    return QSize(metrics.horizontalAdvance(elided) + 2, 0);
}

QSize CKxTreelistDelegate::drawTime(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *row = dynamic_cast<const CKxContactsTreeListData *>(rowOf(index));
    if (!row || row->getTime().isEmpty())
        return QSize(0, 0);
    painter->setFont(row->getTimeFont());
    painter->setPen(row->getTimerColor());
    painter->drawText(option.rect, Qt::AlignRight | Qt::AlignTop, row->getTime());
    return QSize(0, 0);
}

// An extra message replaces the number and shows the badge even when the count is 0. Without one,
// a count of 0 or less draws nothing.
QSize CKxTreelistDelegate::drawMessage(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *row = dynamic_cast<const CKxContactsTreeListData *>(rowOf(index));
    if (!row || (row->getMessageCount() <= 0 && row->getExtMessage().isEmpty()))
        return QSize(0, 0);
    painter->setRenderHint(QPainter::Antialiasing);
    // Half the height as radius turns the ends into half circles: a square box gives a circle, a
    // wider one a pill.
    const int radius = option.rect.height() / 2;
    QPainterPath badge;
    badge.addRoundedRect(option.rect, radius, radius);
    painter->fillPath(badge, QColor(252, 178, 60));
    const QString text
        = row->getExtMessage().isEmpty() ? messageCountText(row) : row->getExtMessage();
    painter->setFont(row->getMessageFont());
    painter->setPen(row->getMessageColor());
    painter->drawText(option.rect, Qt::AlignHCenter | Qt::AlignVCenter, text);
    return QSize(0, 0);
}

// Should scaled() leave its numbers unchanged, a count of 5 with text 7 wide gives 7 + 16 = 23,
// yet the badge stays 18 by 18; "99+" with text 20 wide gives 36 by 18.
QSize CKxTreelistDelegate::badgeBox(const CKxContactsTreeListData *row) const
{
    const int height = scaled(18);
    const int text
        = QFontMetrics(row->getMessageFont()).horizontalAdvance(messageCountText(row)) + scaled(16);
    // A count below 10 keeps the round badge even when its text is wider.
    const int width = text > height && row->getMessageCount() >= 10 ? text : height;
    return QSize(width, height);
}

// Besides measuring, this moves the horizontal scroll bar back to its remembered position when
// organisation rows are measured with horizontal scrolling on.
QSize CKxTreelistDelegate::sizeHint(
    const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CKxTreeListData *row = rowOf(index);
    if (!row)
        return QStyledItemDelegate::sizeHint(option, index);
    const auto *list = qobject_cast<const CKxTreelist *>(m_bindingWidget.data());
    // Hover heights count only if the bound widget is a CKxTreelist with its hover switch on. Any
    // other widget gets the plain or the expanded height.
    const bool hoverChange = list && list->getMouseHoverRowChange();
    const bool hover = hoverChange && row->getItemMouseHover();
    const bool neighbour = hoverChange && row->getItemMouseHoverEx();
    int height = row->getRowHeight();
    // The first match wins: hovered, neighbour, expanded, plain. A special height of 0 means it is
    // not set, and the next case is tried.
    if (row->getMouseHoverRowHeight() > 0 && hover)
        height = row->getMouseHoverRowHeight();
    else if (row->getMouseHoverRowHeightEx() > 0 && neighbour)
        height = row->getMouseHoverRowHeightEx();
    else if (row->getSelectRowHeight() > 0 && row->getExpand())
        height = row->getSelectRowHeight();

    int width = 0;
    const auto *org = dynamic_cast<const CKxOrgTreeListData *>(row);
    if (m_horScrollbar && org) {
        // The parts are measured with the images for state 0, so the width does not change as the
        // row is hovered or expanded. A part that is absent adds neither its size nor its gap.
        const int margin = m_headPhotoTextMargin;
        int check = 0;
        if (const QImage *icon = org->getCheckIconImgPtr(0))
            check = 4 + halfScaled(icon->size()).width();
        int photo = 0;
        const QImage userDefined = org->getHeadPhotoUserDefineImg();
        const QImage *stateImage = org->getHeadPhotoImgPixmap(0);
        if (userDefined.width() > 0 || stateImage) {
            const QSize size
                = halfScaled(userDefined.width() > 0 ? userDefined.size() : stateImage->size());
            photo = margin + size.width();
            // Follows the shrinking in paintHeadPhoto(): a 60 by 50 photo in a row of 44 counts as
            // 40 * 1.2 = 48 wide, plus the margin.
            if (org->getRowHeight() < size.height())
                photo = margin
                    + static_cast<int>((org->getRowHeight() - 4)
                        * (static_cast<double>(size.width()) / size.height()));
        } else if (const QImage *expand = org->getExpandImgPtr(0)) {
            photo = margin + halfScaled(expand->size()).width();
        }
        int status = 0;
        if (const QImage *image = org->getUserStatusImgPtr(0))
            status = 9 + halfScaled(image->size()).width();
        const int text = org->getText().isEmpty()
            ? 0
            : QFontMetrics(org->getTextFont()).horizontalAdvance(org->getText());
        const int info = org->getInfoText().isEmpty()
            ? 0
            : QFontMetrics(org->getInfoTextFont()).horizontalAdvance(org->getInfoText()) + 5;
        // For example, indentation 20, check 4 + 16, photo 10 + 40, status 9 + 12, text 100 and
        // info 30 + 5 add up to 246.
        width = org->getIndentation() + check + photo + status + text + info;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(m_bindingWidget.data())) {
            // A row is at least as wide as the visible area. With a widget 300 wide and a visible
            // vertical bar of 8, the least is 292, so the 246 above becomes 292.
            int least = area->width();
            if (area->verticalScrollBar() && area->verticalScrollBar()->isVisible())
                least -= area->verticalScrollBar()->width();
            width = qMax(width, least);
            // Every relayout asks again; the position the user dragged to comes back. Not while
            // the bar is held: the view asks while it scrolls, and would pull the bar back.
            QScrollBar *bar = area->horizontalScrollBar();
            if (bar && bar->isVisible() && !m_sliderPressed)
                bar->setValue(m_horScrollValue);
        } else if (m_bindingWidget) {
            width = qMax(width, m_bindingWidget->width());
        }
    }
    return QSize(width, height);
}

// Records only changes made by dragging the slider. The setValue() call in sizeHint() runs while
// the slider is not held, so it cannot overwrite the remembered position.
void CKxTreelistDelegate::slot_valueChanged(int value)
{
    if (m_bindingWidget && m_sliderPressed && m_sliderMoved)
        m_horScrollValue = value;
}

// Clearing the moved flag here means that a press without a drag records nothing.
void CKxTreelistDelegate::slot_sliderPressed()
{
    m_sliderPressed = true;
    m_sliderMoved = false;
}

// Qt emits sliderMoved before the matching valueChanged, so the first step of a drag is already
// recorded.
void CKxTreelistDelegate::slot_sliderMoved(int)
{
    if (m_sliderPressed)
        m_sliderMoved = true;
}

// From here on sizeHint() may move the bar again, to the last position recorded during the drag.
void CKxTreelistDelegate::slot_sliderReleased()
{
    m_sliderPressed = false;
    m_sliderMoved = false;
}

// The base class chooses the editor; this only gives it the row's font and, if an image is set, a
// bordered background. A null editor is passed on as it is.
QWidget *CKxTreelistDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    const CKxTreeListData *row = rowOf(index);
    if (!editor || !row)
        return editor;
    editor->setFont(row->getTextFont());
    if (!m_editBg.isEmpty())
        editor->setStyleSheet(
            QStringLiteral("QLineEdit{ background:rgba(0,0,0,0); border:0px;}                    "
                           "QLineEdit{ border-left-width:%1px;border-top-width:%2px;"
                           "border-right-width:%3px;border-bottom-width:%4px;"
                           "border-image:url(%5); }")
                .arg(4)
                .arg(4)
                .arg(4)
                .arg(4)
                .arg(m_editBg));
    return editor;
}

// Takes the text from the row data instead of the model's edit role, matching what drawName()
// shows. Editors other than a line edit are left alone.
void CKxTreelistDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    const CKxTreeListData *row = rowOf(index);
    line->setText(row ? row->getText() : QString());
}

// The order is a contract with the listeners: at preEditFinish the row still holds the old text,
// at editFinish it holds the new one and the model has been told. The old text stays available as
// the pre-text, so a listener can compare or restore it.
void CKxTreelistDelegate::setModelData(
    QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    const QString text = line ? line->text().trimmed() : QString();
    CKxTreeListData *row = rowOf(index);
    if (row)
        row->setPreText(row->getText());
    // The row pointer is fetched before this signal and used after it, so handlers must keep the
    // row's data alive. The signals are not const but this override is, hence the cast.
    emit const_cast<CKxTreelistDelegate *>(this)->preEditFinish(index);
    if (row)
        row->setText(text);
    if (auto *tree = qobject_cast<CTreeModel *>(model))
        tree->setDataChange(index);
    emit const_cast<CKxTreelistDelegate *>(this)->editFinish(index);
}

// Starts the editor after the row's indentation and centres it vertically instead of filling the
// whole row.
void CKxTreelistDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CKxTreeListData *row = rowOf(index);
    if (!row) {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    // A font height of 16 gives an editor 22 high. QRect includes both corner points, so the
    // bottom is top + height - 1.
    const int height = QFontMetrics(row->getTextFont()).height() + 6;
    const QRect &r = option.rect;
    const int top = r.top() + centred(height, r.height());
    editor->setGeometry(
        QRect(QPoint(r.left() + row->getIndentation(), top), QPoint(r.right(), top + height - 1)));
}
