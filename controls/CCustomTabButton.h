#pragma once

#include "controls/KxControlsGlobal.h"

#include <QLabel>

class CKxPushButtonEx;
class QVBoxLayout;

// One tab of CKxTabWidget: a label hosting the checkable tab button, with an orange marker dot
// at the button's top-right corner and a triangular arrow under the button of the selected tab.
// The label's own text is kept but never painted.
class KXCONTROLS_EXPORT CCustomTabButton : public QLabel
{
    Q_OBJECT
public:
    explicit CCustomTabButton(QWidget *parent = nullptr);

    CKxPushButtonEx *getButton() const { return m_pButton; }
    int getIndex() const { return m_nIndex; }
    void setIndex(int index) { m_nIndex = index; }
    // The label's own text.
    void setText(const QString &text);
    void setShowFlag(bool show);
    bool showFlag() const { return m_bShowFlag; }
    void setArrowVisible(bool visible);
    // The arrow: a triangle pointing up, `size` big, drawn by borders in arrowColor on a side
    // colour (transparent for a triangle), bottomMargin pixels above the tab's bottom.
    void setArrowImage(
        const QString &sideColor, const QString &arrowColor, QSize size, int bottomMargin);
    // Null until setArrowImage.
    QLabel *arrow() const { return m_pArrow; }

    // Shrinks the tab to 0 x 1 pixels, or gives it back the size limits it had before.
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_bCollapsed; }

signals:
    void clicked(int nIndex);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void slot_ButtonClick();

private:
    bool m_bShowFlag = false;
    int m_nIndex = 0;
    CKxPushButtonEx *m_pButton = nullptr;
    QLabel *m_pArrow = nullptr;
    QVBoxLayout *m_pLayout = nullptr;
    bool m_bCollapsed = false;
    QSize m_savedMinimum;
    QSize m_savedMaximum;
};
