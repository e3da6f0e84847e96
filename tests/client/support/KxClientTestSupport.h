#pragma once

// Surroundings of the client's tests.

#include "KxTestModels.h"
#include "KxTestSupport.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

class CKxMessageBox;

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

// Answers the client's message boxes in place of the user while it lives (the boxes' answerer
// seam), and remembers each box it saw. Each box gets the next of the queued codes, then the
// default (10 OK or Yes, 11 No, 12 Cancel, 0 the close button, -1 leaves it open).
class BoxAnswers
{
public:
    struct Seen
    {
        QString title;
        QString text;
        bool yesNo = false;
        bool buttonsHidden = false;
        QSize size;
        bool modal = false;
    };

    explicit BoxAnswers(int answer = 10);
    ~BoxAnswers();
    BoxAnswers(const BoxAnswers &) = delete;
    BoxAnswers &operator=(const BoxAnswers &) = delete;

    void queue(const QList<int> &answers) { m_queue += answers; }
    // Called with each box before it is answered (a grab, a nested box, ...).
    void onBox(std::function<void(CKxMessageBox *)> look) { m_look = std::move(look); }

    QList<Seen> seen;

private:
    int m_answer;
    QList<int> m_queue;
    std::function<void(CKxMessageBox *)> m_look;
    std::function<int(CKxMessageBox *)> m_previous;
};

} // namespace kxclienttest
