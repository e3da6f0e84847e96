#pragma once

#include "updater/skin/IxSkinCtrl.h"

#include <QString>

// The label and picture: a still image, an animated GIF or a text.
class IxSkinStatic : public virtual IxSkinCtrl
{
public:
    // Replaces the picture (release: the image cache may free the old still image); 1.
    virtual int SetImage(const QString &path, bool release) = 0;
    // The string format flags of the text; 1.
    virtual int SetFormatFlags(int flags) = 0;
};
