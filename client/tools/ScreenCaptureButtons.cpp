/*
 * Builds the icon buttons and separator pictures for the capture toolbars. Both builders turn a
 * bare picture name into a skin path through capturePicture and take sizes in unscaled pixels,
 * which scaled converts at the UI factor. The widgets are handed back to the caller with the given
 * parent as their Qt owner.
 */
#include "tools/ScreenCaptureButtons.h"

#include "controls/CKxLabel.h"
#include "controls/CKxPushButtonEx.h"
#include "shell/CAppInstance.h"
#include "tools/ScaledPixels.h"

#include <QIcon>

namespace kxtools {

QString capturePicture(const QString &name)
{
    return CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/ScreenCapture"), QStringLiteral("/ScreenCapture/") + name);
}

CKxPushButtonEx *makeCaptureButton(
    QWidget *parent, const QString &picture, int side, bool checkable)
{
    auto *button = new CKxPushButtonEx(parent);
    button->setCheckable(checkable);
    button->setFixedSize(scaled(side), scaled(side));
    // Two unscaled pixels less than the button leave room for the frame on both sides: side 30 at
    // a factor of 1.5 gives a 45 pixel button with a 42 pixel icon.
    button->setIconSize(QSize(scaled(side - 2), scaled(side - 2)));
    const QString frame = QStringLiteral("border-width: 1px; border-style: solid; border-radius: "
                                         "2px; border-color: rgb(157, 159, 160);");
    // These three states share the visible frame. Its width equals that of the clear frame at
    // rest, so the content keeps its place when the state changes.
    for (VL_BTN_STATE state : { VL_BTN_HOVER, VL_BTN_PRESSED, VL_BTN_CHECKED })
        button->SetOtherSheet(state, frame);
    // At rest the frame is there but clear: without a border of its own the button is drawn by
    // the platform style, which paints a clear background black.
    button->SetOtherSheet(VL_BTN_NORMAL,
        QStringLiteral("border-width: 1px; border-style: solid; border-radius: 2px; "
                       "border-color: rgba(0,0,0,0);"));
    button->SetButtonBGStyleSheet(
        VL_BTN_NORMAL, QStringLiteral("background-color: rgba(0,0,0,0);"));
    button->SetButtonBGStyleSheet(
        VL_BTN_HOVER, QStringLiteral("background-color: rgba(0,0,0,10);"));
    button->SetButtonBGStyleSheet(
        VL_BTN_PRESSED, QStringLiteral("background-color: rgba(0,0,0,30);"));
    button->SetButtonBGStyleSheet(
        VL_BTN_CHECKED, QStringLiteral("background-color: rgba(0,0,0,30);"));
    const QIcon icon(capturePicture(picture));
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED, VL_BTN_CHECKED })
        button->SetButtonIcon(state, icon);
    button->ReloadButtonIcon();
    return button;
}

CKxLabel *makeCaptureSeparator(QWidget *parent, const QString &picture, int width, int height)
{
    auto *label = new CKxLabel(parent);
    label->setStyleSheet(QStringLiteral("QLabel { background-color : rgba(0,0,0,0);}"));
    label->setPixmap(QPixmap(capturePicture(picture)));
    // The picture is stretched to the fixed size below, whatever its own proportions are.
    label->setScaledContents(true);
    label->setFixedSize(scaled(width), scaled(height));
    return label;
}

} // namespace kxtools
