#pragma once

#include "controls/KxControlsGlobal.h"

#include <QLabel>

// A label that shows a picture file scaled to the label's size.
class KXCONTROLS_EXPORT CKxImage : public QLabel
{
    Q_OBJECT
public:
    explicit CKxImage(QWidget *parent = nullptr);

    // Shows the file scaled to the label's current size, keeping its aspect ratio; a file that
    // cannot be read leaves the label as it was.
    void SetImage(const QString &path);

protected:
    bool event(QEvent *event) override;
};
