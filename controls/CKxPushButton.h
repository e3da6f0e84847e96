#pragma once

#include "controls/CKxButton.h"
#include "controls/KxControlsGlobal.h"

#include <QPushButton>
#include <QVariant>

// A push button styled through the CKxButton mix-in and painted with the opacity held in its
// property "vlButtonAlpha".
class KXCONTROLS_EXPORT CKxPushButton : public QPushButton, public CKxButton
{
    Q_OBJECT
public:
    explicit CKxPushButton(QWidget *parent = nullptr);

    // Composes the style sheet and applies it.
    void SetStyleToControl() override;
    // Stores the opacity; it shows at the next repaint.
    void SetButtonAlpha(double alpha);

signals:
    void SigtoolTip();
    void buttonPressEvent();

public slots:
    void AnimationValueChange(const QVariant &value);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
