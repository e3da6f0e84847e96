#pragma once

#include <QSize>
#include <QString>

class CUIPushButton;
class QWidget;

namespace KxDialogs {

// A pill-shaped button of the dialogs (corner radius half its height) in the skin's font size:
// colour type 0 for the action, 2 for cancelling; the size already times the UI factor.
CUIPushButton *makeRoundButton(
    QWidget *parent, int colorType, const QSize &size, const QString &text);

} // namespace KxDialogs
