/*
 * Shows favourites as a flat list of equally sized rows, each drawn from the favourite's stored
 * body. The model supplies the row size, the delegate parses the body at each paint and draws the
 * sender's picture, name, time and a preview chosen by message type, and the view runs the context
 * menu. Delegate and view share a remembered row: painting the selected row or opening the menu
 * sets it, and the remove action reads it. Removal goes to the favourites handler by id; taking
 * the row out of the model is a separate step, removeFavoriteRow.
 */
#include "history/CKxMyFavorTree.h"

#include "controls/CKxMenu.h"
#include "directory/org/CIMVCardModel.h"
#include "foundation/CImageCache.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/DrawScaledImage.h"
#include "foundation/Localizer.h"
#include "input/EmojiText.h"
#include "mainwindow/HeadPhotos.h"
#include "messageview/FileTypeIcons.h"
#include "models/hub/CIMModels.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messages/CMessageObj.h"
#include "session/messages/CMessageShare.h"
#include "session/user/CIMFavoriteHandler.h"
#include "shell/CAppInstance.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMutexLocker>
#include <QPainter>

#include <memory>

namespace {

const QColor kHover(255, 251, 204);
const QColor kLine(230, 232, 235);
const QColor kGrey(124, 124, 124);

double factor()
{
    return KxClient::uiFactor();
}

// Scales a design length by the UI factor and cuts off the fraction: at 1.25, px(98) is 122, not
// 122.5.
int px(double v)
{
    return int(v * factor());
}

QString skinPicture(const char *root, const char *file)
{
    return CAppInstance::GetInstance()->getSkinPath(
        QString::fromLatin1(root), QString::fromLatin1(file));
}

// The sender named in the message comes first; the favourite's own user id stands in when the
// message names none.
QString senderOf(const CIMFavoriteItem &favorite, const CMessageItem &message)
{
    return message.m_strFromJID.isEmpty() ? favorite.getUserId() : message.m_strFromJID;
}

// A pixel size of 0 leaves the font's default size in place; the preview text relies on this.
QFont skinFont(int pixelSize, int weight)
{
    QFont font(CSkinStyle::getFontName());
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

// --- Rows and model ---

CKxMyFavorTreeItem::CKxMyFavorTreeItem(const CIMFavoriteItem &favorite)
    : m_favorite(favorite)
{
    setEditable(false);
}

CKxMyFavorTreeItem::~CKxMyFavorTreeItem() = default;

CKxMyFavorTreeModel::CKxMyFavorTreeModel(QObject *parent)
    : QStandardItemModel(parent)
{
}

// Answers the size for every row without looking at the item, so layout needs no parsing of
// message bodies. paint and paintPreview place their parts by fixed offsets inside this 280 by 98
// area, so a change here has to be matched there.
QVariant CKxMyFavorTreeModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::SizeHintRole)
        return QSize(px(280), px(98));
    return QStandardItemModel::data(index, role);
}

// --- Delegate ---

CKxMyFavorTreeDelegate::CKxMyFavorTreeDelegate(CKxMyFavorTree *view)
    : QStyledItemDelegate(view)
    , m_pView(view)
{
}

CKxMyFavorTreeDelegate::~CKxMyFavorTreeDelegate() = default;

void CKxMyFavorTreeDelegate::DrawScaledImage(const QImage &image, QPainter *painter, int x, int y)
{
    KxClient::DrawScaledImage(image, painter, x, y);
}

// Whole seconds only, the rest is dropped: 65999 ms gives 65 s and "01:05". A negative duration
// counts as 0 and gives "00:00". Two digits are a minimum width, so 6000 s reads "100:00".
QString CKxMyFavorTreeDelegate::formatVoiceDuration(qint64 milliseconds)
{
    const qint64 seconds = qMax<qint64>(0, milliseconds) / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Text narrower than the width comes back unchanged; otherwise its end is replaced by an ellipsis
// to fit.
QString CKxMyFavorTreeDelegate::locationText(
    const QString &description, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(description) >= width)
        return metrics.elidedText(description, Qt::ElideRight, width);
    return description;
}

// Picks the picture in steps: the user's head photo, else the default image, else a null image.
// For another user who has a card, the card's photo file then takes precedence, and if it can't be
// loaded, image 8 of the cache replaces the earlier choice when the cache has it. For the own
// account, or without a card, the first choice stands.
QImage CKxMyFavorTreeDelegate::headSource(const QString &senderId)
{
    CIMModels *hub = CIMModels::GetInstance();
    CIMVCardModel *cards = hub->getVCardModel();
    // The card is owned here and freed on return; it stays null when there is no card model.
    const std::unique_ptr<CIMVCardParam> card(
        cards ? cards->getUserVCardInfo(senderId, false) : nullptr);
    QImage *defaultImage = nullptr;
    QImage photo;
    {
        QMutex *mutex = getHeadPhotoMutex();
        QMutexLocker lock(mutex);
        getUserHeadPhoto(
            mutex, senderId, 0, card ? card->photo() : QString(), false, defaultImage, photo);
    }
    QImage source = !photo.isNull() ? photo : defaultImage ? *defaultImage : QImage();
    const CUserAccount *account = hub->getUserAccount();
    // Ids are compared without regard to case, so a different spelling of the own id still counts
    // as the own account.
    const bool own = account && senderId.compare(account->getUserId(), Qt::CaseInsensitive) == 0;
    if (card && !own) {
        const QString file = card->photo().replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QImage loaded = QFileInfo::exists(file) ? loadImageFile(file) : QImage();
        if (!loaded.isNull()) {
            source = loaded;
        } else if (QImage *fallback = KxClient::imageCache()->getImage(8)) {
            source = *fallback;
        }
    }
    return source;
}

// Shrinks in two steps: a fast cut to a quarter, then a smooth scale to the final size, so the
// costlier filter works on a sixteenth of the pixels. An 800 by 600 picture becomes 200 by 150,
// then 60 by 50, or 48 by 40 when the UI factor is above 1. The proportions are not kept. A
// missing, empty or unreadable file gives a null image.
QImage CKxMyFavorTreeDelegate::makeThumbnail(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.size() == 0)
        return QImage();
    const QImage image = loadImageFile(path);
    if (image.isNull())
        return QImage();
    const double k = factor() > 1 ? 0.8 : 1.0;
    // The lower bound of 1 matters for tiny pictures: a width of 3 divided by 4 is 0, and scaling
    // to that would give a null image.
    const QImage quarter = image.scaled(qMax(1, image.width() / 4), qMax(1, image.height() / 4),
        Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return quarter.scaled(
        int(60 * k), int(50 * k), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The cache is keyed by the favourite's id, while the task id serves only to find the file. Until
// a thumbnail can be made the result is a null image.
QImage CKxMyFavorTreeDelegate::thumbnailFor(const QString &favoriteId, const QString &taskId) const
{
    auto it = m_thumbnails.constFind(favoriteId);
    if (it != m_thumbnails.constEnd())
        return it.value();
    // The path is looked for only until the picture is there: painting reads no folder.
    const QString path = CMessageItem::getChatImagePath(taskId, true);
    const QImage thumb = path.isEmpty() ? QImage() : makeThumbnail(path);
    // A picture still downloading is tried again at the next paint.
    if (!thumb.isNull())
        m_thumbnails.insert(favoriteId, thumb);
    return thumb;
}

// Draws background, separator and header itself and leaves the lower part to paintPreview. The
// painter is shared with the other rows, so each way out has to pass restore(), or this row's
// clip, pen and font would carry over.
void CKxMyFavorTreeDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect rect = option.rect;
    painter->save();
    painter->setClipRect(rect);
    // Hover is tested first, so a selected row under the mouse is painted as hovered and is not
    // reported to the view in that paint.
    if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(rect, kHover);
    } else if (option.state & QStyle::State_Selected) {
        painter->fillRect(rect, kHover);
        // Tells the view which row is selected, so that SLOT_RemoveAction has a row to work on.
        if (m_pView)
            m_pView->setRememberedIndex(index);
    }
    painter->setPen(kLine);
    painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter->drawLine(rect.left(), rect.bottom() - 1, rect.right(), rect.bottom() - 1);

    const auto *model = qobject_cast<const QStandardItemModel *>(index.model());
    const auto *row
        = model ? dynamic_cast<const CKxMyFavorTreeItem *>(model->itemFromIndex(index)) : nullptr;
    CMessageItem message;
    // A row of another item type, or a body that can't be parsed, keeps only its background and
    // separator.
    if (!row || !message.ParseFromFavoriteContent(row->favorite().getBody())) {
        painter->restore();
        return;
    }
    const CIMFavoriteItem &favorite = row->favorite();
    const QString sender = senderOf(favorite, message);
    // The composed image belongs to the caller; unique_ptr frees it after drawing, and a null
    // result just leaves the place empty.
    const std::unique_ptr<QImage> head(
        KxClient::composeHeadImage(headSource(sender), QSize(px(40), px(40)), true, false));
    if (head)
        painter->drawImage(rect.left() + px(12), rect.top() + px(12), *head);

    const QFont nameFont = skinFont(px(14), 75);
    const QString name
        = CIMModels::GetInstance()->getDisplayNameByJID(sender, JID_TYPE_USER, false, true);
    painter->setFont(nameFont);
    painter->setPen(Qt::black);
    const QFontMetrics nameMetrics(nameFont);
    painter->drawText(QRect(rect.left() + px(65), rect.top() + px(15),
                          nameMetrics.horizontalAdvance(name), px(20)),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);

    const QString time = favorite.getTime();
    painter->setFont(skinFont(px(12), 75));
    painter->setPen(kGrey);
    painter->drawText(QRect(rect.left() + px(140), rect.top() + px(17),
                          nameMetrics.horizontalAdvance(time), px(20)),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, time);

    paintPreview(painter, rect, favorite, message);
    painter->restore();
}

// Draws the part below the name, starting at the same offset of 65. Messages of type 1 and subtype
// 2 are read as a share with title and subtitle. Any other message is split into objects, and the
// first one alone decides the preview: text followed by a picture shows as text.
void CKxMyFavorTreeDelegate::paintPreview(QPainter *painter, const QRect &rect,
    const CIMFavoriteItem &favorite, const CMessageItem &message) const
{
    const int left = rect.left();
    const int top = rect.top();
    painter->setPen(kGrey);
    const QFont plain = skinFont(0, QFont::Normal);
    if (message.m_nType == 1 && message.m_nSubType == 2) {
        CMessageShare share;
        // Without readable share data the row keeps just its header.
        if (!share.getFromJsonString(message.m_strBody.toStdString()))
            return;
        painter->setFont(plain);
        const int width = rect.right() - (left + px(65));
        painter->drawText(QRect(left + px(65), top + px(40), width, px(20)),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QString::fromStdString(share.getTitle()));
        painter->drawText(QRect(left + px(65), top + px(70), width, px(20)),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QString::fromStdString(share.getSubTitle()));
        return;
    }
    QList<CMessageObj *> objects;
    CMessageItem::ParseMsgObjects(&message, objects);
    if (objects.isEmpty())
        return;
    const CMessageObj *first = objects.first();
    const bool large = factor() > 1;
    // The type value is what makes the static_casts below valid, so a new case must cast to the
    // class that belongs to its type. Leave a case with break, not return, or the object list
    // would not be freed.
    switch (first->getType()) {
    case MSG_OBJ_TEXT: {
        painter->setFont(plain);
        const QString text
            = parseEmotionText(CMessageItem::GetSimpleDspText(&message, true), nullptr);
        painter->drawText(QRect(left + px(65), top + px(40), rect.width() - px(65), px(45)),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        break;
    }
    case MSG_OBJ_IMAGE: {
        const auto *image = static_cast<const CMessageImageObj *>(first);
        // The thumbnail may still be null here, for instance while the picture is being
        // downloaded.
        DrawScaledImage(
            thumbnailFor(favorite.getFavoriteId(), QString::fromStdString(image->getTaskId())),
            painter, left + px(65), top + px(40));
        break;
    }
    case MSG_OBJ_FILE: {
        const auto *file = static_cast<const CMessageFileObj *>(first);
        const double k = large ? 0.8 : 1.0;
        const QString fileName = QString::fromStdString(file->getFileName());
        // The icon takes the place between offsets 65 and 120, where the file name begins. Above a
        // UI factor of 1 it is reduced to 32 by 33 before DrawScaledImage gets it.
        const QImage icon = getFileTypePixmap(fileName).toImage().scaled(
            int(41 * k), int(42 * k), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        DrawScaledImage(icon, painter, left + px(65), top + px(40));
        painter->setFont(plain);
        painter->drawText(QRect(left + px(120), top + px(40), px(145), px(45)),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, fileName);
        const QString size = formatFileSize(file->getFileSize());
        painter->drawText(QRect(left + px(120), top + px(67),
                              QFontMetrics(plain).horizontalAdvance(size), px(20)),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, size);
        break;
    }
    case MSG_OBJ_LOCATION: {
        const auto *location = static_cast<const CMessageLocationObj *>(first);
        const double k = large ? 0.8 : 1.0;
        const QImage pin = QImage(skinPicture(":/ChatDialog", "/ChatDialog/location_Normal.png"))
                               .scaled(int(41 * k), int(42 * k), Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
        DrawScaledImage(pin, painter, left + px(65), top + px(40));
        painter->setFont(plain);
        const int room = rect.right() - 35 - rect.left();
        const QString text
            = locationText(QString::fromStdString(location->getDescription()), plain, room);
        painter->drawText(QRect(left + px(120), top + px(40), int(room * factor()), px(45)),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->setFont(skinFont(px(11), QFont::Normal));
        const QString caption
            = Localizer::GetInstance()->Translate(QStringLiteral("IDS_MYFAVORITE_LOCATION"));
        painter->drawText(QRect(left + px(120), top + px(67), rect.width(), px(20)),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
        break;
    }
    case MSG_OBJ_AUDIO: {
        const auto *audio = static_cast<const CMessageAudioObj *>(first);
        const double k = large ? 0.85 : 1.0;
        const QImage play
            = QImage(skinPicture(":/ChatDialog", "/ChatDialog/VoiceMsgPlayBtn.png"))
                  .scaled(int(20 * k), int(20 * k), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        DrawScaledImage(play, painter, left + px(65), top + px(60));
        DrawScaledImage(QImage(skinPicture(":/ChatDialog", "/ChatDialog/VoiceMyFavorite.png")),
            painter, left + px(100), top + px(60));
        const QFont bold = skinFont(0, QFont::Bold);
        painter->setFont(bold);
        const QString length = formatVoiceDuration(audio->getDuration());
        painter->drawText(QRect(left + px(210), top + px(60),
                              QFontMetrics(bold).horizontalAdvance(length), px(20)),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, length);
        break;
    }
    // Other object types get no preview, but still reach the clean-up below.
    default:
        break;
    }
    // Frees the objects made by ParseMsgObjects; first and the pointers cast from it must not be
    // used after this.
    CMessageItem::FreeMessageObjList(objects);
}

// --- View ---

CKxMyFavorTree::CKxMyFavorTree(QWidget *parent)
    : QTreeView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaderHidden(true);
    setIndentation(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Delivers mouse moves with no button pressed, which the hover colour in the delegate's paint
    // depends on.
    setMouseTracking(true);
    // The menu has no parent to delete it, so the destructor does. One menu serves for the view's
    // lifetime and is refilled at each context request.
    m_pMenu = new CKxMenu(nullptr);
    m_pMenu->setBgImage(skinPicture(":/Menu", "/menu/menu2.png"));
    m_pMenu->setStyleSheetToControl();
}

CKxMyFavorTree::~CKxMyFavorTree()
{
    delete m_pMenu;
}

// Searches the top-level rows in order and returns the first match; rows of another item type are
// skipped, and a null model gives null.
QStandardItem *CKxMyFavorTree::findFavoriteRow(QStandardItemModel *model, const QString &favoriteId)
{
    if (!model)
        return nullptr;
    for (int row = 0; row < model->rowCount(); ++row) {
        auto *item = dynamic_cast<CKxMyFavorTreeItem *>(model->item(row));
        if (item && item->favorite().getFavoriteId() == favoriteId)
            return item;
    }
    return nullptr;
}

// Removes the first row with the id and, with it, the item, so pointers from findFavoriteRow are
// invalid afterwards. An unknown id changes nothing.
void CKxMyFavorTree::removeFavoriteRow(QStandardItemModel *model, const QString &favoriteId)
{
    if (QStandardItem *item = findFavoriteRow(model, favoriteId))
        model->removeRow(item->row());
}

// Asks the handler to remove the remembered favourite and leaves the model's row alone.
// DeleteClicked is emitted in any case, even if no row was remembered or no handler exists, so it
// does not prove that a removal was requested.
void CKxMyFavorTree::SLOT_RemoveAction()
{
    if (m_remembered.isValid() && m_remembered.model()) {
        const auto *model = qobject_cast<const QStandardItemModel *>(m_remembered.model());
        const auto *item = model
            ? dynamic_cast<const CKxMyFavorTreeItem *>(model->itemFromIndex(m_remembered))
            : nullptr;
        CIMBussHandlers *handlers = CIMBussHandlers::GetInstance();
        if (item && handlers && handlers->GetFavoriteHandler())
            handlers->GetFavoriteHandler()->removeFavorite(item->favorite().getFavoriteId());
    }
    emit DeleteClicked();
}

void CKxMyFavorTree::contextMenuEvent(QContextMenuEvent *event)
{
    m_pMenu->clear();
    // Clearing the menu deletes the actions it owns, so the pointer to the old one is dropped at
    // once.
    m_pRemoveAction = nullptr;
    const QModelIndex index = indexAt(event->pos());
    // Stored before the validity test, so a request on empty space also forgets the earlier row.
    m_remembered = index;
    if (!index.isValid())
        return;
    m_pRemoveAction = m_pMenu->addAction(Localizer::GetInstance()->Translate(
        QStringLiteral("IDS_SETTING_QUICK_REPLY_PHRASE_REMOVE")));
    connect(m_pRemoveAction, &QAction::triggered, this, &CKxMyFavorTree::SLOT_RemoveAction);
    // popup() returns at once and the action fires later, which is why the row is kept in a member
    // and not passed along.
    m_pMenu->popup(QCursor::pos());
    event->accept();
}
