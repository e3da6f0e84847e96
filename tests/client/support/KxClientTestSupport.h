#pragma once

// Surroundings of the client's tests.

#include "KxTestModels.h"
#include "KxTestSupport.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace kxclienttest {

// The folder the build compiles the translations into.
QString translationsDir();
// Copies the compiled translations into <programDir>/i18n; returns success.
bool installTranslations(const QString &programDir);
// The folder the build draws the emoji pictures into.
QString emotionPicturesDir();

// A picture filled with one colour.
QImage solidImage(const QSize &size, QRgb color);

// A temporary installation with an app key, the compiled translations and the emoji pictures
// (a link to the build's) beside its program; the model hub is released at its end.
class ClientInstallation : public kxtest::TempInstallation
{
public:
    ClientInstallation();
    ~ClientInstallation();
    bool isReady() const { return m_ready; }
    QString programDir() const { return folders()->applicationDir(); }
    // Initialises the model hub directly (tests without the application object).
    bool startHub();
    // Signs a user in to the hub's account, so getLogin() is true.
    void signIn(const QString &userId = QStringLiteral("alice"));
    // Starts the client's localizer in a language (Localizer::Language) with the installation's
    // translations; returns whether the file loaded. The localizer is released at the end.
    bool useLanguage(int language = 0);

private:
    kxtest::PrivateSettings m_settings;
    bool m_ready = false;
};

} // namespace kxclienttest
