#pragma once

#include <QProgressBar>
#include <QString>

class QImage;
class QPainter;

// A progress bar drawn from a track and a fill picture, each stretched in three parts (its
// caps keep their width), with up to three texts on it: left, centre and right.
class CKxProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit CKxProgressBar(QWidget *parent = nullptr);
    ~CKxProgressBar() override;

    void setLeftText(const QString &text);
    void setCenterText(const QString &text);
    void setRightText(const QString &text);
    QString leftText() const { return m_strLeftText; }
    QString centerText() const { return m_strCenterText; }
    QString rightText() const { return m_strRightText; }

    // Draws the picture over the span [x, x + width) at the top, its caps (cap pixels each)
    // unscaled and its middle stretched.
    static void drawStretched(QPainter &painter, const QImage &image, int x, int width, int cap);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_strLeftText;
    QString m_strCenterText;
    QString m_strRightText;
    QImage *m_pTrackImage = nullptr;
    QImage *m_pFillImage = nullptr;
};
