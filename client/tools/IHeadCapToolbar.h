#pragma once

#include <QImage>

// Who receives the head photo cut out in a CHeadCapture: the change-photo dialogs.
class IHeadCapToolbar
{
public:
    virtual ~IHeadCapToolbar() = default;
    // The crop, fitting 120 x 120 pixels with the crop's aspect ratio.
    virtual void onImageCropped(QImage image) = 0;
};
