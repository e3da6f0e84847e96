#pragma once

#include "controls/CKxTreeListData.h"
#include "controls/KxControlsGlobal.h"

#include <QPointer>
#include <QStyledItemDelegate>

class CKxContactsTreeListData;

// The unread count of a row as its badge shows it: the number, or "99+" above 99.
KXCONTROLS_EXPORT QString messageCountText(const CKxContactsTreeListData *row);

// The painter of every tree-list row. It picks a layout by the class of the row data, works out
// the draw state from the mouse, the selection and the expansion, and paints background, icons,
// head photos, texts, badges and buttons. Sizes are the row data's, images are drawn at half
// their size times the UI factor. It remembers where it last painted a head photo, an image
// button and a check box (x in viewport coordinates, y relative to the row) for the view's hit
// tests, and the horizontal scroll position the user dragged the organisation tree to.
class KXCONTROLS_EXPORT CKxTreelistDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CKxTreelistDelegate(QObject *parent = nullptr);
    ~CKxTreelistDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

    // The tree list it paints for (a scroll area); null is ignored.
    void setBindingWidget(QWidget *widget);
    void setHeadphotoTextMargin(int margin);
    void setItemMarginRight(int margin);
    void setItemNameInfoMargin(int margin);
    void setAnimateOffset(int x, int y);
    void setHeaderHeight(int height);
    int getHeaderHeight() const;
    void setEditBg(const QString &image);
    void setTimerUpdate(bool on);
    void setHorScrollbar(bool on);
    void setHorScrollValue(int value);
    void forceDrawUnExpand(bool on);
    QRect getCheckboxRect() const;
    QRect getContactsExRect() const;
    QRect getContactsHeadPhotoRect() const;

    // The row layouts, chosen by paint.
    void drawItemBg(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawBasic(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawCommon(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawContacts(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawContactsEx(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawGroup(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawOrg(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawConversation(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawHistory(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawMessageNotice(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

signals:
    void preEditFinish(const QModelIndex &index);
    void editFinish(const QModelIndex &index);

private slots:
    void slot_valueChanged(int value);
    void slot_sliderPressed();
    void slot_sliderMoved(int position);
    void slot_sliderReleased();

private:
    QSize drawIcon(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QSize drawCheckIcon(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QSize drawHeadPhoto(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QSize drawHeadPhoto2(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QSize drawMessage(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QSize drawTime(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QSize drawNameDetailInfo(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QSize drawName(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
        int alignment, QImage *image) const;
    QSize drawSignInfo(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index, int alignment) const;
    QSize drawExtSignInfo(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index, int alignment) const;
    KxTreeListState getDrawState(
        const QModelIndex &index, const QStyleOptionViewItem &option) const;
    KxTreeListState getCheckState(
        const QModelIndex &index, const QStyleOptionViewItem &option) const;
    KxTreeListState getImageDefaultState(const QModelIndex &index) const;

    // The name from `left` to the row's right edge, and the info text `gap` pixels after it.
    void drawNameAndInfo(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index, int left, int gap) const;
    // Shared by the two head-photo routines.
    QSize paintHeadPhoto(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index, bool stateImage) const;
    // The badge box of a row: int(18 f) high, widened for counts of 10 and more.
    QSize badgeBox(const CKxContactsTreeListData *row) const;
    // The effective row height the head photos fit into.
    int effectiveRowHeight(const CKxTreeListData *row, const QStyleOptionViewItem &option) const;

    int m_headPhotoTextMargin = 4;
    int m_itemMarginRight = 10;
    int m_nameInfoMargin;
    int m_animateX = 0;
    int m_animateY = 0;
    int m_headerHeight = 0;
    // Written while painting: where the last row that had the element painted it.
    mutable QRect m_contactsExRect;
    mutable QRect m_headPhotoRect;
    mutable QRect m_checkboxRect;
    QString m_editBg;
    bool m_timerUpdate = false;
    QPointer<QWidget> m_bindingWidget;
    bool m_horScrollbar = false;
    bool m_forceDrawUnExpand = false;
    int m_horScrollValue = 0;
    bool m_sliderPressed = false;
    bool m_sliderMoved = false;
};
