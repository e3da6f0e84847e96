#pragma once

// The surroundings of a test of the client's windows: an installation with the translations
// beside its program, the model hub, English texts, and the UI factor of the screen the test
// runs on (1.0 up to 1200 pixels of height, 1.5 above) and the widget library's font, as the
// program entry sets them.

#include "KxClientTestSupport.h"

#include <QColor>
#include <QString>

#include <gtest/gtest.h>

namespace kxclienttest {

// Sets the client's and the widget library's UI factor from the primary screen while it lives.
class ScreenFactor
{
public:
    ScreenFactor();
    ~ScreenFactor();
    double factor() const { return m_factor; }
    // Pixels times the factor, truncated, as the windows compute them.
    int operator()(double pixels) const { return int(pixels * m_factor); }

private:
    double m_factor = 1.0;
};

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Signs a user in to the hub (the skin colour and the saved window places are his).
    void signIn(const QString &skinColor = QString());
    // Changes the signed-in user's skin colour.
    static void setSkinColor(const QString &color);

    ClientInstallation install;
    ScreenFactor f;

private:
    QString m_savedFontName;
    int m_savedFontSize = 12;
};

} // namespace kxclienttest
