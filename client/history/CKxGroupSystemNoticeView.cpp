/*
 * Draws team notices as hand-laid cards and lets the user answer the waiting ones with the mouse.
 * The delegate places everything relative to the row's rectangle, and the view tests the mouse
 * against the same agree and reject rectangles, so the painted words and the click targets
 * coincide. A left release runs through pendingAt to AgreeNotice or RejectNotice, which calls the
 * team handler, sets the item's new state and signals the change, so that the card is painted
 * again without its actions.
 */
#include "history/CKxGroupSystemNoticeView.h"

#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "history/CKxGroupSystemNoticeModel.h"
#include "history/HistoryLog.h"
#include "mainwindow/HeadPhotos.h"
#include "models/hub/CIMModels.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"
#include "shell/CAppInstance.h"

#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace {

QString tr_(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

int s(int pixels)
{
    return KxClient::scaled(pixels);
}

// The caller owns the returned card, which is deleted with the unique_ptr. It is null when there
// is no card model, so each use has to test it.
std::unique_ptr<CIMVCardParam> cardOf(const QString &person)
{
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    return std::unique_ptr<CIMVCardParam>(cards ? cards->getUserVCardInfo(person, true) : nullptr);
}

// "a_b_c" -> "c"; a name whose only "_" leads stays as it is.
QString shortDepartment(const QString &name)
{
    // No underscore gives -1 and a single leading one gives 0, and both keep the full name. A
    // trailing underscore, as in "a_", leaves an empty text.
    const int cut = name.lastIndexOf(QLatin1Char('_'));
    return cut > 0 ? name.mid(cut + 1) : name;
}

// The photo lookup can fill the image or point to a fallback; the fallback is used only when the
// image is null. It is copied and not deleted here, whereas the composed picture is owned and
// freed here. If composing yields nothing, a null image is returned and drawing it has no effect.
QImage cardPhoto(const CKxGroupSystemNoticeItem &notice)
{
    QImage *fallback = nullptr;
    QImage image;
    if (notice.isTeamCard()) {
        getGroupHeadPhoto(
            getHeadPhotoMutex(), notice.m_strTeamId, 7, QString(), false, fallback, image);
    } else {
        const std::unique_ptr<CIMVCardParam> card = cardOf(notice.m_strPersonId);
        getUserHeadPhoto(getHeadPhotoMutex(), notice.m_strPersonId, 0,
            card ? card->photo() : QString(), false, fallback, image);
    }
    if (image.isNull() && fallback)
        image = *fallback;
    const std::unique_ptr<QImage> composed(
        CAppInstance::GetInstance()->composeHeadImage(image, QSize(40, 40), true, false));
    return composed ? *composed : QImage();
}

} // namespace

CKxGroupSystemNoticeDelegate::CKxGroupSystemNoticeDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

QString CKxGroupSystemNoticeDelegate::mainText(const CKxGroupSystemNoticeItem &notice)
{
    switch (notice.m_nState) {
    case TeamDismissed:
        return tr_("IDS_GROUPNOTIFY_DISMISSED");
    case LeftTeam:
        return tr_("IDS_GROUPNOTIFY_LEAVED");
    case Joined:
        return tr_("IDS_GROUPNOTIFY_JOINED");
    case RejectedMe:
        return tr_("IDS_GROUPNOTIFY_REJECT_ME");
    case InvitePending:
        return tr_("IDS_GROUP_INVITE_ADDGROUP") + QLatin1Char(':') + notice.m_strTeamName;
    // Covers a waiting application and the answered states 5 to 8, whose outcome is told by
    // statusText.
    default:
        return tr_("IDS_GROUPNOTIFY_REQUEST") + QLatin1Char(':') + notice.m_strTeamName;
    }
}

// Joins who answered with what was answered. Team cards and waiting cards get an empty text, which
// paint takes as nothing to draw.
QString CKxGroupSystemNoticeDelegate::statusText(const CKxGroupSystemNoticeItem &notice)
{
    switch (notice.m_nState) {
    case AgreedByMe:
        return tr_("IDS_GROUPNOTIFY_MYSELF") + tr_("IDS_GROUPNOTIFY_REQUEST_AGREE");
    case AgreedByOther:
        return tr_("IDS_GROUPNOTIFY_OTHER_MANAGER") + tr_("IDS_GROUPNOTIFY_REQUEST_AGREE");
    case RejectedByMe:
        return tr_("IDS_GROUPNOTIFY_MYSELF") + tr_("IDS_GROUPNOTIFY_REQUEST_REJECT");
    case RejectedByOther:
        return tr_("IDS_GROUPNOTIFY_OTHER_MANAGER") + tr_("IDS_GROUPNOTIFY_REQUEST_REJECT");
    default:
        return QString();
    }
}

void CKxGroupSystemNoticeDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view must use the notice model directly: with a proxy model in between, the cast gives
    // null and the row stays unpainted.
    const auto *model = qobject_cast<const CKxGroupSystemNoticeModel *>(index.model());
    const CKxGroupSystemNoticeItem *notice = model ? model->notice(index) : nullptr;
    if (!notice)
        return;
    const QRect row = option.rect;
    const int L = row.left();
    const int T = row.top();
    const int R = row.right();
    const int B = row.bottom();

    // The painter is shared between rows, so font, pen and clip must be put back at the end. The
    // return above comes before the save, which keeps save and restore paired.
    painter->save();
    // The white card below takes B, a coordinate, as its height and can reach past the row's
    // bottom edge; the clip stops it from covering the next row.
    painter->setClipRect(row);
    QFont font;
    font.setFamily(CSkinStyle::getFontName());
    font.setPixelSize(s(12));
    painter->setFont(font);
    const QFontMetrics metrics(font);

    painter->setPen(Qt::white);
    painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter->drawRect(QRect(L + s(12), T + s(35), R - s(20), B));

    const QImage photo = cardPhoto(*notice);
    painter->drawImage(QPoint(L + s(30), T + s(50)), photo);

    painter->setPen(Qt::black);
    if (notice->isTeamCard()) {
        // At factor 1 a row from 0 to 399 leaves the title 279 pixels, starting at 80 and ending
        // by 359.
        const QString title
            = metrics.elidedText(notice->m_strTeamName, Qt::ElideRight, R - L - s(120));
        painter->drawText(QRect(L + s(80), T + s(60), metrics.horizontalAdvance(title), s(20)),
            Qt::AlignLeft | Qt::AlignVCenter, title);
    } else {
        const QString title
            = metrics.elidedText(notice->m_strPersonName, Qt::ElideRight, R - L - s(120));
        QRect titleRect(L + s(80), T + s(50), R - L + 1 - s(80), s(20));
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
        // The card is fetched a second time here, after cardPhoto, so every repaint of a person
        // card asks the card model twice. Without a card the second line is left out.
        if (const std::unique_ptr<CIMVCardParam> card = cardOf(notice->m_strPersonId)) {
            painter->setPen(Qt::gray);
            titleRect.moveTop(T + s(75));
            painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                card->positionname() + QLatin1Char('-') + shortDepartment(card->departmentname()));
        }
    }

    painter->setPen(Qt::gray);
    const int timeWidth = metrics.horizontalAdvance(notice->m_strTime);
    // QRect::right() is left plus width minus 1, hence the + 1. In a row from 0 to 399 a time text
    // 100 pixels wide starts at (399 - 0 - 100 + 1) / 2 = 150.
    painter->drawText(QRect(L + (R - L - timeWidth + 1) / 2, T + s(10), timeWidth, s(20)),
        Qt::AlignLeft | Qt::AlignVCenter, notice->m_strTime);

    QFont large = font;
    large.setPixelSize(s(14));
    painter->setFont(large);
    painter->setPen(Qt::black);
    // The text is measured with the 12 pixel font but drawn at 14, so the rectangle below gets
    // s(200) of extra width to keep the end from being cut. At factor 1 in a row from 0 to 399 the
    // limit is 229 pixels, which grows to about 267 when drawn and ends near 297, just before the
    // agree action at 299.
    const QString text = metrics.elidedText(mainText(*notice), Qt::ElideRight, R - L - s(170));
    painter->drawText(QRect(L + s(30), T + s(115), metrics.horizontalAdvance(text) + s(200), s(20)),
        Qt::AlignLeft | Qt::AlignVCenter, text);

    const QString status = statusText(*notice);
    if (!status.isEmpty()) {
        painter->setPen(Qt::gray);
        painter->drawText(QRect(R - s(150), T + s(115), s(130), s(20)),
            Qt::AlignRight | Qt::AlignVCenter, status);
    }
    // The actions share their place with the status text. They never collide, because statusText
    // is empty for both waiting states.
    if (notice->isPending()) {
        painter->setPen(Qt::blue);
        painter->drawText(
            CKxGroupSystemNoticeView::AgreeArea(row), Qt::AlignCenter, tr_("IDS_BUTTON_AGREE"));
        painter->drawText(
            CKxGroupSystemNoticeView::RejectArea(row), Qt::AlignCenter, tr_("IDS_BUTTON_REJECT"));
    }

    painter->setPen(QColor(230, 232, 235));
    painter->drawLine(QPoint(L + s(30), T + s(100)), QPoint(R - s(20), T + s(100)));
    painter->restore();
}

CKxGroupSystemNoticeView::CKxGroupSystemNoticeView(QWidget *parent)
    : QListView(parent)
{
    // Without tracking, move events arrive only while a button is held, and the hand would not
    // show on plain hovering.
    setMouseTracking(true);
}

// For a row from 0 to 399 with top 0, at factor 1, this covers x 299 to 348 and y 115 to 134; the
// reject area follows at x 349 to 398. They touch but do not overlap, so a point belongs to one
// action at most.
QRect CKxGroupSystemNoticeView::AgreeArea(const QRect &row)
{
    return QRect(row.right() - s(100), row.top() + s(115), s(50), s(20));
}

QRect CKxGroupSystemNoticeView::RejectArea(const QRect &row)
{
    return QRect(row.right() - s(50), row.top() + s(115), s(50), s(20));
}

// The row rectangle is written only when a waiting notice is found, so callers must test the
// result before using it. Position and rectangle are both in viewport coordinates. A point outside
// the rows gives an invalid index and so null.
CKxGroupSystemNoticeItem *CKxGroupSystemNoticeView::pendingAt(const QPoint &pos, QRect *row) const
{
    const QModelIndex index = indexAt(pos);
    const auto *notices = qobject_cast<CKxGroupSystemNoticeModel *>(model());
    CKxGroupSystemNoticeItem *notice = notices ? notices->notice(index) : nullptr;
    if (!notice || !notice->isPending())
        return nullptr;
    *row = visualRect(index);
    return notice;
}

void CKxGroupSystemNoticeView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    QRect row;
    const CKxGroupSystemNoticeItem *notice = pendingAt(event->pos(), &row);
    if (notice && (AgreeArea(row).contains(event->pos()) || RejectArea(row).contains(event->pos())))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void CKxGroupSystemNoticeView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class runs first and may emit clicked, whose receivers could rebuild the rows. The
    // notice is looked up afterwards so that the pointer is not stale.
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QRect row;
    CKxGroupSystemNoticeItem *notice = pendingAt(event->pos(), &row);
    if (!notice)
        return;
    if (AgreeArea(row).contains(event->pos()))
        AgreeNotice(notice);
    else if (RejectArea(row).contains(event->pos()))
        RejectNotice(notice);
}

// An application needs the applicant's id as well, while an invitation is answered with the team
// alone. The state changes at once without waiting for a reply, and it lives only in the item: the
// next reload derives it again. In any other state nothing is sent, so a second call on an
// answered card has no effect.
void CKxGroupSystemNoticeView::AgreeNotice(CKxGroupSystemNoticeItem *notice)
{
    CIMGroupHandler *teams = CIMBussHandlers::GetInstance()->GetGroupHandler();
    if (!teams) {
        qCWarning(lcKxHistory, "no team handler: the notice is not answered");
        return;
    }
    if (notice->m_nState == RequestPending)
        teams->acceptAddGroup(notice->m_strTeamId, notice->m_strPersonId);
    else if (notice->m_nState == InvitePending)
        teams->acceptGroupInvite(notice->m_strTeamId);
    else
        return;
    notice->m_nState = AgreedByMe;
    notice->changed();
}

void CKxGroupSystemNoticeView::RejectNotice(CKxGroupSystemNoticeItem *notice)
{
    CIMGroupHandler *teams = CIMBussHandlers::GetInstance()->GetGroupHandler();
    if (!teams) {
        qCWarning(lcKxHistory, "no team handler: the notice is not answered");
        return;
    }
    if (notice->m_nState == RequestPending)
        teams->rejectAddGroup(notice->m_strTeamId, notice->m_strPersonId);
    else if (notice->m_nState == InvitePending)
        teams->rejectGroupInvite(notice->m_strTeamId);
    else
        return;
    // Set before changed(), so that receivers of the signal already read the answer. With no team
    // handler this is not reached and the card keeps its actions.
    notice->m_nState = RejectedByMe;
    notice->changed();
}
