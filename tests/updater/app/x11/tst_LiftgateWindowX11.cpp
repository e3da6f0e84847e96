// Liftgate's main window as the client starts it, on an X server of its own, against the update
// service of the local server in process: what it shows, what its buttons tell the client
// (a recording window of the client's), and the signed test installer it starts.
#include "../UpdaterPictures.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "KxX11Input.h"
#include "LiftgateInstall.h"
#include "UpdateServer.h"

#include "platform/CWindowMessages.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

// What the client's window received, in order, and whether the installer had started when the
// request to quit came.
struct ClientMessage
{
    // The registered name of the message, not its number. The tests compare these names in the
    // order of arrival.
    QString name;
    quint64 wParam = 0;
    qint64 lParam = 0;
    // Sampled while the message is being handled, so an installer that starts later cannot change
    // it. That is how a test can tell that the request to quit came before the installer.
    bool installerStarted = false;
};

// The test process plays the client and the update service, while Liftgate runs as the child
// process m_run. A test calls answer() first, then start(), because Liftgate asks the service as
// soon as it runs. After that it works on the real screen through window(), shows() and click(),
// and reads what the client was told from m_received.
class LiftgateWindowX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(m_input.isValid());
        ASSERT_TRUE(m_server.error().isEmpty()) << qPrintable(m_server.error());
        QString error;
        const kxtest::PublisherKeys *keys = kxtest::PublisherKeys::shared(&error);
        ASSERT_TRUE(keys) << qPrintable(error);
        // The service signs with the same key pair whose public half goes into the installation's
        // settings below. With two different pairs Liftgate would have no key that matches the
        // downloads.
        ASSERT_TRUE(m_server.signWith(QStringLiteral("publisher")));
        ASSERT_TRUE(m_install.isValid());
        ASSERT_TRUE(m_install.writeSettings(
            keys->publicKey(QStringLiteral("publisher")), m_server.caPath()));
        // The session's private folder, the user's alone as Liftgate requires.
        ASSERT_TRUE(QDir().mkpath(m_install.privateRuntimeDir()));
        // mkpath() leaves the permissions to the process's umask, so the folder is narrowed here
        // to read, write and enter for the owner alone, before anything is put in it.
        QFile::setPermissions(
            m_install.privateRuntimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_messages = std::make_unique<CWindowMessages>(
            m_install.privateRuntimeDir() + QStringLiteral("/windows"));
        m_client = m_messages->openEndpoint(
            QStringLiteral("VelkaConnect"), [this](const WindowMessage &m) {
                // The disk is looked at inside the handler, at the moment of receipt; a look after
                // the test's wait would come too late to show the order.
                m_received.push_back({ m.name, m.wParam, m.lParam, QFile::exists(startedFile()) });
                return qint64(0);
            });
        ASSERT_NE(m_client->windowId(), 0u);
    }
    void TearDown() override
    {
        // Some tests end with Liftgate still running, such as the refused installer and the error
        // box. It is stopped here, while the server and the installation it uses still exist.
        if (m_run.state() != QProcess::NotRunning) {
            m_run.kill();
            m_run.waitForFinished(10000);
        }
    }
    // The default 1.0.3 is newer than the 1.0.2 that start() reports for the client; passing 1.0.2
    // makes the client up to date. startedFile() has 1.0.3 in its name, so a test that installs
    // another version needs another path there.
    void answer(bool force, const QString &version = QStringLiteral("1.0.3"))
    {
        QJsonObject latest;
        latest.insert(QStringLiteral("version"), version);
        // The doubled backslash puts a backslash and the letter n into the note, not a line break.
        latest.insert(QStringLiteral("releaseNote"), QStringLiteral("First line.\\nSecond line."));
        latest.insert(QStringLiteral("forceUpdate"), force);
        m_server.service().setAnswer(0, false, latest);
    }
    void start(int mode, const QString &clientVersion = QStringLiteral("1.0.2"))
    {
        // Only a dash stands in the token's place among the arguments. The real token follows as
        // one line on standard input once the process has started.
        QStringList arguments = kxtest::LiftgateInstall::clientArguments(m_client->windowId(),
            QStringLiteral("-"), QStringLiteral("/enu"), mode, m_server.baseUrl());
        // Replaces the client version by its position, so this index has to follow any change in
        // the order that clientArguments() builds.
        arguments[2] = clientVersion;
        m_install.start(m_run, arguments);
        ASSERT_TRUE(m_run.waitForStarted(30000));
        m_run.write(QByteArray(kxtest::UpdateServer::kToken) + "\n");
    }
    // The main window once it is on the screen; its geometry.
    QRect window()
    {
        // Waits for the width of 480, not just for the title, as a window can be found before it
        // has its final size. The wait also stops when Liftgate ends early; the result may then be
        // an empty rectangle of width 0, which is why callers check the width.
        unsigned long id = 0;
        QRect geometry;
        kxtest::waitUntil(
            [&] {
                id = m_input.findWindow(QStringLiteral("VelkaConnect Update"));
                geometry = id ? m_input.windowGeometry(id) : QRect();
                return geometry.width() == 480 || m_run.state() == QProcess::NotRunning;
            },
            30000);
        return geometry;
    }
    QImage grab(const QRect &area, const QString &name)
    {
        // Window 0 is the whole screen, so the area is in screen coordinates and the picture holds
        // whatever lies on top there, including another window.
        const QImage picture = QGuiApplication::primaryScreen()
                                   ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32);
        // The result of saving is not checked: a picture that cannot be written does not fail the
        // test. The same name overwrites the earlier picture, as each poll of shows() does with
        // "probe".
        picture.save(kxtest::grabFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
        return picture;
    }
    // Waits until the window shows the pixel colour at a point (its own coordinates).
    bool shows(const QRect &area, QPoint at, QRgb colour)
    {
        return kxtest::waitUntil(
            [&] {
                const QImage picture
                    = grab(QRect(area.topLeft() + at, QSize(1, 1)), QStringLiteral("probe"));
                const QRgb p = picture.pixel(0, 0);
                // Each channel may differ by at most 15. For the red of kBlue, 0x3C or 60, values
                // from 45 to 75 pass.
                return qAbs(qRed(p) - qRed(colour)) < 16 && qAbs(qGreen(p) - qGreen(colour)) < 16
                    && qAbs(qBlue(p) - qBlue(colour)) < 16;
            },
            30000);
    }
    // The window hears the pointer come over the control and move on it before the press.
    void click(const QRect &area, QPoint at)
    {
        // Two positions one pixel apart guarantee a real movement even if the pointer already
        // rests on the point. The press therefore happens at x + 1.
        for (const QPoint step : { QPoint(0, 0), QPoint(1, 0) }) {
            m_input.moveOver(area.topLeft() + at + step);
            // ASSERT_TRUE returns from this helper only. If the pointer does not arrive, the
            // failure is recorded and nothing is pressed, but the calling test goes on.
            ASSERT_TRUE(kxtest::waitUntil([&] { return m_input.pointerArrived(); }));
        }
        m_input.press();
        m_input.release();
    }
    bool ended()
    {
        // A crash also counts as not running, so tests that care how Liftgate ended check the exit
        // code as well.
        return kxtest::waitUntil([&] { return m_run.state() == QProcess::NotRunning; }, 30000);
    }
    QString startedFile() const
    {
        // The test installer leaves this record beside itself. versionDir() is joined without a
        // separator, so it has to end with a slash.
        return m_install.versionDir() + QStringLiteral("VelkaConnect_install_1.0.3.exe.started");
    }
    QStringList names() const
    {
        // Comparing the whole list catches a missing, an extra and a misplaced message alike.
        QStringList out;
        for (const ClientMessage &m : m_received)
            out << m.name;
        return out;
    }
    // What Liftgate wrote, without Qt's own debug lines.
    QString output()
    {
        QString kept;
        // Reading empties the buffer, so a second call returns only what was written since. In the
        // assertions' messages this runs only when the assertion fails.
        const QString all = QString::fromUtf8(m_run.readAllStandardError());
        for (const QString &line : all.split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("liftgate")) || line.contains(QLatin1String("warning")))
                kept += line + QLatin1Char('\n');
        }
        return kept;
    }

    // Members are destroyed in reverse order: the process goes first, and the client's endpoint
    // goes before the CWindowMessages that opened it. Keep this order when adding members.
    kxtest::X11Input m_input;
    kxtest::UpdateServer m_server;
    kxtest::LiftgateInstall m_install { true, true };
    std::unique_ptr<CWindowMessages> m_messages;
    std::unique_ptr<IWindowEndpoint> m_client;
    std::vector<ClientMessage> m_received;
    QProcess m_run;
};

const QRgb kBlue = 0xFF3C6FB4;
const QRgb kWhite = 0xFFFFFFFF;
// These points are relative to the main window's top left corner and fit its 480 pixel wide
// layout. With the window at (100, 80), the install button is probed at (366, 316).
const QPoint kInstallButton(266, 236);
const QPoint kLaterButton(380, 247);
const QPoint kCloseButton(459, 19);
const QPoint kCheckBox(32, 246);

TEST_F(LiftgateWindowX11, UpToDateItShowsTheClientsVersionAndClosesWithTheBoxChecked)
{
    answer(false, QStringLiteral("1.0.2"));
    start(0);
    const QRect area = window();
    ASSERT_EQ(area.width(), 480) << qPrintable(output());
    // Checked twice: at once, then in the waiting dialog.
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_server.service().checks().size() >= 2; }, 30000));
    ASSERT_TRUE(shows(area, QPoint(240, 6), kBlue));
    // The answer drawn: the client's version and the one-line prompt (the release note that
    // the check also brought has two), after which nothing shows the install button.
    QImage picture;
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            picture = grab(area, QStringLiteral("uptodate"));
            return kxtest::textRows(picture, QRect(96, 58, 360, 24)).rows >= 8
                && kxtest::textRows(picture, QRect(96, 90, 360, 60)).bands == 1;
        },
        30000));
    // The picture covers the whole window, so the button's point is used as it is. Blue is 255 for
    // white and 180 for kBlue, far outside the tolerance of 8.
    EXPECT_NEAR(qBlue(picture.pixel(kInstallButton)), qBlue(kWhite), 8) << "no install button";
    EXPECT_TRUE(m_server.service().fetches().isEmpty());
    click(area, kCloseButton);
    ASSERT_TRUE(ended());
    EXPECT_EQ(m_run.exitCode(), 0);
    // The end of the process and the arrival of its last message are separate events, so the
    // message gets its own wait.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !m_received.empty(); })) << qPrintable(output());
    EXPECT_EQ(names(), QStringList { QStringLiteral("notify_check_update") });
    // 1 stands for the box left checked; the next test unchecks it and gets 0.
    EXPECT_EQ(m_received.front().lParam, 1);
}

TEST_F(LiftgateWindowX11, ANewerVersionIsDownloadedThenClosingWithTheBoxOffTellsTheClient)
{
    answer(false);
    start(0);
    const QRect area = window();
    ASSERT_EQ(area.width(), 480) << qPrintable(output());
    ASSERT_TRUE(shows(area, kInstallButton, kBlue)) << qPrintable(output());
    EXPECT_TRUE(
        QFile::exists(m_install.versionDir() + QStringLiteral("VelkaConnect_install_1.0.3.exe")));
    grab(area, QStringLiteral("prompt"));
    // Unchecking warns in the system's box; it closes with its button.
    click(area, kCheckBox);
    unsigned long warning = 0;
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            warning = m_input.findWindow(QStringLiteral("Warning"));
            return warning != 0;
        },
        30000));
    // Key strokes go to the window that has the focus, so the warning gets it first.
    m_input.focus(warning);
    m_input.tapKey(XK_Return);
    // The next click has to wait until the warning is gone, or it could meet the box instead of
    // the main window.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return m_input.findWindow(QStringLiteral("Warning")) == 0; }, 30000));
    click(area, kLaterButton);
    ASSERT_TRUE(ended());
    ASSERT_TRUE(kxtest::waitUntil([&] { return !m_received.empty(); }));
    EXPECT_EQ(names(), QStringList { QStringLiteral("notify_check_update") });
    EXPECT_EQ(m_received.front().lParam, 0);
    EXPECT_FALSE(QFile::exists(startedFile()));
}

TEST_F(LiftgateWindowX11, InstallNowAsksTheClientToQuitThenStartsTheInstallerOnce)
{
    answer(false);
    start(0);
    const QRect area = window();
    ASSERT_TRUE(shows(area, kInstallButton, kBlue)) << qPrintable(output());
    click(area, kInstallButton);
    ASSERT_TRUE(ended()) << qPrintable(output());
    EXPECT_EQ(m_run.exitCode(), 0);
    EXPECT_EQ(names(),
        (QStringList { QStringLiteral("notify_check_update"), QStringLiteral("notify_app_quit") }));
    // Stops the test here if a message is missing, since front() and back() need a vector that is
    // not empty.
    ASSERT_EQ(m_received.size(), 2u);
    EXPECT_EQ(m_received.front().lParam, 1);
    EXPECT_FALSE(m_received.back().installerStarted);
    // The installer is a process of its own and may write its record after Liftgate has ended.
    ASSERT_TRUE(kxtest::waitUntil([&] { return QFile::exists(startedFile()); }));
    QFile started(startedFile());
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    const QByteArray lines = started.readAll();
    EXPECT_EQ(lines.count("/silent-update"), 1) << lines.constData();
}

TEST_F(LiftgateWindowX11, AnInstallerChangedOnDiskIsRefusedAndTheClientKeepsRunning)
{
    answer(false);
    start(0);
    const QRect area = window();
    // The blue button shows that the download is complete, so the change below hits a file that
    // Liftgate had already accepted.
    ASSERT_TRUE(shows(area, kInstallButton, kBlue)) << qPrintable(output());
    QFile installer(m_install.versionDir() + QStringLiteral("VelkaConnect_install_1.0.3.exe"));
    // Appending keeps the signed bytes and adds eight more. Closing the file puts them on disk
    // before the click.
    ASSERT_TRUE(installer.open(QIODevice::Append));
    installer.write("tampered");
    installer.close();
    click(area, kInstallButton);
    // The install button goes; the window stays with the file error.
    ASSERT_TRUE(shows(area, kInstallButton, kWhite)) << qPrintable(output());
    EXPECT_EQ(m_run.state(), QProcess::Running);
    EXPECT_TRUE(m_received.empty());
    EXPECT_FALSE(QFile::exists(startedFile()));
    grab(area, QStringLiteral("refused"));
}

TEST_F(LiftgateWindowX11, AForcedUpdateInModeOneQuitsTheClientBeforeItStarts)
{
    answer(true);
    start(1);
    // No window is awaited and nothing is clicked: the update has to run to its end by itself.
    ASSERT_TRUE(ended()) << qPrintable(output());
    EXPECT_EQ(m_run.exitCode(), 0);
    EXPECT_EQ(names(), QStringList { QStringLiteral("notify_app_quit") });
    ASSERT_FALSE(m_received.empty());
    EXPECT_FALSE(m_received.front().installerStarted);
    ASSERT_TRUE(kxtest::waitUntil([&] { return QFile::exists(startedFile()); }));
    QFile started(startedFile());
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll().count("/silent-update"), 1);
}

TEST_F(LiftgateWindowX11, AFailedDownloadShowsTheErrorBox)
{
    answer(false);
    // Set before the start, so the first download already meets it.
    m_server.service().failures().noSignature = true;
    start(0);
    const QRect area = window();
    ASSERT_EQ(area.width(), 480) << qPrintable(output());
    // The box stands in the middle of the main window.
    const QRect box(area.topLeft() + QPoint(60, 50), QSize(360, 180));
    // The box is passed as the area, so the points here and in the click below count from its
    // corner: (248, 140) is (308, 190) in the main window.
    ASSERT_TRUE(shows(box, QPoint(248, 140), kBlue)) << qPrintable(output());
    grab(box, QStringLiteral("error-box"));
    click(box, QPoint(290, 150));
    // Then the window says the file could not be had, without the install button.
    ASSERT_TRUE(shows(area, QPoint(300, 20), kBlue));
    EXPECT_EQ(m_run.state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(startedFile()));
}

TEST_F(LiftgateWindowX11, ASlowDownloadShowsItsProgressInTheWaitingDialog)
{
    answer(false);
    // The 200 kB installer takes about two seconds.
    m_server.service().failures().throttle = 100000;
    start(0);
    const QRect area = window();
    ASSERT_EQ(area.width(), 480) << qPrintable(output());
    // The waiting dialog's own window, read from the X server while the bar fills.
    QImage picture;
    int percentRow = 0;
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            unsigned long waiting = 0;
            for (const unsigned long id : m_input.stackingOrder()) {
                // The dialog is recognised by its size alone. The stacking order runs from bottom
                // to top, so the uppermost match is kept.
                if (m_input.windowGeometry(id).size() == QSize(460, 120))
                    waiting = id;
            }
            if (!waiting)
                return false;
            picture = QGuiApplication::primaryScreen()->grabWindow(WId(waiting)).toImage();
            // The window may close between the listing and the grab. Checking the size also keeps
            // the fixed pixel positions below inside the picture.
            if (picture.size() != QSize(460, 120))
                return false;
            // Filled at its start, still the groove at its end: mid-download.
            const QRgb start = picture.pixel(82, 81);
            const QRgb end = picture.pixel(376, 81);
            // Counted anew on each poll, so the final value belongs to the picture that was
            // accepted.
            percentRow = 0;
            for (int x = 200; x < 260; ++x)
                percentRow
                    += qRed(picture.pixel(x, 80)) > 0x80 && qBlue(picture.pixel(x, 80)) < 0x60;
            return qRed(start) > 0x80 && qBlue(start) < 0x60 && qRed(end) < 0x60;
        },
        30000))
        << qPrintable(output());
    picture.save(kxtest::grabFolder() + QStringLiteral("/waiting.png"));
    EXPECT_GT(percentRow, 0) << "the percentage over the bar";
    ASSERT_TRUE(shows(area, kInstallButton, kBlue)) << qPrintable(output());
}

TEST_F(LiftgateWindowX11, AUserTheServiceForcesIsUpdatedWithoutAsking)
{
    answer(false);
    // The answer itself does not force the update; only this entry for the user does.
    m_server.service().addForcedUser(QStringLiteral("alice"));
    start(1);
    ASSERT_TRUE(ended()) << qPrintable(output());
    EXPECT_EQ(names(), QStringList { QStringLiteral("notify_app_quit") });
    EXPECT_TRUE(QFile::exists(startedFile()));
}

TEST_F(LiftgateWindowX11, SelfActivationRestoresWithZeroAndClosesWithEight)
{
    answer(false, QStringLiteral("1.0.2"));
    start(0);
    const QRect area = window();
    ASSERT_EQ(area.width(), 480) << qPrintable(output());
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_server.service().checks().size() >= 2; }, 30000));
    const unsigned long updater = m_input.findWindow(QStringLiteral("VelkaConnect Update"));
    ASSERT_NE(updater, 0u);
    // Another window over it, as when the user went on elsewhere.
    QWindow cover;
    // Without a frame the cover has exactly the updater's area.
    cover.setFlags(Qt::FramelessWindowHint);
    cover.setGeometry(area);
    cover.show();
    const auto above = [&](unsigned long upper, unsigned long lower) {
        const QList<unsigned long> order = m_input.stackingOrder();
        // indexOf() gives -1 for a window that is not listed. A missing upper window can then
        // never pass, but a missing lower one would, as 3 > -1, hence the extra check.
        return order.indexOf(upper) > order.indexOf(lower) && order.contains(lower);
    };
    ASSERT_TRUE(kxtest::waitUntil([&] { return above(cover.winId(), updater); }, 30000));
    const unsigned int activated
        = IWindowMessages::registerMessage(QStringLiteral("Liftgate_self_activated"));
    m_messages->postMessage(IWindowMessages::Broadcast, activated, 0, 0);
    // Zero brings the window forward and keeps it.
    ASSERT_TRUE(kxtest::waitUntil([&] { return above(updater, cover.winId()); }, 30000))
        << qPrintable(output());
    EXPECT_EQ(m_run.state(), QProcess::Running);
    // The same window id shows that the window was raised, not closed and opened again.
    EXPECT_EQ(m_input.findWindow(QStringLiteral("VelkaConnect Update")), updater);
    m_messages->postMessage(IWindowMessages::Broadcast, activated, 8, 0);
    ASSERT_TRUE(ended()) << qPrintable(output());
    EXPECT_EQ(m_run.exitCode(), 0);
    // Closed that way, it tells the client nothing (the client's window heard the broadcasts).
    EXPECT_EQ(names(),
        (QStringList { QStringLiteral("Liftgate_self_activated"),
            QStringLiteral("Liftgate_self_activated") }));
}

} // namespace
