/*
 * Shows a group's shared files as painted rows and turns clicks on them into check, download, open
 * and delete actions. The delegate draws the check box and buttons in rectangles that the tree
 * tests again on mouse release, so the rectangle functions tie picture and click together. A check
 * click runs through the tree's own signal into OnCheckClicked, which changes the item, then the
 * model's count and selection state, then repaints. Deleting and downloading are only signalled,
 * while a file already on disk is opened here. The model must hold only CKxFileShareTreeItem rows,
 * because items are cast without a type check.
 */
#include "fileshare/CKxFileShareTree.h"

#include "fileshare/CKXFileShareTransmit.h"
#include "foundation/CImageCache.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "messageview/CKxGroupFileFetcher.h"
#include "messageview/FileTypeIcons.h"
#include "platform/IShellOpen.h"
#include "platform/KxPlatform.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {

constexpr int kCheckedImage = 57;
constexpr int kUncheckedImage = 58;

double factor()
{
    return KxClient::uiFactor();
}

// Scales a design size and cuts off the fraction: at a factor of 1.25, 35 becomes 43, not 44.
int px(int n)
{
    return int(n * factor());
}

// The clock override shared by the static functions of the delegate. While it is empty, now()
// reads the system time.
std::function<qint64()> &secondsClock()
{
    static std::function<qint64()> c;
    return c;
}

// Loads the picture anew on each call. One that cannot be loaded gives a null image, which
// DrawImageCentered skips.
QImage skinImage(const char *name)
{
    return QImage(KxClient::skinPath(QStringLiteral(":/ChatDialog"), QLatin1String(name)));
}

} // namespace

// --- item ---

CKxFileShareTreeItem::CKxFileShareTreeItem(GroupShareFileInfo *record)
    : m_pRecord(record)
{
    setCheckState(Qt::Unchecked);
    if (record)
        setText(record->m_strFileName);
}

// The disk is looked at only here, so IsDownloaded() keeps its answer if the file is removed
// later. OpenLocalFile therefore tests the path again.
void CKxFileShareTreeItem::SetLocalFilePath(const QString &path)
{
    m_strLocalFilePath = path;
    m_bDownloaded = !path.isEmpty() && QFileInfo::exists(path);
}

// --- model ---

CKxFileShareModel::CKxFileShareModel(QObject *parent)
    : QStandardItemModel(0, 0, parent)
{
}

QVariant CKxFileShareModel::data(const QModelIndex &index, int role) const
{
    // Answers the size for every row itself, so row heights follow the UI factor: at 1.5 a row is
    // 93 pixels high.
    if (role == Qt::SizeHintRole)
        return QSize(px(26), px(62));
    return QStandardItemModel::data(index, role);
}

Qt::ItemFlags CKxFileShareModel::flags(const QModelIndex &) const
{
    // Without flags Qt neither selects nor toggles a row on a click; check states change only
    // through setCheckState calls in code.
    return Qt::NoItemFlags;
}

// Only stores the two values and signals no data change, so rows already on screen show their new
// delete buttons at the next paint.
void CKxFileShareModel::SetPermission(const QString &ownId, bool mayDeleteAll)
{
    m_strOwnId = ownId;
    m_bMayDeleteAll = mayDeleteAll;
}

bool CKxFileShareModel::CanDelete(const CKxFileShareTreeItem *item) const
{
    if (!item || !item->GetRecord())
        return false;
    // Compares the full account, not the shortened text from UploaderText. Painting, clicking and
    // counting all ask this method, so a delete button that is not drawn does not react either.
    return m_bMayDeleteAll || item->GetRecord()->m_strUploader == m_strOwnId;
}

CKxFileShareTreeItem *CKxFileShareModel::itemAt(int row) const
{
    // The cast relies on the rows being filled with CKxFileShareTreeItem only. A row out of range
    // gives null.
    return static_cast<CKxFileShareTreeItem *>(item(row));
}

// Appends to the list without clearing it, and returns how many items this call added, not the
// size of the list.
int CKxFileShareModel::GetCheckedItems(QList<CKxFileShareTreeItem *> &items) const
{
    int n = 0;
    for (int r = 0; r < rowCount(); ++r) {
        if (CKxFileShareTreeItem *it = itemAt(r); it && it->IsChecked()) {
            items << it;
            ++n;
        }
    }
    return n;
}

int CKxFileShareModel::CountDeletableChecked() const
{
    int n = 0;
    for (int r = 0; r < rowCount(); ++r) {
        const CKxFileShareTreeItem *it = itemAt(r);
        // The condition adds 1 or 0. Checked files the user may not delete are left out, so the
        // result can be lower than m_nCheckedCount.
        n += it && it->IsChecked() && it->GetRecord() && CanDelete(it);
    }
    return n;
}

CKxFileShareTreeItem *CKxFileShareModel::FindItemByTaskId(const QString &taskId) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (CKxFileShareTreeItem *it = itemAt(r);
            it && it->GetRecord() && it->GetRecord()->m_strTaskId == taskId)
            return it;
    return nullptr;
}

// Counts from zero again instead of adding to the old count, so rows that were already checked are
// not counted twice. m_bSelecting and the repaint are left to the tree's SelectAll.
void CKxFileShareModel::CheckAll()
{
    m_nCheckedCount = 0;
    for (int r = 0; r < rowCount(); ++r) {
        itemAt(r)->setCheckState(Qt::Checked);
        ++m_nCheckedCount;
    }
}

void CKxFileShareModel::UncheckAll()
{
    m_nCheckedCount = 0;
    for (int r = 0; r < rowCount(); ++r)
        itemAt(r)->setCheckState(Qt::Unchecked);
}

// --- delegate ---

void CKxFileShareDelegate::setClock(std::function<qint64()> secondsNow)
{
    secondsClock() = std::move(secondsNow);
}

qint64 CKxFileShareDelegate::now()
{
    return secondsClock() ? secondsClock()() : QDateTime::currentSecsSinceEpoch();
}

int CKxFileShareDelegate::DaysLeft(qint64 expire, qint64 now)
{
    if (now >= expire)
        return 0;
    const qint64 seconds = expire - now;
    // A started day counts only when more than half an hour of it is left: 90000 s is one day and
    // 3600 s and gives 2, while 88200 s is one day and 1800 s and gives 1.
    return int(seconds / 86400 + (seconds % 86400 > 1800 ? 1 : 0));
}

QString CKxFileShareDelegate::UploaderText(const QString &account)
{
    // Cuts at the last '@' only, so "a@b@c" is shown as "a@b".
    const int at = account.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? account : account.left(at);
}

// The check box is centred vertically, while the two buttons hang from the lower right corner. At
// factor 1, a row 400 wide and 62 high from (0, 0) has the box at (10, 16), download at (319, 26)
// and delete at (359, 26). Download ends at x 358, so the two buttons do not overlap. Both
// painting and mouseReleaseEvent use these functions, so a moved button stays clickable.
QRect CKxFileShareDelegate::GetCheckBoxRect(const QRect &row)
{
    return QRect(row.left() + px(10), row.top() + (row.height() - px(30)) / 2, px(30), px(30));
}

QRect CKxFileShareDelegate::GetDownloadButtonRect(const QRect &row)
{
    return QRect(row.right() - px(80), row.bottom() - px(35), px(40), px(30));
}

QRect CKxFileShareDelegate::GetDeleteButtonRect(const QRect &row)
{
    return QRect(row.right() - px(40), row.bottom() - px(35), px(30), px(30));
}

void CKxFileShareDelegate::DrawImageCentered(
    QPainter *painter, const QRect &rect, const QImage &image)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return;
    // Images count at half their pixel size: at factor 1 a 60 by 60 image is drawn 30 by 30. The
    // rectangle only gives the centre; a larger image is neither shrunk nor cut to it.
    const int w = int(image.width() * factor() * 0.5);
    const int h = int(image.height() * factor() * 0.5);
    const int x = rect.left() + (rect.width() - w) / 2;
    const int y = rect.top() + (rect.height() - h) / 2;
    painter->drawImage(QRect(x, y, w, h), image);
}

void CKxFileShareDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // PaintRow changes pen and font and does not put them back. Saving and restoring here keeps
    // them, and the clip to this row, from reaching whatever is painted next.
    painter->save();
    painter->setClipRect(option.rect, Qt::ReplaceClip);
    PaintRow(painter, option, index);
    painter->restore();
}

void CKxFileShareDelegate::PaintRow(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const CKxFileShareModel *>(index.model());
    const CKxFileShareTreeItem *item = model ? model->itemAt(index.row()) : nullptr;
    const QRect row = option.rect;
    const bool hover = option.state & QStyle::State_MouseOver;
    if (hover)
        painter->fillRect(row, QColor(255, 251, 232));
    painter->setPen(QColor(230, 232, 235));
    // Two lines make a separator two pixels thick. Both lie inside the row, since QRect::bottom()
    // is its last pixel line.
    painter->drawLine(row.left(), row.bottom() - 1, row.right(), row.bottom() - 1);
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    if (!item)
        return;
    // The boxes show on all rows while something is checked, otherwise only on the row under the
    // mouse, where a first check can be made.
    if ((model && model->m_bSelecting) || hover) {
        if (QImage *box
            = KxClient::imageCache()->getImage(item->IsChecked() ? kCheckedImage : kUncheckedImage))
            DrawImageCentered(painter, GetCheckBoxRect(row), *box);
    }
    const GroupShareFileInfo *record = item->GetRecord();
    if (!record)
        return;
    const double k = factor() > 1 ? 0.85 : 1.0;
    QFont font(CSkinStyle::getFontName());
    font.setPixelSize(px(12));
    painter->setFont(font);

    const QRect iconArea(row.left() + px(50), row.top(), px(42), row.height());
    // Scaled to twice the wanted size at factor 1, because DrawImageCentered halves it: 82 by 84
    // ends up as 41 by 42, which fits the 42 wide icon area.
    const QImage icon = getFileTypePixmap(record->m_strFileName)
                            .scaled(int(82 * k * factor()), int(84 * k * factor()),
                                Qt::IgnoreAspectRatio, Qt::FastTransformation)
                            .toImage();
    DrawImageCentered(painter, iconArea, icon);

    painter->setPen(QColor(0, 0, 0));
    painter->drawText(QRect(row.left() + px(100), row.top() + px(11), px(280), px(20)),
        record->m_strFileName, QTextOption());
    const QFontMetrics metrics(font);
    int x = row.left() + px(100);
    const int y = row.top() + px(34);
    // Draws one text and moves x past it, so the pieces line up whatever their widths; the order
    // of the calls is the order on screen.
    const auto piece = [&](const QString &text) {
        // One line: a width rounded down would otherwise wrap the text at its space.
        const int w = metrics.horizontalAdvance(text) + 1;
        painter->drawText(
            QRect(x, y, w, px(20)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        x += w + px(10);
    };
    piece(formatFileSize(uint64_t(record->m_nFileSize)));
    // The size has been drawn in black by now; the pieces after it are grey.
    painter->setPen(QColor(124, 124, 124));
    piece(UploaderText(record->m_strUploader));
    piece(record->m_timeCreated.toString(QStringLiteral("yyyy-MM-dd")));
    // An expiry of 0 means there is no date to count down to, so the days are left out instead of
    // showing 0.
    if (record->m_nExpireTime != 0)
        piece(Localizer::GetInstance()
                  ->Translate(QStringLiteral("IDS_FILE_EXPIRED_DAY"))
                  .arg(DaysLeft(record->m_nExpireTime, now())));

    DrawImageCentered(painter, GetDownloadButtonRect(row),
        skinImage(item->IsDownloaded() ? "/ChatDialog/FileShareTransmitOpen_Over.png"
                                       : "/ChatDialog/FileShareDownloadItem_Normal.png"));
    // The model cannot be null here: without one there is no item, and the method has returned
    // above.
    if (model->CanDelete(item))
        DrawImageCentered(painter, GetDeleteButtonRect(row),
            skinImage("/ChatDialog/FileShareDeleteItem_Over.png"));
}

// --- tree ---

CKxFileShareTree::CKxFileShareTree(QWidget *parent)
    : QTreeView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHeaderHidden(true);
    // Without indentation the row starts at the left edge, from where the check box and text
    // offsets are measured.
    setIndentation(0);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    // A view does not take ownership of its delegate; the parent given here deletes it.
    setItemDelegate(new CKxFileShareDelegate(this));
    // Connected first, so slots that others connect directly later find the check state and count
    // already updated.
    connect(this, &CKxFileShareTree::CheckClicked, this, &CKxFileShareTree::OnCheckClicked);
}

CKxFileShareModel *CKxFileShareTree::fileModel() const
{
    return qobject_cast<CKxFileShareModel *>(model());
}

void CKxFileShareTree::RefreshAllRows()
{
    QAbstractItemModel *m = model();
    if (!m || m->rowCount() == 0)
        return;
    // Calls the view's own slot directly. m_bSelecting is a plain field whose change no model
    // signal reports, yet it shows or hides the check boxes on every row.
    dataChanged(m->index(0, 0), m->index(m->rowCount() - 1, 0), {});
}

void CKxFileShareTree::SelectAll()
{
    CKxFileShareModel *m = fileModel();
    if (!m)
        return;
    m->CheckAll();
    // Taken from the count, so selecting all in an empty list does not turn the selection state
    // on.
    m->m_bSelecting = m->m_nCheckedCount != 0;
    RefreshAllRows();
}

void CKxFileShareTree::ClearChecks()
{
    CKxFileShareModel *m = fileModel();
    if (!m)
        return;
    m->UncheckAll();
    m->m_bSelecting = false;
    RefreshAllRows();
}

// The count moves by one with the item's state, which keeps both in step; unchecking the last item
// brings it to 0 and ends the selection state.
void CKxFileShareTree::OnCheckClicked(const QModelIndex &index)
{
    CKxFileShareModel *m = fileModel();
    CKxFileShareTreeItem *item = m ? m->itemAt(index.row()) : nullptr;
    if (!item)
        return;
    if (item->IsChecked()) {
        item->setCheckState(Qt::Unchecked);
        --m->m_nCheckedCount;
    } else {
        item->setCheckState(Qt::Checked);
        ++m->m_nCheckedCount;
    }
    m->m_bSelecting = m->m_nCheckedCount != 0;
    RefreshAllRows();
}

void CKxFileShareTree::OpenLocalFile(const QString &path)
{
    const QFileInfo info(path);
    if (!path.isEmpty() && info.exists()) {
        // Executables and .desktop launchers, in any letter case, are only shown in the file
        // manager, so a click in the list does not start a program received from someone else.
        const bool runnable = info.isExecutable()
            || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
        const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        if (runnable)
            KxPlatform::shellOpen()->showInFileManager(url);
        else
            KxPlatform::shellOpen()->openUrl(url);
        return;
    }
    CKXFileShareTransmit::showNotice(Localizer::GetInstance()->Translate(
        QStringLiteral("IDS_FILESHARE_LOCATE_LOCAL_FILE_ERROR")));
}

void CKxFileShareTree::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->pos();
        const QModelIndex index = indexAt(pos);
        const QRect rect = visualRect(index);
        CKxFileShareModel *m = fileModel();
        CKxFileShareTreeItem *item = m && index.isValid() ? m->itemAt(index.row()) : nullptr;
        // With no row under the mouse the index is invalid and only the base class sees the
        // release.
        if (index.isValid() && rect.contains(pos)) {
            if (CKxFileShareDelegate::GetCheckBoxRect(rect).contains(pos))
                emit CheckClicked(index);
            else if (CKxFileShareDelegate::GetDeleteButtonRect(rect).contains(pos)) {
                if (m && m->CanDelete(item))
                    emit DeleteClicked(index);
            } else if (CKxFileShareDelegate::GetDownloadButtonRect(rect).contains(pos)) {
                // The same flag chose the picture in PaintRow, so the button does what it shows.
                if (item && item->IsDownloaded())
                    OpenLocalFile(item->GetLocalFilePath());
                else
                    emit DownloadClicked(index);
            }
        }
    }
    QTreeView::mouseReleaseEvent(event);
}
