#pragma once

#include "controls/KxControlsGlobal.h"

#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QStringList>
#include <QTreeView>

#include <memory>

class CKxDesktop;
class CKxTreeListItem;
class CKxTreelistDelegate;
class CTreeModel;
class QTimeLine;

// The tree view behind the client's lists. It owns its painter and its model; the client fills
// the model with rows whose row data tell the painter what to draw. On top of QTreeView: hover
// tracking that marks rows, head photos and row buttons (and optionally enlarges the hovered row
// and its neighbours), check boxes and expansion on a left click, no expansion on a double click,
// key handling, a signal for every pointer action, an endless head-photo animation, scroll-bar
// and background sheets, and dragging rows out of the list onto a drop overlay.
class KXCONTROLS_EXPORT CKxTreelist : public QTreeView
{
    Q_OBJECT
public:
    // A key point of an animation curve.
    struct Pair
    {
        double step; // 0 to 1
        double value;
    };

    explicit CKxTreelist(QWidget *parent = nullptr);
    // With header texts; the horizontal scroll bar keeps the framework's policy and the
    // painter's edit signals are not relayed.
    explicit CKxTreelist(const QStringList &headers, QWidget *parent = nullptr);
    ~CKxTreelist() override;

    int getRootIndexRowCount() const;
    CKxTreeListItem *getRootItem() const;
    // A style-sheet colour such as "rgba(0,0,0,0)"; rounded gives the bottom-right corner a
    // radius of 4.
    void setBackGroundColor(const QString &color, bool rounded);
    void setScrollbarColor(const QString &handleColor, const QString &trackColor);
    void setHorizonScrollbar(bool on);
    // Starts (a new) or stops the endless head-photo animation.
    void setItemIconAnimate(bool on);
    void setEditBg(const QString &image);
    void setHeadphotoTextMargin(int margin);
    void setAcceptAllDrop(bool on);
    void setMouseHoverRowChange(bool on);
    bool getMouseHoverRowChange() const;
    void setMoveIndexByKey(bool on);
    void setMouseClick(bool on);
    bool getMouseClick() const;

    // The first JID a drag carries; empty without one.
    static QString getJIDFromMineDate(const QDropEvent *event);
    static QString getJIDFromMineDate(const QMimeData *mime);
    // The piecewise-linear value of a curve at a step; `fallback` without points.
    static double linearValueForStep(double step, const QList<Pair> &points, double fallback);
    // The animation offsets at a step, unrounded.
    QPointF posAt(double step) const;

    CKxTreelistDelegate *treeDelegate() const { return m_delegate; }
    CTreeModel *treeModel() const { return m_model; }
    CKxDesktop *dropOverlay() const { return m_desktop; }

    void doItemsLayout() override;

signals:
    void mouseRelease(const QModelIndex &index);
    void mouseMove(const QModelIndex &index);
    void mouseRClickRelease(const QModelIndex &index);
    void doubleClick(const QModelIndex &index);
    void contactsExClicked(const QModelIndex &index);
    void checkBoxClicked(const QModelIndex &index);
    void editFinish(const QModelIndex &index);
    void preEditFinish(const QModelIndex &index);
    void leaveEvent();
    void mouseMoveHeadPhoto(const QModelIndex &index, bool enter, QRect rect);
    void dragItem(const QString &strJID, const QString &strGroupID);
    void dragItemOut(const QString &strJID);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    // While a layout runs, the options of its first row serve every row it measures.
    QStyleOptionViewItem viewOptions() const override;
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private slots:
    void iconAniamte(qreal step);
    void onEditFinish(const QModelIndex &index);
    void onPreEditFinish(const QModelIndex &index);
    void onDeskTopDropItem(const QString &strJID);

private:
    void Init(const QStringList &headers);
    void setHeadviewStringList(const QStringList &headers);
    bool isCurrentPosInRect(const QPoint &pos, const QRect &area, const QModelIndex &index) const;
    void resetMouseHoverStatus(const QModelIndex &index);
    void setMouseHoverStatus(const QModelIndex &index);
    void toggleExpand(const QModelIndex &index);
    void recoverExpandItem();
    // The list's own area on the screen.
    QRect globalArea() const;

    CKxTreelistDelegate *m_delegate = nullptr;
    CTreeModel *m_model = nullptr;
    QTimeLine *m_iconTimeLine = nullptr;
    bool m_horizonScrollbar = false;
    bool m_moveIndexByKey = true;
    QList<Pair> m_xKeyPoints;
    QList<Pair> m_yKeyPoints;
    QPoint m_preMouseHoverPos { -1, -1 };
    bool m_mouseHoverRowChange = false;
    bool m_acceptAllDrop = false;
    CKxDesktop *m_desktop = nullptr;
    bool m_mouseClick = false;
    // The options of the layout under way: kept from its first row to its end, and dropped at
    // any event the view or its viewport gets meanwhile.
    int m_layoutDepth = 0;
    mutable std::unique_ptr<QStyleOptionViewItem> m_layoutOptions;
};
