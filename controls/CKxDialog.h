#pragma once

#include "controls/CKxBaseDlg.h"
#include "controls/KxControlsGlobal.h"

#include <functional>

class CKXFrame;
class CKxLabel;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;

// The frameless, translucent base of every window: a background frame holding a title frame and
// a content frame, each skinned with an image or a colour, which move the window when dragged and
// resize it from its edges. The image and colour setters only store their values;
// setAllStyleSheet applies them.
class KXCONTROLS_EXPORT CKxDialog : public CKxBaseDlg
{
    Q_OBJECT
public:
    // width 0 means 100, height 0 means 80; without a title the title frame stays empty.
    explicit CKxDialog(
        QWidget *parent = nullptr, int width = 0, int height = 0, bool hasTitle = true);
    ~CKxDialog() override;

    virtual void SetDialogBackgroundImage(
        const QString &image, int left, int right, int top, int bottom);
    virtual void SetDialogBackgroundImage(const QString &image, int border);
    virtual void SetDialogBackgroundColor(const QString &color);
    // Free style text for the background frame.
    virtual void SetDialogBackgroundAttach(const QString &sheet);
    virtual void SetDialogTitleImage(
        const QString &image, int left, int right, int top, int bottom);
    virtual void SetDialogTitleImage(const QString &image, int border);
    virtual void SetDialogTitleColor(const QString &color);
    virtual void SetDialogClientImage(
        const QString &image, int left, int right, int top, int bottom);
    virtual void SetDialogClientImage(const QString &image, int border);
    virtual void SetDialogClientColor(const QString &color);
    virtual void SetResizeable(bool resizable);
    virtual void SetMovable(bool movable);
    virtual void SetShowTitle(bool show);
    virtual void SetTitle(const QString &title);
    // Does nothing: the client puts its own logo into the title layout.
    virtual void SetTitleLogo(const QPixmap &logo);
    virtual void SetTitleFormat(
        const QString &color, const QString &fontFamily, int fontSize, bool bold);
    virtual void SetTitleBarHeight(int height);
    // The title bar's layouts; null for a dialog without a title.
    virtual QHBoxLayout *GetTitleLayout();
    virtual QVBoxLayout *GetTitleParentLayout();
    virtual QHBoxLayout *GetSystemBtnLayout();
    virtual QVBoxLayout *GetSystemBtnParentLayout();
    // Puts the client's widget or layout into the content frame, filling it in the directions
    // asked and centred in the others. Later calls add to the same row.
    virtual void SetContentWidget(QWidget *widget, bool fillHorizontally, bool fillVertically);
    virtual void SetContentLayout(QLayout *layout, bool fillHorizontally, bool fillVertically);
    // Moves to pos, sets the modality, runs the entrance and shows; a non-modal popup becomes a
    // frameless pop-up that closes on a click outside it. Returns 0.
    virtual int ShowVLDlg(bool modal, QPointF pos, VL_DLG_SHOW_ANIMATION animation, bool popup);
    // As above where the dialog is, then brings it to the front.
    virtual int ShowVLDlg(bool modal, VL_DLG_SHOW_ANIMATION animation, bool popup);
    virtual void SetConentFrameMoveable(bool movable);
    virtual void SetPosLimit(int top, int bottom, int left, int right);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // Applies the stored images and colours to the three frames.
    void setAllStyleSheet();

    // The skin of one frame.
    struct FrameSkin
    {
        QString image;
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
        QString color;

        void setImage(const QString &path, int l, int r, int t, int b)
        {
            image = path;
            left = l;
            right = r;
            top = t;
            bottom = b;
        }
    };

    FrameSkin m_background;
    QString m_strBackgroundAttach;
    FrameSkin m_title;
    FrameSkin m_client;
    bool m_bResizeable = true;
    CKXFrame *m_pBackgroundFrame = nullptr;
    QVBoxLayout *m_pDialogLayout = nullptr;
    QVBoxLayout *m_pBackgroundLayout = nullptr;
    CKXFrame *m_pTitleFrame = nullptr;
    QHBoxLayout *m_pTitleBarLayout = nullptr;
    QVBoxLayout *m_pTitleParentLayout = nullptr;
    QHBoxLayout *m_pTitleLayout = nullptr;
    bool m_bShowTitle = true;
    CKxLabel *m_pLogoLabel = nullptr;
    CKxLabel *m_pTitleLabel = nullptr;
    QVBoxLayout *m_pSystemBtnParentLayout = nullptr;
    QHBoxLayout *m_pSystemBtnLayout = nullptr;
    CKXFrame *m_pContentFrame = nullptr;
    QVBoxLayout *m_pContentLayout = nullptr;
    QHBoxLayout *m_pInnerContentLayout = nullptr;
    bool m_bFillHorizontally = false;
    bool m_bFillVertically = false;
    bool m_bMovable = true;
    bool m_bFiltersInstalled = false;
    bool m_bHasTitle = true;

private:
    void buildTitleBar();
    void placeContent(
        const std::function<void(QHBoxLayout *)> &add, bool fillHorizontally, bool fillVertically);
    void applySkin(CKXFrame *frame, const FrameSkin &skin, const QString &attach);
    void installFilters(QWidget *widget);
    int showDialog(bool modal, VL_DLG_SHOW_ANIMATION animation, bool popup);
};
