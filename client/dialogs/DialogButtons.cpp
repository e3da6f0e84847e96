/*
 * Builds the dialogs' rounded buttons; the caller places the button in a layout, connects it and
 * gets it back already sized and labelled.
 */
#include "dialogs/DialogButtons.h"

#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"

#include <QRect>

namespace KxDialogs {

CUIPushButton *makeRoundButton(
    QWidget *parent, int colorType, const QSize &size, const QString &text)
{
    // Integer division: a height of 24 gives a radius of 12, and an odd 25 gives 12 as well.
    const int radius = size.height() / 2;
    auto *button = new CUIPushButton(parent, colorType, KxClient::skinStyle()->getFontSize(),
        QRect(radius, radius, radius, radius));
    button->setFixedSize(size);
    button->setText(text);
    return button;
}

} // namespace KxDialogs
