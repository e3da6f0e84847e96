#pragma once

#include "controls/CKxLabel.h"

class QContextMenuEvent;

// A label that reports clicks and the pointer entering and leaving it. Presses are left to the
// widget below, so a list under the label still selects.
class KXCONTROLS_EXPORT CKXClickLabel : public CKxLabel
{
    Q_OBJECT
public:
    explicit CKXClickLabel(QWidget *parent = nullptr);

signals:
    void clicked();
    void enter();
    void leave();
    // A right-button release; the event is always null.
    void showcontextMenu(QContextMenuEvent *event);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
