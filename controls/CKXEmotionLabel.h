#pragma once

#include "controls/CKXClickLabel.h"

class QMovie;
class QPixmap;

// A fixed-size click label that plays its animation while the pointer is over it and shows its
// still picture otherwise.
class KXCONTROLS_EXPORT CKXEmotionLabel : public CKXClickLabel
{
    Q_OBJECT
public:
    // width, height: the label's fixed size in pixels.
    CKXEmotionLabel(int width, int height, QWidget *parent = nullptr);
    ~CKXEmotionLabel() override;

    // Both take ownership; a picture is shown at once, a movie only from start().
    void SetMovie(QMovie *movie);
    void SetPixmap(QPixmap *pixmap);
    void start();
    void stop();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QMovie *m_pMovie = nullptr;
    QPixmap *m_pPixmap = nullptr;
};
