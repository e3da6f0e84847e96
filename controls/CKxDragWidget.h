#pragma once

#include "controls/KxControlsGlobal.h"

#include <QLabel>

// A plain label, used by the client as a framed pane.
class KXCONTROLS_EXPORT CKxDragWidget : public QLabel
{
    Q_OBJECT
public:
    explicit CKxDragWidget(QWidget *parent = nullptr);
};
