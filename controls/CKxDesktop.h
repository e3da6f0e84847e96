#pragma once

#include "controls/KxControlsGlobal.h"

#include <QDialog>

class QFrame;

// The drop overlay of a tree list whose rows are dragged out: an almost invisible window over
// the whole desktop, shown behind the application's window while a drag runs, so that a drop
// anywhere outside the window lands here. It hides on a drop or when the drag leaves it.
class KXCONTROLS_EXPORT CKxDesktop : public QDialog
{
    Q_OBJECT
public:
    explicit CKxDesktop(QWidget *parent = nullptr);

signals:
    void dropItem(const QString &strJID);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QFrame *m_pFrame;
};
