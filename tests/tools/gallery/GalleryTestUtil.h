#pragma once

// Shared by the gallery's tests.

#include "controls/CKxControls.h"

#include <QString>

#include <string>

namespace kxtest {

// Puts the library's look settings back after the test.
struct GalleryLookSettings
{
    QString font = CKxControls::getFontName();
    int size = CKxControls::getFontSize();
    double factor = CKxControls::getUIFactor();
    ~GalleryLookSettings()
    {
        CKxControls::setFontName(font);
        CKxControls::setFontSize(size);
        CKxControls::setUIFactor(factor);
    }
};

inline std::string text(const QString &s)
{
    return s.toStdString();
}

} // namespace kxtest
