/*
 * Fits a picture file into the label and offers events to the library's tooltip code before QLabel
 * handles them.
 */
#include "controls/CKxImage.h"

#include "controls/ControlsLog.h"
#include "controls/KxToolTip.h"

#include <QImage>
#include <QPixmap>

CKxImage::CKxImage(QWidget *parent)
    : QLabel(parent)
{
}

void CKxImage::SetImage(const QString &path)
{
    QImage image;
    if (!image.load(path)) {
        qCDebug(lcKxControls) << "image label: cannot read" << path;
        return;
    }
    // Scaled once, for the current size: 200x100 in a 100x100 label becomes 100x50, and a later
    // resize does not redo it.
    setPixmap(
        QPixmap::fromImage(image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool CKxImage::event(QEvent *event)
{
    if (KxControls::showOwnToolTip(this, event))
        return true;
    return QLabel::event(event);
}
