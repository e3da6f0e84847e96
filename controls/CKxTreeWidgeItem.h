#pragma once

#include "controls/KxControlsGlobal.h"

#include <QWidget>

// A plain widget of a list built of widgets, reporting the pointer entering and leaving it.
class KXCONTROLS_EXPORT CKxTreeWidgeItem : public QWidget
{
    Q_OBJECT
public:
    explicit CKxTreeWidgeItem(QWidget *parent = nullptr);

signals:
    void mouse_enter(QWidget *item);
    void mouse_leave(QWidget *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
