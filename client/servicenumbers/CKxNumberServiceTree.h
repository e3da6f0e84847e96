#pragma once

#include "servicenumbers/CSNRecords.h"

#include <QImage>
#include <QRect>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>
#include <memory>

// The list of service numbers of the add-friend dialog: each row shows the icon, title and
// summary and pill buttons, subscribe for a service number the user has not subscribed, view
// and unsubscribe for one the user has. The owner makes the view, model and delegate, joins
// them and appends the rows. GUI thread.

// One service number; its state changes at once on a toggle press.
class CKxNumberServiceTreeItem : public QStandardItem
{
public:
    enum State { Subscribed = 0, NotSubscribed = 1 };

    explicit CKxNumberServiceTreeItem(const CSNListItemInfo &info);
    ~CKxNumberServiceTreeItem() override;

    int m_nState = NotSubscribed;
    CSNListItemInfo m_info;
};

// Every row 280 x 70 (times the UI factor).
class CKxNumberServiceTreeModel : public QStandardItemModel
{
    Q_OBJECT
public:
    CKxNumberServiceTreeModel(int rows, int columns, QObject *parent);
    ~CKxNumberServiceTreeModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class CKxNumberServiceTree : public QTreeView
{
    Q_OBJECT
public:
    explicit CKxNumberServiceTree(QWidget *parent);
    ~CKxNumberServiceTree() override;

    // The pill buttons of a row of that rectangle.
    static QRect viewButtonRect(const QRect &row);
    static QRect toggleButtonRect(const QRect &row);

    // What the view button opens: the service-number chat window by default; tests record.
    using Opener = std::function<void(const QString &jid, int sid)>;
    static void setServiceNumberOpener(Opener opener);

signals:
    // For owners; the view itself never emits them.
    void CheckClicked(const QModelIndex &index);
    void DownloadClicked(const QModelIndex &index);
    void DeleteClicked(const QModelIndex &index);
    void DeleteClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class CKxNumberServiceTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CKxNumberServiceTreeDelegate(QObject *parent);
    ~CKxNumberServiceTreeDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

    const QImage &defaultIcon() const { return m_imgDefaultIcon; }
    const QImage *buttonImage() const { return m_pButtonImage.get(); }

    // Set by the owner; not owned.
    QTreeView *m_pView = nullptr;

private:
    QImage m_imgDefaultIcon;
    std::unique_ptr<QImage> m_pButtonImage;
};
