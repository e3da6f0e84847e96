#pragma once

#include "KxX11Input.h"

#include "CGallerySkin.h"
#include "controls/CKxControls.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace kxtest {

// The start of every gallery test: an X server with XTest, the look of the UI factor (the
// caller's GalleryLookSettings puts it back) and the skin painted for it. Call it under
// ASSERT_NO_FATAL_FAILURE.
inline void setUpGallery(const X11Input &input, double factor, std::unique_ptr<CGallerySkin> &skin)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(input.isValid()) << "no X server with XTest";
    CKxControls::setUIFactor(factor);
    CKxControls::setFontSize(qRound(12 * factor));
    skin = std::make_unique<CGallerySkin>(factor);
    ASSERT_TRUE(skin->isValid());
}

} // namespace kxtest
