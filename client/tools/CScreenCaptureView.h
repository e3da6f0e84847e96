#pragma once

#include <QGraphicsView>

// The view laid exactly over the chosen region that shows the drawing surface: white under the
// scene, no scroll bars.
class CScreenCaptureView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit CScreenCaptureView(QWidget *parent = nullptr);
};
