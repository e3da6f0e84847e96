#pragma once

#include "tools/CScreenCaptureRoot.h"

#include <QColor>

// A text typed on the capture. It can be typed into once, right after it was placed; when it
// loses the focus it becomes fixed and says so.
class CScreenCaptureText : public CScreenCaptureRoot
{
    Q_OBJECT
public:
    enum { Type = UserType + 3 };

    CScreenCaptureText();

    int itemKind() const override { return TextKind; }
    int type() const override { return Type; }

    // What new texts are written with: the size in points, as applied (already scaled).
    static void setDefaultSize(int points);
    static void setDefaultColor(const QColor &color);
    static int defaultSize();
    static QColor defaultColor();

signals:
    void lostFocus(CScreenCaptureText *item);

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
