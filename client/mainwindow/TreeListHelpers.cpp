/*
 * Finds, moves and updates rows of a tree model by the row objects stored as its display values,
 * and offers drawing, text, layout and event-filter utilities for widgets. The row functions build
 * on rowData() and findIndexByJid(), which searches one parent's rows from the top. A missing
 * model, view or row is tolerated: the call then returns an empty or negative result or does
 * nothing.
 */
#include "mainwindow/TreeListHelpers.h"

#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelistDelegate.h"
#include "dialogs/GroupMemberSearch.h"
#include "foundation/CSkinStyle.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CUtil.h"
#include "shell/CAppInstance.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTreeView>
#include <QWidget>

namespace {

// The display value holds a row object rather than text. The pointer is borrowed from the model,
// and callers must test it, as an invalid index gives null.
CKxTreeListData *rowData(const QModelIndex &index)
{
    return index.isValid() ? CKxTreeListItem::listItemData(index.data(Qt::DisplayRole)) : nullptr;
}

// Works from the innermost layout outwards, so an outer layout measures inner ones that are
// already up to date. invalidate() has to come before activate(), which does nothing on a layout
// that already counts as active.
void activateLayout(QLayout *layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QLayout *inner = item->layout())
            activateLayout(inner);
        else
            item->invalidate();
    }
    layout->invalidate();
    layout->activate();
}

} // namespace

QModelIndex findIndexByJid(
    const QString &jid, const QAbstractItemModel *model, int rowCount, const QModelIndex &parent)
{
    if (!model)
        return QModelIndex();
    for (int row = 0; row < rowCount; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const CKxTreeListData *data = rowData(index);
        if (data && data->getJID() == jid)
            return index;
    }
    return QModelIndex();
}

int findRowByJid(
    const QString &jid, const QAbstractItemModel *model, int rowCount, const QModelIndex &parent)
{
    const QModelIndex index = findIndexByJid(jid, model, rowCount, parent);
    return index.isValid() ? index.row() : -1;
}

bool moveItemByJid(QAbstractItemModel *model, const QString &jid, const QModelIndex &parent,
    int rowCount, const QString &targetJid, const QModelIndex &targetParent, int targetRowCount)
{
    if (!model)
        return false;
    // Both rows are looked up before anything moves, since a move shifts the row numbers.
    const QModelIndex from = findIndexByJid(jid, model, rowCount, parent);
    const QModelIndex to = findIndexByJid(targetJid, model, targetRowCount, targetParent);
    if (!from.isValid() || !to.isValid())
        return false;
    // By Qt's convention the target is counted before the move and the row lands ahead of it:
    // moving row 1 to 4 within one parent leaves it at row 3.
    return model->moveRows(parent, from.row(), 1, targetParent, to.row());
}

bool moveModelRow(QAbstractItemModel *model, int row, const QModelIndex &parent, int targetRow,
    const QModelIndex &targetParent)
{
    return model && model->moveRows(parent, row, 1, targetParent, targetRow);
}

void setRowItemData(
    QAbstractItemModel *model, CKxTreeListData *data, int row, const QModelIndex &parent)
{
    if (!model)
        return;
    // The variant carries only the address, as void *, so a reader has to know that it points to a
    // CKxTreeListData.
    model->setData(model->index(row, 0, parent), QVariant::fromValue(static_cast<void *>(data)),
        Qt::DisplayRole);
}

std::vector<QModelIndex> getVisibleIndexes(QTreeView *view)
{
    std::vector<QModelIndex> indexes;
    if (!view)
        return indexes;
    // If no row lies under this point, as in an empty view, the result is empty.
    QModelIndex index = view->indexAt(QPoint(10, 10));
    if (!index.isValid())
        return indexes;
    const QRect area = view->rect();
    indexes.push_back(index);
    for (;;) {
        index = view->indexBelow(index);
        // indexBelow() follows the rows as displayed, into open branches and out again, so the
        // first one outside the area ends the walk.
        if (!index.isValid() || !view->visualRect(index).intersects(area))
            break;
        indexes.push_back(index);
    }
    return indexes;
}

void setTreelistItemMarginRight(QTreeView *view, int margin)
{
    if (!view)
        return;
    if (auto *delegate = qobject_cast<CKxTreelistDelegate *>(view->itemDelegate()))
        delegate->setItemMarginRight(margin);
}

void setItemMessageCount(const QModelIndex &index, int count)
{
    // dynamic_cast turns null into null, so this one test covers an invalid index, missing row
    // data and rows of another class.
    auto *row = dynamic_cast<CKxContactsTreeListData *>(rowData(index));
    if (!row)
        return;
    row->setMessageCount(count);
    if (count == 0)
        row->setExtMessage(QString());
}

void setItemAtMeTip(const QModelIndex &index, bool atMe)
{
    auto *row = dynamic_cast<CKxContactsTreeListData *>(rowData(index));
    if (!row)
        return;
    row->setMessageCount(row->getMessageCount() + 1);
    // A message without a mention leaves an earlier tip in place; setItemMessageCount with 0
    // clears it.
    if (atMe)
        row->setExtMessage(
            Localizer::GetInstance()->Translate(QStringLiteral("IDS_TIP_ATME_TABDIALOG")));
}

void searchGroupMembers(QStringList &accounts, const QString &groupJid, const QString &key,
    bool allWhenEmpty, QStringList &names, bool personNames)
{
    findGroupMembers(accounts, groupJid, key, allWhenEmpty, names, personNames);
}

// The matches end up in accounts as well as in the returned copy; the names come back only through
// names.
QStringList getMatchedGroupMembers(QStringList &accounts, const QString &groupJid,
    const QString &key, bool allWhenEmpty, QStringList &names, bool personNames)
{
    searchGroupMembers(accounts, groupJid, key, allWhenEmpty, names, personNames);
    return accounts;
}

QWidget *createSeparatorLine(bool horizontal, const QString &colour, QWidget *parent)
{
    auto *line = new QWidget(parent);
    if (horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("QWidget{background-color:%1;}").arg(colour));
    return line;
}

QImage *createTagImage(const QColor &background, QSize size, const QString &text, int pixelSize)
{
    auto *image = new QImage(size, QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::transparent);
    // A size without width or height gives a null image, on which a painter cannot work. The
    // caller still gets an object to own, not a null pointer.
    if (image->isNull())
        return image;
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen colours the text only; fillPath draws no outline.
    painter.setPen(Qt::white);
    QFont font(CAppInstance::GetInstance()->getSkinStyle()->getFontName());
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    painter.setFont(font);
    // QRect includes its bottom right corner, hence the - 1: a size of 80 x 34 runs from (0, 0) to
    // (79, 33), and the radius of 17 makes the ends half circles.
    const QRect box(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1));
    const int radius = size.height() / 2;
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, QBrush(background, Qt::SolidPattern));
    painter.drawText(box, Qt::AlignCenter, text);
    return image;
}

QString elideText(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, width);
}

void installEventFilterRecursively(QObject *object, QObject *filter)
{
    // Stopping at the filter keeps it from filtering its own events and leaves out the widgets
    // below it.
    if (!object || !filter || object == filter)
        return;
    // Qt moves a filter that is already installed instead of adding it twice, so a repeated call
    // after new children appear is harmless.
    object->installEventFilter(filter);
    for (QObject *child : object->children())
        if (child->isWidgetType())
            installEventFilterRecursively(child, filter);
}

void activateLayoutsRecursively(QWidget *widget)
{
    if (!widget)
        return;
    // Direct children only, because the recursion covers the deeper levels; a full search would
    // visit them repeatedly.
    for (QWidget *child : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        activateLayoutsRecursively(child);
    if (QLayout *layout = widget->layout())
        activateLayout(layout);
}

QString lastUnderscoreSegment(const QString &text)
{
    // "a_b_c" gives "c", while "abc" and "a_" come back whole, so only an empty text gives an
    // empty result.
    const int at = text.lastIndexOf(QLatin1Char('_'));
    if (at < 0 || at == text.size() - 1)
        return text;
    return text.mid(at + 1);
}
