#pragma once

#include "controls/KxControlsGlobal.h"

#include <QDialog>
#include <QPointF>
#include <QString>

class QFrame;
class QVBoxLayout;

// Which side of the pop-up carries the arrow, and so where the pop-up lies from its point.
enum POPUP_ARROW_DIRECT {
    POPUP_ARROW_NONE = 0, // no arrow; the top-left corner at the point
    POPUP_ARROW_LEFT = 1, // right of the point, centred vertically
    POPUP_ARROW_RIGHT = 2, // left of the point, centred vertically
    POPUP_ARROW_TOP = 3, // below the point, centred horizontally
    POPUP_ARROW_BOTTOM = 4, // above the point, centred horizontally
};

// The speech-bubble pop-up the calendar, the emotion picker and the information cards derive
// from: a frameless translucent dialog of a skinned content frame, which the derived window
// fills through the content layout, and an arrow picture on one side, placed so that the arrow
// points at a screen point. It has no layout of its own: it sizes and places both frames itself.
class KXCONTROLS_EXPORT CKXBubblePopup : public QDialog
{
    Q_OBJECT
public:
    explicit CKXBubblePopup(QWidget *parent = nullptr);

    // Places the pop-up for pos (global) and shows it: as an application-modal window, or as a
    // frameless pop-up that closes on a click outside it. Brings it to the front. Returns 0.
    virtual int ShowPopup(bool modal, QPointF pos);
    virtual QVBoxLayout *GetContentLayout();

    // The pictures of directions 1 to 4; resets the arrow offset. The arrow size is read again
    // only when the direction changes.
    void SetArrowImage(
        const QString &left, const QString &right, const QString &top, const QString &bottom);
    // The same direction again changes nothing.
    void SetArrowDirect(POPUP_ARROW_DIRECT direction);
    // Moves the arrow at right angles to its side: away from the content for directions 1, 3
    // and 4, toward it for direction 2.
    void SetArrowOffset(int offset);
    void SetBackGround(const QString &image, const QString &color, int width);
    void SetBackColorGround(const QString &color, int width);
    // ShowPopup, not modal, at the point of the last ShowPopup ((0, 0) before the first).
    void ShowInLastPos();

    POPUP_ARROW_DIRECT arrowDirection() const { return m_eDirection; }
    QSize arrowSize() const { return QSize(m_nArrowWidth, m_nArrowHeight); }
    QFrame *contentFrame() const { return m_pContentFrame; }
    // Null until the first placement with a direction.
    QFrame *arrowFrame() const { return m_pArrowFrame; }

signals:
    void PopupClosed(CKXBubblePopup *pDialog);

protected:
    void closeEvent(QCloseEvent *event) override;

    // Places the frames and the window for pos; for derived windows that show themselves.
    void preShowCaculate(bool modal, QPointF pos);
    // Sizes and places the content frame beside the arrow.
    void CalAllFramePos();
    // True exactly while ShowPopup runs: the pop-up hides and shows again while its window
    // flags change, which a derived window's hide handling can tell apart from a real hide.
    bool isInShowPopup() const { return m_bInShowPopup; }

private:
    // The content frame's sheet from a template of %1 the border (picture or colour), %2 its
    // width, %3 the frame's name and %4 the colour; the margins follow the width.
    void setContentSkin(
        const QString &sheet, const QString &border, const QString &color, int width);

    QVBoxLayout *m_pOuterLayout = nullptr;
    QFrame *m_pContentFrame = nullptr;
    QVBoxLayout *m_pContentLayout = nullptr;
    POPUP_ARROW_DIRECT m_eDirection = POPUP_ARROW_NONE;
    int m_nArrowWidth = 0;
    int m_nArrowHeight = 0;
    int m_nArrowOffset = 0;
    QFrame *m_pArrowFrame = nullptr;
    QString m_strArrowImages[4];
    int m_nBorderWidth = 0;
    QPointF m_lastPos;
    bool m_bInShowPopup = false;
};
