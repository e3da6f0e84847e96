#pragma once

#include "models/people/CIMFavoriteModel.h"

#include <QHash>
#include <QImage>
#include <QPersistentModelIndex>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

class CKxMenu;
class CMessageItem;
class QAction;

// One favourite's row: a copy of the favourite.
class CKxMyFavorTreeItem : public QStandardItem
{
public:
    explicit CKxMyFavorTreeItem(const CIMFavoriteItem &favorite);
    ~CKxMyFavorTreeItem() override;
    const CIMFavoriteItem &favorite() const { return m_favorite; }

private:
    CIMFavoriteItem m_favorite;
};

// The favourites' rows: one flat level, every row 280 x 98 times the UI factor.
class CKxMyFavorTreeModel : public QStandardItemModel
{
    Q_OBJECT
public:
    explicit CKxMyFavorTreeModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class CKxMyFavorTree;

// Paints a favourite as a card: the sender's round head photo, name and favourite time, and a
// preview of the content by kind. Image thumbnails are decoded once per favourite id (a rebuilt
// list must not show the picture that sat at an index before). Names and texts are drawn as
// plain text.
class CKxMyFavorTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CKxMyFavorTreeDelegate(CKxMyFavorTree *view);
    ~CKxMyFavorTreeDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

    // The whole image at (x, y), its size times the UI factor; a null or empty image draws
    // nothing.
    static void DrawScaledImage(const QImage &image, QPainter *painter, int x, int y);
    // "mm:ss" of a voice length in milliseconds.
    static QString formatVoiceDuration(qint64 milliseconds);
    // The location text as drawn: cut with an ellipsis when at least `width` wide.
    static QString locationText(const QString &description, const QFont &font, int width);
    // The picture a sender's head photo is composed from (before the round mask).
    static QImage headSource(const QString &senderId);
    // The thumbnail of an image file as the cache keeps it; null when the file gives none.
    static QImage makeThumbnail(const QString &path);
    int cachedThumbnails() const { return m_thumbnails.size(); }

private:
    void paintPreview(QPainter *painter, const QRect &rect, const CIMFavoriteItem &favorite,
        const CMessageItem &message) const;
    QImage thumbnailFor(const QString &favoriteId, const QString &taskId) const;

    CKxMyFavorTree *m_pView;
    mutable QHash<QString, QImage> m_thumbnails;
};

// The favourites list: single selection, no header, a context menu with one action, remove,
// which asks the server to delete the favourite of the remembered row.
class CKxMyFavorTree : public QTreeView
{
    Q_OBJECT
public:
    explicit CKxMyFavorTree(QWidget *parent = nullptr);
    ~CKxMyFavorTree() override;

    // The row the remove action works on; set by painting a selected row and by the menu.
    QModelIndex rememberedIndex() const { return m_remembered; }
    void setRememberedIndex(const QModelIndex &index) { m_remembered = index; }
    CKxMenu *menu() const { return m_pMenu; }

    static QStandardItem *findFavoriteRow(QStandardItemModel *model, const QString &favoriteId);
    static void removeFavoriteRow(QStandardItemModel *model, const QString &favoriteId);

signals:
    void DeleteClicked();

public slots:
    void SLOT_RemoveAction();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    CKxMenu *m_pMenu = nullptr;
    QAction *m_pRemoveAction = nullptr;
    QPersistentModelIndex m_remembered;
};
