/*
 * Shows service numbers as rows with an icon, title, summary and buttons to view, subscribe or
 * unsubscribe. The buttons are not widgets: the delegate paints them and the tree's mouse handler
 * tests clicks against the same two rectangle functions, so drawing and clicking must keep using
 * both. The item's m_nState decides which buttons exist; it is read from the service-number model
 * when the item is made and flipped by a click, which then asks for a repaint. Opening a number is
 * left to an opener function shared by all trees.
 */
#include "servicenumbers/CKxNumberServiceTree.h"

#include "foundation/CImageCache.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/DrawScaledImage.h"
#include "foundation/Localizer.h"
#include "mainwindow/HeadPhotos.h"
#include "models/hub/CIMModels.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/SNWindowsLog.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace {

using KxClient::scaled;

CKxNumberServiceTree::Opener &opener()
{
    static CKxNumberServiceTree::Opener open;
    return open;
}

// Null while the models do not exist, so callers must cope: items then keep their initial state
// and rows use an empty icon path.
CIMSNModel *snModel()
{
    CIMModels *models = CIMModels::instanceIfCreated();
    return models ? models->getSNModel() : nullptr;
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

// Null for an invalid index, whose model is null, and for items of another type. Both the painting
// and the mouse code rely on this.
CKxNumberServiceTreeItem *itemAt(const QModelIndex &index)
{
    auto *model = qobject_cast<const QStandardItemModel *>(index.model());
    return model ? dynamic_cast<CKxNumberServiceTreeItem *>(model->itemFromIndex(index)) : nullptr;
}

} // namespace

// Looks the number up by its sid; the record found is not used, only whether there is one. The
// state is a snapshot, and later changes in the model do not reach the item from here.
CKxNumberServiceTreeItem::CKxNumberServiceTreeItem(const CSNListItemInfo &info)
    : m_info(info)
{
    CSNListItemInfo subscribed;
    CIMSNModel *model = snModel();
    if (model && model->findSNInfo(info.getSid(), subscribed))
        m_nState = Subscribed;
}

CKxNumberServiceTreeItem::~CKxNumberServiceTreeItem() = default;

CKxNumberServiceTreeModel::CKxNumberServiceTreeModel(int rows, int columns, QObject *parent)
    : QStandardItemModel(rows, columns, parent)
{
}

CKxNumberServiceTreeModel::~CKxNumberServiceTreeModel() = default;

QVariant CKxNumberServiceTreeModel::data(const QModelIndex &index, int role) const
{
    // The same size for every row, whatever the item stores. The fixed offsets in the button
    // rectangles and in paint are laid out for this height of 70.
    if (role == Qt::SizeHintRole)
        return QSize(scaled(280), scaled(70));
    return QStandardItemModel::data(index, role);
}

CKxNumberServiceTree::CKxNumberServiceTree(QWidget *parent)
    : QTreeView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaderHidden(true);
    // Without indentation a row starts at the left edge, which the painted offsets count from.
    setIndentation(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical {border: 0px rgba(0,0,0,0);background: "
                       "rgba(255,255,255,255);width: 8px;margin: 0px 0 0px 0;}"));
}

CKxNumberServiceTree::~CKxNumberServiceTree() = default;

// At factor 1 this covers 140 to 80 pixels from the right edge and the toggle button 70 to 10, so
// a gap of 10 keeps them apart and one click cannot hit both.
QRect CKxNumberServiceTree::viewButtonRect(const QRect &row)
{
    return QRect(row.right() - scaled(140), row.top() + scaled(23), scaled(60), scaled(20));
}

QRect CKxNumberServiceTree::toggleButtonRect(const QRect &row)
{
    return QRect(row.right() - scaled(70), row.top() + scaled(23), scaled(60), scaled(20));
}

// Replaces the opener for all trees. While none is set, a click on View only writes a warning.
void CKxNumberServiceTree::setServiceNumberOpener(Opener open)
{
    opener() = std::move(open);
}

// Acts on release of the left button inside a row, then passes the event to the base class in
// every case so that the view finishes its own handling.
void CKxNumberServiceTree::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    const QRect row = visualRect(index);
    CKxNumberServiceTreeItem *item = itemAt(index);
    if (event->button() == Qt::LeftButton && index.isValid() && row.contains(event->pos())
        && item) {
        const int sid = item->m_info.getSid();
        // The state is tested because View is painted only for subscribed numbers; on other rows
        // this area is blank and must not react.
        if (viewButtonRect(row).contains(event->pos())
            && item->m_nState == CKxNumberServiceTreeItem::Subscribed) {
            const QString jid = CIMSNModel::getServiceJID(sid);
            if (opener())
                opener()(jid, sid);
            else
                qCWarning(lcKxSNWindows) << "no service-number window to open" << sid << "in";
        }
        if (toggleButtonRect(row).contains(event->pos())) {
            CIMServiceNumberHandler *handler = CIMBussHandlers::GetInstance()->GetSNHandler();
            // The state flips at once, without waiting for an answer to the request.
            if (item->m_nState == CKxNumberServiceTreeItem::Subscribed) {
                if (handler)
                    handler->cancalSubSN(sid);
                item->m_nState = CKxNumberServiceTreeItem::NotSubscribed;
            } else {
                if (handler)
                    handler->subscribeSN(item->m_info);
                item->m_nState = CKxNumberServiceTreeItem::Subscribed;
            }
            if (!handler)
                qCWarning(lcKxSNWindows)
                    << "no service-number handler: the change of" << sid << "was not sent";
            // m_nState is a plain field the model knows nothing about, so the change must be
            // announced by hand for the row to be repainted with its new buttons.
            emit model()->dataChanged(index, index);
        }
    }
    QTreeView::mouseReleaseEvent(event);
}

CKxNumberServiceTreeDelegate::CKxNumberServiceTreeDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    // If the image is missing the default icon stays null, and paint then leaves the icon out.
    if (QImage *icon = KxClient::imageCache()->getImage(38)) {
        m_imgDefaultIcon
            = icon->scaled(scaled(40), scaled(40), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // The button shape is drawn once here and reused for every button, with only the text added
    // per row.
    const QSize size = KxClient::uiFactor() > 1.0 ? QSize(60, 23) : QSize(scaled(60), scaled(20));
    m_pButtonImage = std::make_unique<QImage>(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this the corners outside the rounded shape
    // would show garbage.
    m_pButtonImage->fill(Qt::transparent);
    QPainter painter(m_pButtonImage.get());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::blue));
    // Half the height makes the ends fully round: 10 for a height of 20, and 11 for 23 through
    // integer division.
    const int radius = size.height() / 2;
    painter.drawRoundedRect(QRect(QPoint(0, 0), size), radius, radius);
}

CKxNumberServiceTreeDelegate::~CKxNumberServiceTreeDelegate() = default;

// Paints the whole row itself without calling the base class, so selection and hover colours are
// its own work too.
void CKxNumberServiceTreeDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    painter->save();
    painter->setClipRect(r);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
        painter->fillRect(r, QColor(255, 251, 204));
    CKxNumberServiceTreeItem *item = itemAt(index);
    // This early way out needs its own restore to match the save above.
    if (!item) {
        painter->restore();
        return;
    }
    QFont font(CSkinStyle::getFontName());
    font.setWeight(75);
    painter->setPen(Qt::black);

    const int sid = item->m_info.getSid();
    CIMSNModel *model = snModel();
    QImage *defaultImage = nullptr;
    QImage icon;
    // icon starts null and is tested afterwards, so a number without a photo falls back to the
    // default icon.
    getUserHeadPhoto(getHeadPhotoMutex(), CIMSNModel::getServiceJID(sid), 28,
        model ? model->getIconPath(sid) : QString(), false, defaultImage, icon);
    if (icon.isNull())
        icon = m_imgDefaultIcon;
    if (!icon.isNull()) {
        // Above factor 1.0 the image is reduced before drawing: one of 60 pixels becomes 42.
        if (KxClient::uiFactor() > 1.0)
            icon = icon.scaled(icon.size() * 0.7, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        KxClient::DrawScaledImage(icon, painter, r.left() + scaled(15), r.top() + scaled(15));
    }

    font.setPixelSize(scaled(12));
    painter->setFont(font);
    // The text starts 65 from the left and ends 145 before the right edge, 5 short of the View
    // button. That room is kept on rows without the button too, so the texts line up.
    painter->drawText(
        QRect(r.left() + scaled(65), r.top() + scaled(18), r.width() - scaled(210), scaled(20)),
        QString::fromStdString(item->m_info.getTitle()), QTextOption());
    painter->setPen(QColor(124, 124, 124));
    painter->drawText(
        QRect(r.left() + scaled(65), r.top() + scaled(38), r.width() - scaled(210), scaled(20)),
        QString::fromStdString(item->m_info.getSummary()), QTextOption());

    // Draws one button: the ready-made shape at the rectangle's corner, then the white text
    // centred over it. It changes the painter's pen and font, so the title and summary have to be
    // drawn before it.
    auto pill = [&](const QRect &rect, const QString &text) {
        KxClient::DrawScaledImage(*m_pButtonImage, painter, rect.left(), rect.top());
        painter->setPen(Qt::white);
        // A longer text (English "Unsubscribe") gets a smaller size rather than losing letters.
        QFont pillFont = font;
        // At factor 1 there is room for 54 pixels. The size goes down from 12 one step at a time
        // and stops at 8, even if the text is still too wide. Shrinking a copy keeps the next
        // button starting from 12.
        const int room = rect.width() - scaled(6);
        for (int size = pillFont.pixelSize();
             size > scaled(8) && QFontMetrics(pillFont).horizontalAdvance(text) > room; --size)
            pillFont.setPixelSize(size - 1);
        painter->setFont(pillFont);
        painter->drawText(rect, Qt::AlignCenter, text);
    };
    // Must match the test in mouseReleaseEvent: two buttons when subscribed, otherwise only the
    // toggle.
    if (item->m_nState == CKxNumberServiceTreeItem::Subscribed) {
        pill(CKxNumberServiceTree::viewButtonRect(r), translated("IDS_SN_BUTTON_VIEW"));
        pill(CKxNumberServiceTree::toggleButtonRect(r), translated("IDS_SN_BUTTON_UNSUB"));
    } else {
        pill(CKxNumberServiceTree::toggleButtonRect(r), translated("IDS_SN_BUTTON_SUB"));
    }
    painter->restore();
}
