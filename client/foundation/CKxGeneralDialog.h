#pragma once

#include "controls/CKxDialog.h"
#include "foundation/CUIEventListener.h"

#include <QColor>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>

#include <vector>

class CKxPushButton;
class QWindow;

// The system buttons of a window's title bar; the first argument of CKxGeneralDialog is a bit
// set of them.
enum KX_SYSTEM_BUTTON {
    KX_SYSTEM_BUTTON_CLOSE = 1,
    KX_SYSTEM_BUTTON_MAXIMIZE = 2,
    KX_SYSTEM_BUTTON_MINIMIZE = 4,
    KX_SYSTEM_BUTTON_PIN = 8,
};

// The base of nearly every top-level window of the client: the widget library's frameless
// dialog with the client's title (logo, text, system buttons), an optional painted frame (a
// drop shadow, a skin-coloured body with header and footer bands around a white content area),
// maximising within the work area, hide-on-close, saving of the window's place, and the UI
// event queue's skin changes. Sizes follow the UI factor. GUI thread.
class CKxGeneralDialog : public CKxDialog, public CUIEventListener
{
    Q_OBJECT
public:
    // buttons: KX_SYSTEM_BUTTON bits; width 0 and height 0 give 100 x 80; background: a picture
    // stretched under the window (not painted mode); header and footer heights in pixels of the
    // painted frame; alternativeButtonImages non-zero: the "2" pictures of the system buttons.
    CKxGeneralDialog(int buttons, QWidget *parent, int width, int height, const QString &background,
        bool paintedFrame, int headerHeight, int footerHeight, int alternativeButtonImages,
        bool showTitle);
    // Leaves the UI event queue, then emits sigDelete.
    ~CKxGeneralDialog() override;

    virtual bool IsTopMost();
    virtual void SetHideOnClose(bool hide);
    // Each takes away (or puts back) what the constructor connected to that button; nothing
    // without the button.
    virtual void DisconnectPinButton();
    virtual void DisconnectMinButton();
    virtual void DisconnectMaxButton();
    virtual void DisconnectCloseButton();
    virtual void ConnectPinButton();
    virtual void ConnectMinButton();
    virtual void ConnectMaxButton();
    virtual void ConnectCloseButton();
    // Painted mode: the body in the skin colour and the title text white on a dark skin,
    // "#303030" on a light one. Nothing otherwise.
    virtual void UpdateSkinColors();

    void OnSkinChanged() override { UpdateSkinColors(); }

    // Painted mode only: the content area's colour, and the header band's height.
    void SetBackgroundColor(const QColor &color);
    void SetHeaderHeight(int height);
    // Laid out as maximised: no shadow border, the bands over the whole window.
    void SetMaximizedMargins(bool maximized);
    // The maximise button's picture and tool tip for the state it leads to.
    void UpdateMaxButton(bool showMaximize);
    // A system button of 30 x 30 (times the UI factor) with the pictures of its kind.
    CKxPushButton *CreateSystemButton(int kind, QWidget *parent = nullptr);
    void RetranslateUi();
    // Painted mode: where the border pieces and the bands go for a window of that size.
    void CalcBorderRects(int width, int height);

    // The key the window's place is saved under while a user is signed in; empty: not saved.
    void SetPositionKey(const QString &key) { m_strPositionKey = key; }
    // Maximised by the desktop, or by slot_MaxRestore and still filling what it gave the window.
    bool IsMaximizedWindow() const;
    QString GetPositionKey() const { return m_strPositionKey; }
    bool IsHideOnClose() const { return m_bHideOnClose; }
    bool IsPaintedFrame() const { return m_bPaintedFrame; }

    CKxPushButton *GetPinButton() const { return m_pPinButton; }
    CKxPushButton *GetMinButton() const { return m_pMinButton; }
    CKxPushButton *GetMaxButton() const { return m_pMaxButton; }
    CKxPushButton *GetCloseButton() const { return m_pCloseButton; }
    // The painted bands, in the window's coordinates.
    QRect GetHeaderRect() const { return m_headerRect; }
    QRect GetContentRect() const { return m_contentRect; }
    QRect GetFooterRect() const { return m_footerRect; }
    QRect GetInnerRect() const { return m_innerRect; }
    QColor GetSkinColor() const { return m_skinColor; }
    QColor GetContentColor() const { return m_contentColor; }

signals:
    void sigDelete();

public slots:
    void slot_MaxRestore();
    void slot_DialogPin();
    void slot_Close();
    void slot_MaxMoveRestore();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void changeEvent(QEvent *event) override;

    CKxPushButton *m_pPinButton = nullptr;
    CKxPushButton *m_pMinButton = nullptr;
    CKxPushButton *m_pMaxButton = nullptr;
    CKxPushButton *m_pCloseButton = nullptr;
    int32_t m_nAltButtonImages = 0;
    bool m_bTopMost = false;
    bool m_bHideOnClose = false;
    QString m_strPositionKey;
    int32_t m_nNormalWidth = -1;
    int32_t m_nNormalHeight = -1;
    bool m_bPaintedFrame = false;
    QPixmap m_bgPixmap;
    QRect m_borderTargetRects[8];
    QRect m_borderSourceRects[8];
    QRect m_headerRect;
    QRect m_contentRect;
    QRect m_footerRect;
    QRect m_innerRect;
    int32_t m_nHeaderHeight = 0;
    int32_t m_nFooterHeight = 0;
    QColor m_skinColor;
    QColor m_headerColor;
    QColor m_contentColor;
    QColor m_footerColor;
    bool m_bMaximizedMargins = false;
    bool m_bEscapeCloses = true;

private:
    void updatePinButton();
    // Saves the window's place under the position key while a user is signed in.
    void savePosition();
    // The window's native window came (or was made again): known by its id from now on, and
    // its keyboard and mouse input stamped.
    void adoptNativeWindow();
    // Fills a band with its colour and squares the chosen corners.
    void fillBand(QPainter &painter, const QRect &band, const QColor &color, bool squareTop,
        bool squareBottom, bool squareTopLeft) const;

    // Where slot_MaxRestore found the window before maximising it, and where it put it.
    QRect m_normalGeometry;
    QRect m_maximizedGeometry;
    QPointer<QWindow> m_pStampedWindow;
    std::vector<QMetaObject::Connection> m_pinConnections;
    std::vector<QMetaObject::Connection> m_minConnections;
    std::vector<QMetaObject::Connection> m_maxConnections;
    std::vector<QMetaObject::Connection> m_closeConnections;
};
