#pragma once

#include "controls/CKxButton.h"
#include "controls/KxControlsGlobal.h"

#include <QToolButton>
#include <QVariant>

// A tool button (text under its icon) styled through the CKxButton mix-in and painted with the
// opacity held in its property "vlButtonAlpha".
class KXCONTROLS_EXPORT CKxToolButton : public QToolButton, public CKxButton
{
    Q_OBJECT
public:
    explicit CKxToolButton(QWidget *parent = nullptr);

    // Composes the style sheet and applies it.
    void SetStyleToControl() override;
    // Stores the opacity; it shows at the next repaint.
    void SetButtonAlpha(double alpha);

public slots:
    void AnimationValueChange(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;
};
