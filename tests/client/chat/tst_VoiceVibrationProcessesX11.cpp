// Voice clips and vibrations between two running clients, each on an X server of its own and
// with a PulseAudio daemon of its own: alice on the test's display at factor 1.0, bob on a second
// Xvfb 1440 pixels high, at factor 1.5. Both are driven as users would, with xdotool at window
// coordinates, against the local server of this test. What bob's client plays is read from his
// sound daemon; where his window stands, from his X server.
#include "KxClientCoreTest.h"
#include "KxClientProcess.h"
#include "KxGrab.h"
#include "KxXScreen.h"
#include "KxXvfb.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "PrivatePulse.h"
#include "RoutedMessages.h"
#include "TwoClientsFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>

namespace {

using kxtest::waitUntil;

// An Xvfb of the test's own: it reports a free display number itself (-displayfd), takes only
// clients holding this run's cookie, and is ended by its PID.
class OwnXServer
{
public:
    bool start(const QString &screen, QString *error)
    {
        const QString xauth = QStandardPaths::findExecutable(QStringLiteral("xauth"));
        if (xauth.isEmpty() || !m_dir.isValid()) {
            *error = QStringLiteral("Xvfb or xauth missing (scripts/deps.sh installs them)");
            return false;
        }
        QByteArray cookie(16, Qt::Uninitialized);
        QFile random(QStringLiteral("/dev/urandom"));
        if (!random.open(QIODevice::ReadOnly) || random.read(cookie.data(), 16) != 16) {
            *error = QStringLiteral("no random cookie");
            return false;
        }
        m_cookie = QString::fromLatin1(cookie.toHex());
        const QString serverAuth = m_dir.filePath(QStringLiteral("server.auth"));
        // Made empty first: xauth complains of every file it has to create.
        QFile(serverAuth).open(QIODevice::WriteOnly);
        if (QProcess::execute(xauth,
                { QStringLiteral("-q"), QStringLiteral("-f"), serverAuth, QStringLiteral("add"),
                    QStringLiteral(":0"), QStringLiteral("."), m_cookie })
            != 0) {
            *error = QStringLiteral("xauth could not write the server's cookie");
            return false;
        }
        // The server's log on its error output.
        m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("xvfb.log")));
        m_display
            = kxtest::startXvfb(m_process, screen, { QStringLiteral("-auth"), serverAuth }, error);
        m_pid = m_process.processId();
        if (m_display.isEmpty())
            return false;
        // The test's own cookie file (run-xvfb.sh's) gets this display's cookie too, so the
        // test, its tools and the client it starts all reach both servers.
        QString clientAuth = QString::fromLocal8Bit(qgetenv("XAUTHORITY"));
        if (clientAuth.isEmpty()) {
            clientAuth = m_dir.filePath(QStringLiteral("client.auth"));
            QFile(clientAuth).open(QIODevice::WriteOnly);
            qputenv("XAUTHORITY", QFile::encodeName(clientAuth));
        }
        if (QProcess::execute(xauth,
                { QStringLiteral("-q"), QStringLiteral("-f"), clientAuth, QStringLiteral("add"),
                    m_display, QStringLiteral("."), m_cookie })
            != 0) {
            *error = QStringLiteral("xauth could not write the client's cookie");
            return false;
        }
        return true;
    }
    ~OwnXServer()
    {
        if (m_pid > 0 && m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_pid), SIGTERM);
            if (!m_process.waitForFinished(20000)) {
                ::kill(pid_t(m_pid), SIGKILL);
                m_process.waitForFinished(20000);
            }
        }
    }
    const QString &display() const { return m_display; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    qint64 m_pid = 0;
    QString m_display;
    QString m_cookie;
};

// The test's own connection to one X server: where windows stand, every move of a watched
// window as the server reported it (queued on this connection, so none is missed however late
// the test reads), and pictures of windows.
class XView
{
public:
    explicit XView(const QString &display)
        : m_name(display)
    {
        m_display = XOpenDisplay(display.toLocal8Bit().constData());
    }
    ~XView()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XView(const XView &) = delete;
    XView &operator=(const XView &) = delete;

    bool isValid() const { return m_display != nullptr; }
    const QString &name() const { return m_name; }

    // The window's place and size in root coordinates; null when the server does not know it.
    QRect geometry(unsigned long window) const { return kxtest::xWindowRect(m_display, window); }
    // Starts collecting the window's moves.
    void watch(unsigned long window)
    {
        m_watched = window;
        m_moves.clear();
        XSelectInput(m_display, window, StructureNotifyMask);
        XSync(m_display, False);
    }
    // Every place the watched window was moved to since watch(), in order.
    const QList<QPoint> &moves()
    {
        XSync(m_display, False);
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == ConfigureNotify && event.xconfigure.window == m_watched) {
                const QPoint at(event.xconfigure.x, event.xconfigure.y);
                if (m_moves.isEmpty() || m_moves.last() != at)
                    m_moves << at;
            }
        }
        return m_moves;
    }
    // What the window shows, read from the server's screen.
    QImage grab(unsigned long window) const
    {
        return kxtest::grabXScreen(m_display, geometry(window));
    }

private:
    QString m_name;
    Display *m_display = nullptr;
    unsigned long m_watched = 0;
    QList<QPoint> m_moves;
};

// The sound streams a PulseAudio daemon plays: one block of `pactl list sink-inputs` each.
QStringList playingStreams(const QString &server)
{
    QProcess p;
    p.start(QStringLiteral("pactl"),
        { QStringLiteral("-s"), server, QStringLiteral("list"), QStringLiteral("sink-inputs") });
    if (!p.waitForFinished(20000))
        return {};
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QStringList blocks
        = out.split(QRegularExpression(QStringLiteral("\n(?=Sink Input #)")), Qt::SkipEmptyParts);
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                     [](const QString &b) { return !b.startsWith(QLatin1String("Sink Input")); }),
        blocks.end());
    return blocks;
}

// The bodies of the chat rows a client stored from a user, in the order stored.
QStringList storedFrom(kxclienttest::ClientProcess &client, const QString &from)
{
    QStringList bodies;
    QDirIterator it(client.homeDir(), { QStringLiteral("MessageHistory.db") }, QDir::Files,
        QDirIterator::Subdirectories);
    if (!it.hasNext())
        return bodies;
    const QString file = it.next();
    const QString name = QStringLiteral("history-") + file;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT Type, Body FROM HistoryMessages WHERE FromJID = ? "
                                     "ORDER BY ID"));
            q.addBindValue(from);
            if (q.exec())
                while (q.next())
                    bodies << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return bodies;
}

class VoiceVibrationProcessesX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (m_xdotool.isEmpty())
            GTEST_SKIP() << "no xdotool on this machine; scripts/deps.sh installs it";
        if (kxchattest::PrivatePulse::program().isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
            GTEST_SKIP() << "no pulseaudio or pactl on this machine; scripts/deps.sh installs them";
        startClientCore(kxchattest::kTwoClientsFixture);
    }
    kxclienttest::ClientProcess::Servers ours() const
    {
        return kxclienttest::ClientProcess::serversOf(*servers, s_ca->caPath());
    }
    QString xdotool(const XView &on, const QStringList &arguments) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), on.name());
        p.setProcessEnvironment(env);
        p.start(m_xdotool, arguments);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The client's visible top-level windows of that title (any title when empty).
    QList<unsigned long> windowsOf(
        const XView &on, kxclienttest::ClientProcess &client, const QString &title)
    {
        QList<unsigned long> found;
        const QString out = xdotool(on,
            { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--pid"), QString::number(client.process().processId()),
                QStringLiteral("--name"), QStringLiteral(".*") });
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const unsigned long window = line.toULong();
            if (title.isEmpty()
                || xdotool(on, { QStringLiteral("getwindowname"), line }).trimmed() == title)
                found << window;
        }
        return found;
    }
    unsigned long visibleWindow(
        const XView &on, kxclienttest::ClientProcess &client, const QString &title)
    {
        const QList<unsigned long> all = windowsOf(on, client, title);
        return all.isEmpty() ? 0 : all.last();
    }
    // Installs, seeds the login and starts one client; its main window, 0 when it did not come.
    unsigned long startClient(
        const XView &on, kxclienttest::ClientProcess &client, const QString &user)
    {
        QString error;
        if (!client.install(ours(), &error)) {
            ADD_FAILURE() << error.toStdString();
            return 0;
        }
        if (!client.seedLogin(user, user + QStringLiteral("-pass"), true) || !client.start()) {
            ADD_FAILURE() << "the client of " << user.toStdString() << " did not start";
            return 0;
        }
        unsigned long window = 0;
        waitUntil(
            [&] {
                for (unsigned long w : windowsOf(on, client, QStringLiteral("VelkaConnectWin")))
                    if (on.geometry(w).height() > 300)
                        window = w;
                return window != 0;
            },
            40000);
        return window;
    }
    void raise(const XView &on, unsigned long window)
    {
        xdotool(on, { QStringLiteral("windowraise"), QString::number(window) });
        xdotool(on,
            { QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window) });
    }
    void click(const XView &on, unsigned long window, QPoint at, int times = 1)
    {
        raise(on, window);
        xdotool(on,
            { QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                QStringLiteral("--repeat"), QString::number(times), QStringLiteral("--delay"),
                QStringLiteral("120"), QStringLiteral("1") });
    }
    void move(const XView &on, unsigned long window, QPoint to)
    {
        xdotool(on,
            { QStringLiteral("windowmove"), QString::number(window), QString::number(to.x()),
                QString::number(to.y()) });
    }
    static void save(const QImage &shot, const QString &name)
    {
        shot.save(kxtest::grabFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // The messages the server routed from alice whose record holds the text.
    int routed(const QString &text) const { return kxchattest::routedHolding(*servers, text); }
    int vibrationsRouted() const
    {
        int found = 0;
        for (const QJsonObject &m : servers->imServer()->messages().log())
            if (m.value(QStringLiteral("fId")).toString() == QLatin1String("alice")
                && m.value(QStringLiteral("type")).toInt() == 1
                && m.value(QStringLiteral("subType")).toInt() == 15)
                ++found;
        return found;
    }

    QString m_xdotool;
};

TEST_F(VoiceVibrationProcessesX11, VoiceClipPlaysAndVibrationShakesOnce)
{
    ASSERT_FALSE(HasFatalFailure());
    // Each side's sound daemon; the address of each is what its client is given.
    kxchattest::PrivatePulse alicePulse;
    ASSERT_TRUE(alicePulse.start()) << alicePulse.error().toStdString();
    const QString aliceSound = QString::fromLocal8Bit(qgetenv("PULSE_SERVER"));
    kxchattest::PrivatePulse bobPulse;
    ASSERT_TRUE(bobPulse.start()) << bobPulse.error().toStdString();
    const QString bobSound = QString::fromLocal8Bit(qgetenv("PULSE_SERVER"));
    ASSERT_NE(aliceSound, bobSound);

    OwnXServer bobServer;
    QString error;
    ASSERT_TRUE(bobServer.start(QStringLiteral("1920x1440"), &error)) << error.toStdString();
    XView aliceX(QString::fromLocal8Bit(qgetenv("DISPLAY")));
    XView bobX(bobServer.display());
    ASSERT_TRUE(aliceX.isValid());
    ASSERT_TRUE(bobX.isValid()) << bobServer.display().toStdString();

    kxclienttest::ClientProcess alice;
    alice.setEnvironment(QStringLiteral("PULSE_SERVER"), aliceSound);
    kxclienttest::ClientProcess bob;
    bob.setEnvironment(QStringLiteral("PULSE_SERVER"), bobSound);
    bob.setEnvironment(QStringLiteral("DISPLAY"), bobServer.display());
    const unsigned long aliceMain = startClient(aliceX, alice, QStringLiteral("alice"));
    ASSERT_NE(aliceMain, 0u) << alice.output().toStdString();
    const unsigned long bobMain = startClient(bobX, bob, QStringLiteral("bob"));
    ASSERT_NE(bobMain, 0u) << bob.output().toStdString();
    // Away from the screen's edges, where a main window docks and slides out of reach.
    move(aliceX, aliceMain, QPoint(40, 40));
    move(bobX, bobMain, QPoint(40, 40));
    save(aliceX.grab(aliceMain), QStringLiteral("alice-main"));
    save(bobX.grab(bobMain), QStringLiteral("bob-main"));

    // alice opens bob from her contacts: the contacts tab, then a double click on his row (again
    // while the list is still filling).
    unsigned long aliceChat = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            click(aliceX, aliceMain, QPoint(140, 155));
            click(aliceX, aliceMain, QPoint(85, 272), 2);
            aliceChat = visibleWindow(aliceX, alice, QStringLiteral("Bob Builder"));
            return aliceChat != 0;
        },
        30000));
    move(aliceX, aliceChat, QPoint(400, 40));
    save(aliceX.grab(aliceChat), QStringLiteral("alice-chat"));

    // (1) alice's voice button opens the recorder bar, which records her sine input; three
    // seconds of 8 kHz mono in her recording file, then the bar's send.
    const QString aliceTemp = QFileInfo(alice.windowsFolder()).absolutePath();
    const auto recording = [&] {
        qint64 size = -1;
        for (const QFileInfo &f :
            QDir(aliceTemp).entryInfoList({ QStringLiteral("*.wav") }, QDir::Files))
            size = qMax(size, f.size());
        return size;
    };
    // On a busy machine a click can land before the window has taken the pointer and do
    // nothing; it is clicked again, a few times at most (a click while recording keeps the
    // recording).
    for (int attempt = 0; attempt < 3 && recording() < 0; ++attempt) {
        click(aliceX, aliceChat, QPoint(150, 411));
        waitUntil([&] { return recording() >= 0; }, 10000);
    }
    if (recording() < 0)
        save(aliceX.grab(aliceChat), QStringLiteral("alice-no-recording"));
    ASSERT_TRUE(waitUntil([&] { return recording() >= 3 * 16000; }, 30000))
        << recording() << " bytes recorded\n"
        << alice.output().toStdString();
    const QImage recordingShot = aliceX.grab(aliceChat);
    save(recordingShot, QStringLiteral("alice-recording"));
    // The bar's progress has begun (light blue from its left end).
    EXPECT_EQ(recordingShot.pixel(20, 366), qRgb(195, 232, 255));
    click(aliceX, aliceChat, QPoint(611, 377));
    ASSERT_TRUE(waitUntil([&] { return routed(QStringLiteral("\"duration\"")) == 1; }, 30000));
    EXPECT_TRUE(waitUntil([&] { return recording() < 0; }))
        << "the recording file stays after the send";
    save(aliceX.grab(aliceChat), QStringLiteral("alice-sent-voice"));
    // One voice message of the recorded clip: a length and an AMR file on the file server.
    QJsonObject voice;
    for (const QJsonObject &m : servers->imServer()->messages().log())
        if (m.value(QStringLiteral("fId")).toString() == QLatin1String("alice")
            && m.value(QStringLiteral("subType")).toInt() == 9)
            voice = m.value(QStringLiteral("body")).toObject();
    EXPECT_GT(voice.value(QStringLiteral("duration")).toInt(), 0)
        << QJsonDocument(voice).toJson().toStdString();
    EXPECT_TRUE(voice.value(QStringLiteral("fName")).toString().endsWith(QLatin1String(".amr")));

    // bob's conversation list gets a row; he opens it.
    unsigned long bobChat = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            click(bobX, bobMain, QPoint(210, 345), 2);
            bobChat = visibleWindow(bobX, bob, QStringLiteral("Alice Liddell"));
            return bobChat != 0;
        },
        30000));
    // Moved again until it stays: the program may still place the window it has just shown.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (bobX.geometry(bobChat).topLeft() == QPoint(560, 100))
                return true;
            move(bobX, bobChat, QPoint(560, 100));
            return false;
        },
        20000))
        << bobX.geometry(bobChat).x() << "," << bobX.geometry(bobChat).y();
    save(bobX.grab(bobChat), QStringLiteral("bob-received"));
    // The clip is fetched from the file server first: the bubble turns from the blue spinner to
    // the clip's icon.
    const QRect spinner(95, 262, 45, 40);
    const auto blueIn = [](const QImage &shot, const QRect &area) {
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = QColor::fromRgb(shot.pixel(x, y));
                found += c.blue() > 200 && c.red() < 150;
            }
        return found;
    };
    // Ready: no spinner, and the play mark drawn where the spinner was.
    const auto darkIn = [](const QImage &shot, const QRect &area) {
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                found += qGray(shot.pixel(x, y)) < 110;
        return found;
    };
    const QRect playMark(108, 272, 20, 22);
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage shot = bobX.grab(bobChat);
            return blueIn(shot, spinner) == 0 && darkIn(shot, playMark) >= 30;
        },
        30000))
        << darkIn(bobX.grab(bobChat), playMark) << " dark pixels at the play mark";
    const QImage ready = bobX.grab(bobChat);
    save(ready, QStringLiteral("bob-clip-ready"));
    ASSERT_TRUE(playingStreams(bobSound).isEmpty());
    click(bobX, bobChat, QPoint(117, 283));
    // The player's state, read back from bob's sound daemon: his program's stream, running
    // (not corked, as the audio plugin's probe streams are), until the clip has ended.
    const QString bobPid = QString::number(bob.process().processId());
    const auto bobPlays = [&] {
        for (const QString &stream : playingStreams(bobSound))
            if (stream.contains(QStringLiteral("application.process.id = \"%1\"").arg(bobPid))
                && stream.contains(QStringLiteral("Corked: no")))
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(bobPlays, 30000))
        << playingStreams(bobSound).join(QLatin1Char('\n')).toStdString()
        << bob.output().toStdString();
    const QImage playing = bobX.grab(bobChat);
    save(playing, QStringLiteral("bob-clip-playing"));
    // The bubble shows the clip playing (its stop mark in place of the play mark).
    const QRect mark(100, 266, 34, 34);
    EXPECT_FALSE(kxtest::sameBlock(playing, mark.topLeft(), ready, mark));
    EXPECT_TRUE(waitUntil([&] { return !bobPlays(); }, 30000));
    // Played to its end, the clip's bubble shows the play mark again.
    QString why;
    const bool unmarked = waitUntil(
        [&] { return kxtest::sameBlock(bobX.grab(bobChat), mark.topLeft(), ready, mark, &why); },
        20000);
    EXPECT_TRUE(unmarked) << why.toStdString();
    save(bobX.grab(bobChat), QStringLiteral("bob-clip-played"));

    // (2) alice's vibration button, pressed twice: the first shakes her window and bob's, the
    // second, within the ten seconds, only shows her a tip. Every move of both windows is
    // collected from their X servers.
    const QPoint aliceHome = aliceX.geometry(aliceChat).topLeft();
    const QPoint bobHome = bobX.geometry(bobChat).topLeft();
    aliceX.watch(aliceChat);
    bobX.watch(bobChat);
    const QList<unsigned long> aliceBefore = windowsOf(aliceX, alice, QString());
    raise(aliceX, aliceChat);
    xdotool(aliceX,
        { QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(aliceChat),
            QStringLiteral("119"), QStringLiteral("411"), QStringLiteral("click"),
            QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
            QStringLiteral("700"), QStringLiteral("1") });
    // The refusal's tip, looked for first since it hides by itself after a while: a window of
    // alice's program on her screen, in the tip's colour.
    unsigned long tip = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (unsigned long w : windowsOf(aliceX, alice, QString()))
                if (!aliceBefore.contains(w) && aliceX.geometry(w).height() < 60)
                    tip = w;
            return tip != 0;
        },
        20000));
    if (tip != 0) {
        const QImage shot = aliceX.grab(tip);
        int pale = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = QColor::fromRgb(shot.pixel(x, y));
                pale += c.red() > 240 && c.green() > 240 && c.blue() < 235;
            }
        EXPECT_GT(pale * 2, shot.width() * shot.height()) << "the tip is not in its colour";
        save(shot, QStringLiteral("alice-tip"));
    }
    ASSERT_TRUE(waitUntil([&] { return vibrationsRouted() == 1; }, 30000));
    // The places a window took away from home, and whether it stands at home again.
    const auto away = [](XView &view, QPoint home) {
        QList<QPoint> out;
        for (const QPoint &at : view.moves())
            if (at != home)
                out << at;
        return out;
    };
    const auto shookAndBack = [&](XView &view, QPoint home) {
        return away(view, home).size() > 2 && view.moves().last() == home;
    };
    ASSERT_TRUE(waitUntil([&] { return shookAndBack(bobX, bobHome); }, 30000));
    ASSERT_TRUE(waitUntil([&] { return shookAndBack(aliceX, aliceHome); }, 30000));
    save(aliceX.grab(aliceChat), QStringLiteral("alice-vibrated"));
    save(bobX.grab(bobChat), QStringLiteral("bob-vibrated"));

    // A text alice sends after the vibration, stored by bob's program: by then whatever the
    // one vibration set off there has begun.
    click(aliceX, aliceChat, QPoint(300, 470));
    xdotool(aliceX,
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
            QStringLiteral("after the vibration") });
    xdotool(aliceX, { QStringLiteral("key"), QStringLiteral("Return") });
    ASSERT_TRUE(
        waitUntil([&] { return routed(QStringLiteral("after the vibration")) == 1; }, 30000));
    EXPECT_TRUE(waitUntil(
        [&] {
            return !storedFrom(bob, QStringLiteral("alice"))
                        .filter(QStringLiteral("after the vibration"))
                        .isEmpty();
        },
        30000));
    // bob's program stored the clip, one vibration and the text, in that order.
    const QStringList stored = storedFrom(bob, QStringLiteral("alice"));
    ASSERT_EQ(stored.size(), 3) << stored.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(stored.at(0).contains(QStringLiteral("\"duration\"")));
    EXPECT_TRUE(stored.at(1).endsWith(QLatin1String("[Vibration]")));
    EXPECT_TRUE(stored.at(2).endsWith(QLatin1String("after the vibration")));
    EXPECT_TRUE(waitUntil([&] { return bobX.moves().last() == bobHome; }, 30000));
    EXPECT_TRUE(waitUntil([&] { return aliceX.moves().last() == aliceHome; }, 30000));
    save(bobX.grab(bobChat), QStringLiteral("bob-after-vibration"));
    // One shake each: every place within the shake's reach of home (a second shake begun
    // during the first would start from a place off home and end there), and home at the end.
    for (XView *view : { &aliceX, &bobX }) {
        SCOPED_TRACE(view == &bobX ? "bob's window" : "alice's window");
        const QPoint home = view == &bobX ? bobHome : aliceHome;
        QStringList places;
        for (const QPoint &at : view->moves())
            places << QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
        for (const QPoint &at : away(*view, home))
            EXPECT_LE((at - home).manhattanLength(), 70) << places.join(' ').toStdString();
        EXPECT_EQ(view->moves().last(), home) << places.join(' ').toStdString();
        EXPECT_EQ(view->geometry(view == &bobX ? bobChat : aliceChat).topLeft(), home);
    }
    EXPECT_EQ(vibrationsRouted(), 1) << "the second press sent a vibration";

    save(aliceX.grab(aliceMain), QStringLiteral("alice-main-end"));
    save(bobX.grab(bobMain), QStringLiteral("bob-main-end"));
    EXPECT_TRUE(alice.quit());
    EXPECT_TRUE(bob.quit());
}

} // namespace
