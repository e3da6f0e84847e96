// Remote help between two running clients, each on an X server of its own, signed in to the
// local server of this test and driven as their users would with xdotool: alice, on a second
// X server whose desktop shows the test pattern, asks bob for help; bob, on the test's own X
// server, accepts and views her desktop, asks for control (refused once, then granted) and
// disconnects. What the desktop server does is read from outside alice's process: the sockets
// it listens on, the presses her X server takes and the pictures on bob's screen.
#include "KxClientCoreTest.h"
#include "KxClientPeer.h"
#include "KxClientProcess.h"
#include "KxGrab.h"
#include "KxPeerServer.h"
#include "KxTestPeerProcess.h"
#include "KxVncTestPattern.h"
#include "KxXScreen.h"
#include "KxXvfb.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "TwoClientsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/record.h>

// After every Qt header: Xlib's macros clash with them.
#include "KxVncTestPatternX11.h"

#include <gtest/gtest.h>

#define RemoteHelpProcesses KX_SUITE_ON_SCREEN(RemoteHelpProcessesOn)
#define KX_SUITE_ON_SCREEN(name) KX_SUITE_CAT(name, KX_SCREEN)
#define KX_SUITE_CAT(a, b) KX_SUITE_CAT2(a, b)
#define KX_SUITE_CAT2(a, b) a##b

namespace {

using kxtest::peerCommand;
using kxtest::waitUntil;

const QSize kScreen(1920, KX_SCREEN);
// The UI factor both clients take from a screen of that height.
const double kFactor = KX_SCREEN > 1200 ? 1.5 : 1.0;

int px(int pixels)
{
    return int(pixels * kFactor);
}

QPoint px(int x, int y)
{
    return QPoint(px(x), px(y));
}

// An X server of the test: its own (DISPLAY), or a second Xvfb started here, picking a free
// display number itself, and ended by its PID.
class XServer
{
public:
    XServer() = default;
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    ~XServer()
    {
        if (m_display)
            XCloseDisplay(m_display);
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            if (!m_xvfb.waitForFinished(10000))
                m_xvfb.kill();
            m_xvfb.waitForFinished(10000);
        }
    }

    bool useOwn()
    {
        m_name = QString::fromLocal8Bit(qgetenv("DISPLAY"));
        return open();
    }
    bool start(const QSize &size, QString *error)
    {
        m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
        m_name = kxtest::startXvfb(
            m_xvfb, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), {}, error);
        if (m_name.isEmpty()) {
            *error += QStringLiteral(": ") + QString::fromLocal8Bit(m_xvfb.readAllStandardError());
            return false;
        }
        if (!open()) {
            *error = QStringLiteral("cannot open ") + m_name;
            return false;
        }
        return true;
    }

    QString name() const { return m_name; }
    Display *display() const { return m_display; }
    bool isOpen() const { return m_display != nullptr; }

    // What the screen shows in the rectangle (root coordinates); black where it leaves the
    // screen.
    QImage grab(const QRect &area) const { return kxtest::grabXScreen(m_display, area); }
    QImage grab(unsigned long window) const { return grab(geometry(window)); }
    void save(unsigned long window, const QString &name) const
    {
        grab(window).save(kxtest::grabFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // A window's inside in root coordinates; null when the server does not know it.
    QRect geometry(unsigned long window) const { return kxtest::xWindowRect(m_display, window); }

    // The test pattern as the desktop's background, kept till this connection closes.
    void showPattern() { kxtest::showVncTestPattern(m_display); }

    QString xdotool(const QStringList &arguments) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), arguments);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString title(unsigned long window) const
    {
        return xdotool({ QStringLiteral("getwindowname"), QString::number(window) }).trimmed();
    }
    // The program's visible top-level windows of that title (any title when empty).
    QList<unsigned long> windowsOf(qint64 pid, const QString &title = QString()) const
    {
        QList<unsigned long> found;
        const QString out = xdotool({ QStringLiteral("search"), QStringLiteral("--all"),
            QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid),
            QStringLiteral("--name"), QStringLiteral(".*") });
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (title.isEmpty() || this->title(line.toULong()) == title)
                found << line.toULong();
        return found;
    }
    unsigned long windowOf(qint64 pid, const QString &title) const
    {
        const QList<unsigned long> all = windowsOf(pid, title);
        return all.isEmpty() ? 0 : all.last();
    }
    void raise(unsigned long window) const
    {
        xdotool({ QStringLiteral("windowraise"), QString::number(window) });
        xdotool({ QStringLiteral("windowfocus"), QString::number(window) });
    }
    // Moves a top-level window as a window manager would: no window manager runs here.
    void move(unsigned long window, QPoint to) const
    {
        XMoveWindow(m_display, window, to.x(), to.y());
        XSync(m_display, False);
    }
    // Puts the window near the bottom right of the screen, whole, unless it is there already;
    // whether it was. (A window may settle a few pixels from where it was put.)
    bool keepBottomRight(unsigned long window) const
    {
        const QRect g = geometry(window);
        const QPoint at(m_size.width() - g.width() - 30, m_size.height() - g.height() - 30);
        if (!g.isNull() && QRect(QPoint(), m_size).contains(g) && g.left() >= at.x() - 30
            && g.top() >= at.y() - 30)
            return true;
        move(window, at);
        return false;
    }
    // A click of the left button at a point of the window, as a user's (XTest).
    void click(unsigned long window, QPoint at, int times = 1) const
    {
        raise(window);
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
            QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
            QStringLiteral("--repeat"), QString::number(times), QStringLiteral("--delay"),
            QStringLiteral("120"), QStringLiteral("1") });
    }
    // A click at a point of the screen, over whatever lies there.
    void clickAt(QPoint at) const
    {
        xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
            QStringLiteral("click"), QStringLiteral("1") });
    }

private:
    static int ignoreError(Display *, XErrorEvent *) { return 0; }
    bool open()
    {
        // A window that goes between a lookup and a query (a closing menu) is no failure of
        // the test: Xlib's own handler would end the program.
        XSetErrorHandler(&XServer::ignoreError);
        m_display = XOpenDisplay(m_name.toLocal8Bit().constData());
        if (m_display)
            m_size = QSize(DisplayWidth(m_display, DefaultScreen(m_display)),
                DisplayHeight(m_display, DefaultScreen(m_display)));
        return m_display != nullptr;
    }

    QString m_name;
    Display *m_display = nullptr;
    QSize m_size;
    QProcess m_xvfb;
};

// Every button press an X server takes, from any client, with its place on the screen; read
// by polling, so nothing runs beside the test's thread.
class PressRecorder
{
public:
    ~PressRecorder()
    {
        if (m_context) {
            XRecordDisableContext(m_control, m_context);
            XSync(m_control, False);
            XRecordFreeContext(m_control, m_context);
        }
        for (Display *d : { m_data, m_control })
            if (d)
                XCloseDisplay(d);
    }
    bool start(const QString &display)
    {
        m_control = XOpenDisplay(display.toLocal8Bit().constData());
        m_data = XOpenDisplay(display.toLocal8Bit().constData());
        int major = 0;
        int minor = 0;
        if (!m_control || !m_data || !XRecordQueryVersion(m_control, &major, &minor))
            return false;
        XRecordRange *range = XRecordAllocRange();
        range->device_events.first = ButtonPress;
        range->device_events.last = ButtonPress;
        XRecordClientSpec clients = XRecordAllClients;
        m_context = XRecordCreateContext(m_control, 0, &clients, 1, &range, 1);
        XFree(range);
        XSync(m_control, False);
        if (!m_context
            || !XRecordEnableContextAsync(
                m_data, m_context, &PressRecorder::intercept, reinterpret_cast<XPointer>(this)))
            return false;
        // Presses from the start of the data on are recorded.
        return waitUntil([this] {
            poll();
            return m_started;
        });
    }
    QList<QPoint> presses()
    {
        poll();
        return m_presses;
    }

private:
    void poll()
    {
        if (m_data)
            XRecordProcessReplies(m_data);
    }
    static void intercept(XPointer self, XRecordInterceptData *data)
    {
        auto *recorder = reinterpret_cast<PressRecorder *>(self);
        if (data->category == XRecordStartOfData)
            recorder->m_started = true;
        if (data->category == XRecordFromServer && data->data) {
            const auto *event = reinterpret_cast<const xEvent *>(data->data);
            if ((event->u.u.type & 0x7f) == ButtonPress)
                recorder->m_presses
                    << QPoint(event->u.keyButtonPointer.rootX, event->u.keyButtonPointer.rootY);
        }
        XRecordFreeData(data);
    }

    Display *m_control = nullptr;
    Display *m_data = nullptr;
    XRecordContext m_context = 0;
    bool m_started = false;
    QList<QPoint> m_presses;
};

// The sockets (their inodes) the process listens on at the port, over IPv4 or IPv6.
QSet<QString> listeningSockets(qint64 pid, quint16 port)
{
    QSet<QString> listening;
    const QString hexPort = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const char *table : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // sl local_address rem_address st ... inode
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() > 9 && f.at(1).toUpper().endsWith(hexPort.toLatin1()) && f.at(3) == "0A")
                listening << QString::fromLatin1(f.at(9));
        }
    }
    QSet<QString> owned;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        // "socket:[inode]"
        // "socket:[inode]", which Qt reads as a path relative to the folder.
        const int at = target.lastIndexOf(QLatin1String("socket:["));
        if (at < 0 || !target.endsWith(QLatin1Char(']')))
            continue;
        const QString inode = target.mid(at + 8).chopped(1);
        if (listening.contains(inode))
            owned << inode;
    }
    return owned;
}

// Whether something accepts connections on the port of this machine.
bool accepts(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return probe.waitForConnected(10000);
}

// The remote-help page's buttons in a picture of a chat window: the rectangles their border
// colour draws in the page's column (the window's right side), from the top.
QList<QRect> pageButtons(const QImage &chat)
{
    const QRgb border = qRgb(189, 208, 222);
    QList<int> edges;
    for (int y = px(200); y < chat.height(); ++y) {
        int run = 0;
        int longest = 0;
        for (int x = chat.width() - px(361); x < chat.width(); ++x) {
            run = chat.pixel(x, y) == border ? run + 1 : 0;
            longest = qMax(longest, run);
        }
        if (longest >= px(40))
            edges << y;
    }
    QList<QRect> buttons;
    for (int i = 0; i + 1 < edges.size(); i += 2) {
        const int y = edges.at(i);
        int left = -1;
        int right = -1;
        for (int x = chat.width() - px(361); x < chat.width(); ++x)
            if (chat.pixel(x, y) == border) {
                if (left < 0)
                    left = x;
                right = x;
            }
        buttons << QRect(QPoint(left, y), QPoint(right, edges.at(i + 1)));
    }
    return buttons;
}

class RemoteHelpProcesses : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "no xdotool on this machine; scripts/deps.sh installs it";
        startClientCore(kxchattest::twoClientsAndCarolFixture().constData());
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(bobScreen.useOwn());
        QString error;
        ASSERT_TRUE(aliceScreen.start(kScreen, &error)) << error.toStdString();
        // A free port for the desktop server, which both clients are told.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
        m_port = probe.serverPort();
    }
    // Installs, seeds the login and starts one client on the X server; its main window's X
    // id, 0 when it did not come.
    unsigned long startClient(
        kxclienttest::ClientProcess &client, const QString &user, const XServer &screen)
    {
        QString error;
        if (!client.install(
                kxclienttest::ClientProcess::serversOf(*servers, s_ca->caPath()), &error)) {
            ADD_FAILURE() << error.toStdString();
            return 0;
        }
        // The remote-help engines, which the program loads from beside itself.
        for (const QString &engine :
            { QStringLiteral(KX_VNC_SERVER_ENGINE), QStringLiteral(KX_VNC_VIEWER_ENGINE) })
            if (!QFile::link(engine,
                    client.programDir() + QLatin1Char('/') + QFileInfo(engine).fileName())) {
                ADD_FAILURE() << "cannot link " << engine.toStdString();
                return 0;
            }
        // The [network] section ends the file.
        QFile ini(client.programDir() + QStringLiteral("/settings/sys_prod.ini"));
        if (!ini.open(QIODevice::Append)) {
            ADD_FAILURE() << "cannot add to sys_prod.ini";
            return 0;
        }
        ini.write(QStringLiteral("vnc_server_port=%1\n").arg(m_port).toLatin1());
        ini.close();
        client.setEnvironment(QStringLiteral("DISPLAY"), screen.name());
        if (!client.seedLogin(user, user + QStringLiteral("-pass"), true) || !client.start()) {
            ADD_FAILURE() << "the client of " << user.toStdString() << " did not start";
            return 0;
        }
        unsigned long window = 0;
        waitUntil(
            [&] {
                for (unsigned long w : screen.windowsOf(
                         client.process().processId(), QStringLiteral("VelkaConnectWin")))
                    if (screen.geometry(w).height() > px(600))
                        window = w;
                return window != 0;
            },
            40000);
        return window;
    }
    // What the client shows, for failure messages.
    QString describe(kxclienttest::ClientProcess &client, const XServer &screen) const
    {
        QStringList out;
        for (unsigned long w : screen.windowsOf(client.process().processId()))
            out << kxchattest::windowLine(w, screen.title(w), screen.geometry(w));
        return out.join(QStringLiteral("; "));
    }
    // A window the client opened after the ones listed, as wide as asked at least; 0 for none.
    unsigned long newWindow(kxclienttest::ClientProcess &client, const XServer &screen,
        const QList<unsigned long> &before, int minWidth = 0) const
    {
        unsigned long found = 0;
        waitUntil(
            [&] {
                for (unsigned long w : screen.windowsOf(client.process().processId()))
                    if (!before.contains(w) && screen.geometry(w).width() >= minWidth)
                        found = w;
                return found != 0;
            },
            5000);
        return found;
    }
    // The question box the client opened after the windows listed (the smallest of its new
    // windows: a shade covers the window it asks for); 0 for none.
    unsigned long questionBox(kxclienttest::ClientProcess &client, const XServer &screen,
        const QList<unsigned long> &before) const
    {
        unsigned long found = 0;
        waitUntil(
            [&] {
                found = 0;
                int area = 0;
                for (unsigned long w : screen.windowsOf(client.process().processId())) {
                    const QRect g = screen.geometry(w);
                    if (!before.contains(w) && g.width() > px(200)
                        && (found == 0 || g.width() * g.height() < area)) {
                        found = w;
                        area = g.width() * g.height();
                    }
                }
                return found != 0;
            },
            5000);
        return found;
    }
    // The remote-help messages the server routed from a user, of that sub-kind.
    QList<QJsonObject> routedSignals(const char *from, int subKind) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &m : servers->imServer()->messages().log())
            if (m.value(QStringLiteral("fId")).toString() == QLatin1String(from)
                && m.value(QStringLiteral("type")).toInt() == 9
                && m.value(QStringLiteral("subType")).toInt() == subKind)
                found << m;
        return found;
    }
    QString name(const QString &what) const
    {
        return what + QLatin1Char('-') + QString::number(KX_SCREEN);
    }
    void saveShot(const QImage &shot, const QString &what) const
    {
        shot.save(kxtest::grabFolder() + QLatin1Char('/') + name(what) + QStringLiteral(".png"));
    }

    XServer bobScreen;
    XServer aliceScreen;
    quint16 m_port = 0;
};

TEST_F(RemoteHelpProcesses, AliceAsksBobForHelp)
{
    ASSERT_FALSE(HasFatalFailure());
    aliceScreen.showPattern();
    kxclienttest::ClientProcess alice;
    const unsigned long aliceMain = startClient(alice, QStringLiteral("alice"), aliceScreen);
    ASSERT_NE(aliceMain, 0u) << alice.output().toStdString();
    kxclienttest::ClientProcess bob;
    const unsigned long bobMain = startClient(bob, QStringLiteral("bob"), bobScreen);
    ASSERT_NE(bobMain, 0u) << bob.output().toStdString();
    const qint64 alicePid = alice.process().processId();
    const qint64 bobPid = bob.process().processId();
    // alice's windows keep to the right half of her desktop, whose left the viewer shows.
    aliceScreen.move(aliceMain, QPoint(kScreen.width() - px(300), px(20)));
    bobScreen.move(bobMain, QPoint(kScreen.width() - px(300), px(20)));

    // alice opens bob from her contacts; again only when the window has not come for a while
    // (the list may still be filling), since a second opening puts it back in the middle.
    unsigned long aliceChat = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            aliceScreen.click(aliceMain, px(140, 155));
            aliceScreen.click(aliceMain, px(85, 272), 2);
            return waitUntil(
                [&] {
                    aliceChat = aliceScreen.windowOf(alicePid, QStringLiteral("Bob Builder"));
                    return aliceChat != 0;
                },
                3000);
        },
        8000))
        << describe(alice, aliceScreen).toStdString();
    // The main window out of the way, the chat window below what the viewer shows of her
    // desktop.
    aliceScreen.move(aliceMain, QPoint(kScreen.width() - 40, px(20)));
    // A chat window may take a new X window once it is up (a change of its window flags does):
    // it is looked up by its title again wherever it is placed.
    const auto placeAliceChat = [&] {
        aliceChat = aliceScreen.windowOf(alicePid, QStringLiteral("Bob Builder"));
        return aliceChat != 0 && aliceScreen.keepBottomRight(aliceChat);
    };
    ASSERT_TRUE(waitUntil(placeAliceChat)) << describe(alice, aliceScreen).toStdString();
    aliceScreen.save(aliceChat, name(QStringLiteral("alice-chat")));

    // The title's remote-help button opens its menu; "Request help" is its second line. The
    // menu offers it once alice's side knows bob's computer is online (one line till then, which
    // she closes and opens again).
    EXPECT_TRUE(listeningSockets(alicePid, m_port).isEmpty());
    const QList<unsigned long> before = aliceScreen.windowsOf(alicePid);
    unsigned long menu = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (menu != 0) {
                aliceScreen.xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
                if (!waitUntil([&] { return !aliceScreen.windowsOf(alicePid).contains(menu); }))
                    return false;
                menu = 0;
            }
            if (!placeAliceChat())
                return false;
            aliceScreen.click(aliceChat, px(60, 82));
            menu = newWindow(alice, aliceScreen, before);

            return menu != 0 && aliceScreen.geometry(menu).height() > 55;
        },
        8000))
        << describe(alice, aliceScreen).toStdString();
    aliceScreen.save(menu, name(QStringLiteral("alice-menu")));
    const QRect menuRect = aliceScreen.geometry(menu);
    const int narrow = aliceScreen.geometry(aliceChat).width();
    aliceScreen.click(menu, QPoint(menuRect.width() / 3, menuRect.height() * 2 / 3));
    // Her desktop server listens before the request goes out.
    const bool asked = waitUntil([&] { return routedSignals("alice", 2).size() == 1; }, 5000);
    saveShot(aliceScreen.grab(QRect(QPoint(), kScreen)), QStringLiteral("alice-desktop"));
    ASSERT_TRUE(asked) << describe(alice, aliceScreen).toStdString()
                       << alice.output().right(3000).toStdString();
    const QSet<QString> server = listeningSockets(alicePid, m_port);
    EXPECT_EQ(server.size(), 1) << "one listening socket, IPv4 or IPv6";
    EXPECT_TRUE(accepts(m_port));
    // The request widens her window by the page.
    waitUntil([&] { return aliceScreen.geometry(aliceChat).width() > narrow; });
    QImage aliceAsked;
    ASSERT_TRUE(waitUntil([&] {
        if (!placeAliceChat())
            return false;
        aliceAsked = aliceScreen.grab(aliceChat);
        return pageButtons(aliceAsked).size() == 1;
    })) << "the caller's page holds one button, Cancel";
    saveShot(aliceAsked, QStringLiteral("alice-asked"));

    // bob's conversation list gets a row; opening it opens the remote-help tab.
    unsigned long bobChat = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            bobScreen.click(bobMain, px(140, 230), 2);
            return waitUntil(
                [&] {
                    bobChat = bobScreen.windowOf(bobPid, QStringLiteral("Alice Liddell"));
                    return bobChat != 0;
                },
                3000);
        },
        8000))
        << describe(bob, bobScreen).toStdString();
    bobScreen.move(bobMain, QPoint(kScreen.width() - 40, px(20)));
    // Beside the viewer, which goes to the top left.
    QList<QRect> bobButtons;
    QImage bobAsked;
    const bool offered = waitUntil([&] {
        bobChat = bobScreen.windowOf(bobPid, QStringLiteral("Alice Liddell"));
        if (bobChat == 0 || !bobScreen.keepBottomRight(bobChat))
            return false;
        bobAsked = bobScreen.grab(bobChat);
        bobButtons = pageButtons(bobAsked);
        return bobButtons.size() == 2;
    });
    saveShot(bobAsked, QStringLiteral("bob-asked"));
    ASSERT_TRUE(offered) << "the callee's page holds Accept and Reject; "
                         << describe(bob, bobScreen).toStdString();

    // bob accepts: both pages turn their one button into "Disconnect", and alice's server is
    // the one started for the request.
    const QList<unsigned long> bobBefore = bobScreen.windowsOf(bobPid);
    bobScreen.click(bobChat, bobButtons.first().center());
    ASSERT_TRUE(waitUntil([&] { return routedSignals("bob", 5).size() == 1; }, 5000));
    // bob's viewer, at the top left of his screen.
    unsigned long viewer = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            viewer = bobScreen.windowOf(bobPid, QStringLiteral("Remote Help"));
            return viewer != 0;
        },
        5000))
        << describe(bob, bobScreen).toStdString();
    bobScreen.move(viewer, QPoint(0, 0));
    ASSERT_TRUE(waitUntil([&] { return bobScreen.geometry(viewer).topLeft() == QPoint(0, 0); }));
    QImage aliceRunning;
    QImage bobRunning;
    const bool running = waitUntil(
        [&] {
            aliceRunning = aliceScreen.grab(aliceChat);
            bobRunning = bobScreen.grab(bobChat);
            return pageButtons(aliceRunning).size() == 1 && pageButtons(bobRunning).size() == 1
                && aliceRunning.copy(pageButtons(aliceRunning).first())
                != aliceAsked.copy(pageButtons(aliceAsked).first());
        },
        5000);
    saveShot(aliceRunning, QStringLiteral("alice-running"));
    saveShot(bobRunning, QStringLiteral("bob-running"));
    ASSERT_TRUE(running) << pageButtons(aliceRunning).size() << " "
                         << pageButtons(bobRunning).size();
    const QImage aliceButton = aliceRunning.copy(pageButtons(aliceRunning).first());
    const QImage bobButton = bobRunning.copy(pageButtons(bobRunning).first());
    EXPECT_EQ(aliceButton, bobButton) << "both show the same button: Disconnect";
    EXPECT_EQ(listeningSockets(alicePid, m_port), server) << "the server started once";
    EXPECT_TRUE(listeningSockets(bobPid, m_port).isEmpty()) << "bob shares nothing";

    // Her desktop floats in a window of its own over the viewer's lower part; it shows the
    // pattern, pixel for pixel, from its top left.
    unsigned long desktop = 0;
    ASSERT_TRUE(waitUntil([&] {
        const QRect outer = bobScreen.geometry(viewer);
        for (unsigned long w : bobScreen.windowsOf(bobPid))
            if (w != viewer && outer.contains(bobScreen.geometry(w))
                && bobScreen.geometry(w).width() > px(300))
                desktop = w;
        return desktop != 0;
    })) << describe(bob, bobScreen).toStdString();
    const QImage pattern = kxtest::vncTestPattern(kScreen);
    const QRect block(0, 0, 400, 300);
    // Inside the window's frame.
    QPoint origin(-1, -1);
    QImage shot;
    const bool shown = waitUntil(
        [&] {
            shot = bobScreen.grab(desktop);
            for (int y = 0; y < 4 && origin.x() < 0; ++y)
                for (int x = 0; x < 4 && origin.x() < 0; ++x)
                    if (kxtest::sameBlock(shot, QPoint(x, y), pattern, block))
                        origin = QPoint(x, y);
            return origin.x() >= 0;
        },
        10000);
    bobScreen.save(viewer, name(QStringLiteral("bob-viewer")));
    QString why;
    kxtest::sameBlock(shot, QPoint(1, 1), pattern, block, &why);
    ASSERT_TRUE(shown) << why.toStdString() << describe(bob, bobScreen).toStdString();

    // Control: bob asks for it from the viewer's button row, and alice's window asks her. Every
    // press her X server takes is recorded from here on.
    PressRecorder presses;
    ASSERT_TRUE(presses.start(aliceScreen.name()));
    const QPoint control = px(62, 50);
    const QPoint viewOnly = px(167, 50);
    const auto answer = [&](bool yes, int asked) {
        const QList<unsigned long> before = aliceScreen.windowsOf(alicePid);
        bobScreen.click(viewer, control);
        if (!waitUntil([&] { return routedSignals("bob", 8).size() == asked; }, 5000))
            return false;
        unsigned long box = 0;
        waitUntil(
            [&] {
                box = aliceScreen.windowOf(alicePid, QStringLiteral("Notice"));
                return box != 0 && !before.contains(box);
            },
            5000);
        if (box == 0)
            return false;
        aliceScreen.save(box, name(QStringLiteral("alice-question")));
        const QRect g = aliceScreen.geometry(box);
        // Yes and No at the bottom right.
        aliceScreen.click(box, QPoint(g.width() - px(yes ? 129 : 52), g.height() - px(22)));
        return waitUntil([&] { return !aliceScreen.windowsOf(alicePid).contains(box); }, 5000);
    };
    // alice says No: a press bob makes on her desktop does not reach it.
    ASSERT_TRUE(answer(false, 1)) << describe(alice, aliceScreen).toStdString();
    const QPoint refused(300, 200);
    bobScreen.click(desktop, origin + refused);
    // bob asks again (view only, then control); alice says Yes, and his next press reaches her
    // desktop. The viewer sends both presses in order over one connection: once the second is
    // in, the first was handled before it.
    bobScreen.click(viewer, viewOnly);
    ASSERT_TRUE(waitUntil([&] { return routedSignals("bob", 9).size() == 1; }, 5000));
    ASSERT_TRUE(answer(true, 2)) << describe(alice, aliceScreen).toStdString();
    const QPoint granted(200, 120);
    bobScreen.click(desktop, origin + granted);
    EXPECT_TRUE(waitUntil([&] { return presses.presses().contains(granted); }, 5000));
    EXPECT_FALSE(presses.presses().contains(refused));
    bobScreen.save(viewer, name(QStringLiteral("bob-viewer-control")));

    // carol forges a restart of bob's session: the server keeps its socket, alice's page its
    // look. The server routes what comes to alice in order over her one connection: a text bob
    // sends once the forgery is routed, shown in alice's window, marks that her side has
    // handled the forgery before it.
    QString session;
    for (const QJsonObject &m : routedSignals("alice", 2))
        session = m.value(QStringLiteral("body"))
                      .toObject()
                      .value(QStringLiteral("sessionid"))
                      .toString();
    ASSERT_FALSE(session.isEmpty());
    QTemporaryDir carolRoot;
    kxtest::TestPeer carol;
    ASSERT_TRUE(kxclienttest::startPeer(carol, QStringLiteral(KX_TESTPEER_PROGRAM), *servers,
        s_ca->caPath(), carolRoot.path(), QStringLiteral("carol"), QStringLiteral("carol-pass")))
        << carol.errors().toStdString();
    const QImage chatBefore = aliceScreen.grab(aliceChat);
    const QRect page(QPoint(chatBefore.width() - px(361), px(100)),
        QPoint(chatBefore.width() - 5, chatBefore.height() - 5));
    const QRect conversation(px(10, 100), QPoint(page.left() - px(20), px(380)));
    const QJsonObject forged { { "toId", "alice" }, { "type", 9 }, { "subType", 10 },
        { "scene", "p2p" }, { "fApp", "velka-test" },
        { "body", QStringLiteral("{\"sessionid\":\"%1\",\"ip\":\"127.0.0.1\"}").arg(session) } };
    ASSERT_GT(
        carol.call(peerCommand("sendRaw", { { "message", forged } })).value("command").toInt(), 0);
    ASSERT_TRUE(waitUntil([&] { return routedSignals("carol", 10).size() == 1; }));
    bobScreen.click(bobChat, px(300, 450));
    bobScreen.xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
        QStringLiteral("after the forgery") });
    bobScreen.xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    QImage chatAfter;
    const bool marked = waitUntil(
        [&] {
            chatAfter = aliceScreen.grab(aliceChat);
            return chatAfter.copy(conversation) != chatBefore.copy(conversation);
        },
        5000);
    saveShot(chatAfter, QStringLiteral("alice-after-forgery"));
    ASSERT_TRUE(marked);
    EXPECT_EQ(listeningSockets(alicePid, m_port), server) << "not restarted";
    EXPECT_TRUE(chatAfter.copy(page) == chatBefore.copy(page)) << "the page as it was";
    carol.quit();

    // bob disconnects from his page: alice's page closes, her server stops listening and bob's
    // viewer goes.
    bobScreen.click(bobChat, pageButtons(bobScreen.grab(bobChat)).value(0).center());
    ASSERT_TRUE(waitUntil([&] { return routedSignals("bob", 7).size() == 1; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return !accepts(m_port); }, 5000)) << "the port refuses";
    EXPECT_TRUE(listeningSockets(alicePid, m_port).isEmpty());
    EXPECT_TRUE(
        waitUntil([&] { return pageButtons(aliceScreen.grab(aliceChat)).isEmpty(); }, 5000));
    EXPECT_TRUE(waitUntil(
        [&] { return bobScreen.windowOf(bobPid, QStringLiteral("Remote Help")) == 0; }, 5000));
    aliceScreen.save(aliceChat, name(QStringLiteral("alice-disconnected")));
    bobScreen.save(bobChat, name(QStringLiteral("bob-disconnected")));

    EXPECT_TRUE(alice.quit());
    EXPECT_TRUE(bob.quit());
}

} // namespace
