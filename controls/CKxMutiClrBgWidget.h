#pragma once

#include "controls/KxControlsGlobal.h"

#include <QColor>
#include <QList>
#include <QWidget>

// One horizontal band of a CKxMutiClrBgWidget.
struct MutiClrBgStruct
{
    QColor color;
    int height = 0; // pixels
};

// A widget that paints horizontal bands of colour from its top down, in list order; below the
// last band it stays unpainted.
class KXCONTROLS_EXPORT CKxMutiClrBgWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CKxMutiClrBgWidget(QWidget *parent = nullptr);

    // Keeps a copy; shown at the next repaint.
    void setBgClrList(const QList<MutiClrBgStruct> &bands);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<MutiClrBgStruct> m_bands;
};
