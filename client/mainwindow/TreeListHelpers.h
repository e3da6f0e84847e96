#pragma once

#include <QColor>
#include <QModelIndex>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class CKxTreeListData;
class QAbstractItemModel;
class QFont;
class QImage;
class QObject;
class QTreeView;
class QWidget;

// Small helpers the list controllers and many windows share: finding and moving rows of a tree
// model by JID, the visible rows, unread counts and mention tips on rows, a team's member
// search, and a few widget utilities. Rows are the widget library's row data, read from the
// model's display value. All of them run on the GUI thread.

// The first of rows 0 to rowCount - 1 under the parent (column 0) whose row data has the JID,
// compared exactly; rows without row data are skipped. Invalid when there is none.
QModelIndex findIndexByJid(
    const QString &jid, const QAbstractItemModel *model, int rowCount, const QModelIndex &parent);
// The row of findIndexByJid; -1 when there is none.
int findRowByJid(
    const QString &jid, const QAbstractItemModel *model, int rowCount, const QModelIndex &parent);
// Moves the row of jid to the position of the row of targetJid; the model's moveRows answer.
bool moveItemByJid(QAbstractItemModel *model, const QString &jid, const QModelIndex &parent,
    int rowCount, const QString &targetJid, const QModelIndex &targetParent, int targetRowCount);
// moveRows of one row; false without a model.
bool moveModelRow(QAbstractItemModel *model, int row, const QModelIndex &parent, int targetRow,
    const QModelIndex &targetParent);
// Puts row data on (row, 0) under the parent as its display value.
void setRowItemData(
    QAbstractItemModel *model, CKxTreeListData *data, int row, const QModelIndex &parent);

// The rows shown in the view: from the one at (10, 10) of the viewport down while each row's
// rectangle meets the view's. Empty without a view.
std::vector<QModelIndex> getVisibleIndexes(QTreeView *view);
// The right margin of the painted rows, when the view paints with the tree-list painter.
void setTreelistItemMarginRight(QTreeView *view, int margin);

// A contact row's unread count; 0 also clears its mention tip.
void setItemMessageCount(const QModelIndex &index, int count);
// One more unread message on a contact row; a mention also sets the tip
// ("IDS_TIP_ATME_TABDIALOG").
void setItemAtMeTip(const QModelIndex &index, bool atMe);

// The members of a team whose display name, its full pinyin, its pinyin initials or the account
// contain the key (all upper-cased), in the group model's order: their accounts go to
// `accounts`, their names to `names`. An empty key finds nothing unless allWhenEmpty is set;
// then the first six members with a name. personNames: names of persons (JID type 1) rather
// than of anyone (100).
void searchGroupMembers(QStringList &accounts, const QString &groupJid, const QString &key,
    bool allWhenEmpty, QStringList &names, bool personNames);
QStringList getMatchedGroupMembers(QStringList &accounts, const QString &groupJid,
    const QString &key, bool allWhenEmpty, QStringList &names, bool personNames);

// A line one pixel high (horizontal) or wide, of the colour ("#RRGGBB" or any style-sheet
// colour).
QWidget *createSeparatorLine(bool horizontal, const QString &colour, QWidget *parent);
// A rounded tag: the background colour in a box with fully rounded ends and the text in white,
// centred, in the skin's font at the pixel size. The caller owns the result.
QImage *createTagImage(const QColor &background, QSize size, const QString &text, int pixelSize);
// The text, or the text elided at the right when it is wider than the width.
QString elideText(const QString &text, const QFont &font, int width);
// Installs the filter on the object and every widget below it.
void installEventFilterRecursively(QObject *object, QObject *filter);
// Activates the layouts of a widget and of every widget below it, children first.
void activateLayoutsRecursively(QWidget *widget);
// The part after the last "_"; the whole text when there is none or it ends the text.
QString lastUnderscoreSegment(const QString &text);
