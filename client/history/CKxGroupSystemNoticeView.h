#pragma once

#include <QItemDelegate>
#include <QListView>
#include <QRect>

class CKxGroupSystemNoticeItem;
class CKxGroupSystemNoticeModel;

// Paints a team notice card: photo, title (the team or the person with position and
// department), time, main text, the answer's status and, while it waits, the agree and reject
// actions. Every text is drawn as plain text.
class CKxGroupSystemNoticeDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit CKxGroupSystemNoticeDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

    // The texts of a card, as painted.
    static QString mainText(const CKxGroupSystemNoticeItem &notice);
    static QString statusText(const CKxGroupSystemNoticeItem &notice);
};

// The list of the notices window. A left click on a waiting card's agree or reject action
// sends the team command at once and changes the card; the pointer turns into a hand over them.
class CKxGroupSystemNoticeView : public QListView
{
    Q_OBJECT
public:
    explicit CKxGroupSystemNoticeView(QWidget *parent = nullptr);

    static QRect AgreeArea(const QRect &row);
    static QRect RejectArea(const QRect &row);
    void AgreeNotice(CKxGroupSystemNoticeItem *notice);
    void RejectNotice(CKxGroupSystemNoticeItem *notice);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CKxGroupSystemNoticeItem *pendingAt(const QPoint &pos, QRect *row) const;
};
