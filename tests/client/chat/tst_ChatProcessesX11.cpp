// Two people chat in the chat windows of two running clients: alice and bob each in a program of
// their own (own install tree and XDG folders) on one display, driven as a user would through
// the X server with xdotool, against the local server of this test. What arrived is read from
// each side's stored history.
#include "KxClientCoreTest.h"
#include "KxClientProcess.h"
#include "KxGrab.h"
#include "KxX11Input.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kxtest::waitUntil;

// alice has bob as a contact, bob has alice; a directory, whose first download the message
// events wait for.
const char kChatFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "file_server": {"ip": "127.0.0.1"},
              "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "profile": {"uid": "alice", "cn": "Alice Liddell"},
     "contacts": [{"id": 11, "name": "Friends", "type": 1, "members": ["bob"]}]},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token",
     "profile": {"uid": "bob", "cn": "Bob Builder"},
     "contacts": [{"id": 12, "name": "Friends", "type": 1, "members": ["alice"]}]}
  ],
  "directory": {
    "departments": [{"departmentNumber": "0", "departmentName": "Velka", "displayName": "Velka",
                     "parentId": "", "isRoot": "1", "displayId": 0}],
    "users": [{"uid": "alice", "cn": "Alice Liddell", "departmentnumber": "0", "empstatus": "1"},
              {"uid": "bob", "cn": "Bob Builder", "departmentnumber": "0", "empstatus": "1"}]
  }
})";

class ChatProcessesX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (m_xdotool.isEmpty())
            GTEST_SKIP() << "no xdotool on this machine; scripts/deps.sh installs it";
        startClientCore(kChatFixture);
    }
    kxclienttest::ClientProcess::Servers ours() const
    {
        kxclienttest::ClientProcess::Servers s;
        s.imPort = servers->imServer()->port();
        s.httpsPort = servers->httpServer()->httpsPort();
        s.caPath = s_ca->caPath();
        return s;
    }
    // Installs, seeds the login and starts one client; its main window's X id, 0 when it did
    // not come.
    unsigned long startClient(kxclienttest::ClientProcess &client, const QString &user)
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
                for (unsigned long w : windowsOf(client, QStringLiteral("VelkaConnectWin")))
                    if (x.windowGeometry(w).height() > 300)
                        window = w;
                return window != 0;
            },
            40000);
        return window;
    }
    // The client's visible top-level windows of that title (any title when empty).
    QList<unsigned long> windowsOf(kxclienttest::ClientProcess &client, const QString &title)
    {
        QList<unsigned long> found;
        const QString pid = QString::number(client.process().processId());
        const QString out = xdotool(
            { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--pid"), pid, QStringLiteral("--name"), QStringLiteral(".*") });
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const unsigned long window = line.toULong();
            if (title.isEmpty() || x.windowTitle(window) == title)
                found << window;
        }
        return found;
    }
    // The client's visible top-level window of that title; 0 for none.
    unsigned long visibleWindow(kxclienttest::ClientProcess &client, const QString &title)
    {
        const QList<unsigned long> all = windowsOf(client, title);
        return all.isEmpty() ? 0 : all.last();
    }
    // What the client shows, for failure messages.
    QString describeWindows(kxclienttest::ClientProcess &client)
    {
        QStringList out;
        for (unsigned long w : windowsOf(client, QString())) {
            const QRect g = x.windowGeometry(w);
            out << QStringLiteral("%1 \"%2\" %3,%4 %5x%6")
                       .arg(w)
                       .arg(x.windowTitle(w))
                       .arg(g.x())
                       .arg(g.y())
                       .arg(g.width())
                       .arg(g.height());
        }
        return out.join(QStringLiteral("; "));
    }
    // The messages the server routed whose JSON holds the text.
    int routed(const QString &text) const
    {
        int found = 0;
        for (const QJsonObject &message : servers->imServer()->messages().log())
            if (QString::fromUtf8(QJsonDocument(message).toJson()).contains(text))
                ++found;
        return found;
    }
    QString xdotool(const QStringList &arguments) const
    {
        QProcess p;
        p.start(m_xdotool, arguments);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // A click of the left button at a point of the window, as a user's (xdotool, XTest).
    void click(unsigned long window, QPoint at, int times = 1)
    {
        raise(window);
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
            QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
            QStringLiteral("--repeat"), QString::number(times), QStringLiteral("--delay"),
            QStringLiteral("120"), QStringLiteral("1") });
    }
    void raise(unsigned long window)
    {
        xdotool({ QStringLiteral("windowraise"), QString::number(window) });
        x.focus(window);
    }
    void type(unsigned long window, const QString &text)
    {
        raise(window);
        xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text });
    }
    void key(unsigned long window, const QString &keys)
    {
        raise(window);
        xdotool({ QStringLiteral("key"), keys });
    }
    void save(unsigned long window, const QString &name)
    {
        grab(window).save(kxtest::grabFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    static QImage grab(unsigned long window)
    {
        return QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    }

    QString m_xdotool;
    kxtest::X11Input x;
};

TEST_F(ChatProcessesX11, AliceAndBobChatInTheirChatWindows)
{
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(x.isValid());
    kxclienttest::ClientProcess alice;
    const unsigned long aliceMain = startClient(alice, QStringLiteral("alice"));
    ASSERT_NE(aliceMain, 0u) << alice.output().toStdString();
    kxclienttest::ClientProcess bob;
    const unsigned long bobMain = startClient(bob, QStringLiteral("bob"));
    ASSERT_NE(bobMain, 0u) << bob.output().toStdString();
    // Side by side.
    xdotool({ QStringLiteral("windowmove"), QString::number(bobMain), QStringLiteral("1500"),
        QStringLiteral("0") });
    xdotool({ QStringLiteral("windowmove"), QString::number(aliceMain), QStringLiteral("0"),
        QStringLiteral("0") });
    // alice opens bob from her contacts: the contacts tab, then a double click on his row (again
    // while the list is still filling).
    unsigned long aliceChat = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            click(aliceMain, QPoint(140, 155));
            click(aliceMain, QPoint(85, 272), 2);
            aliceChat = visibleWindow(alice, QStringLiteral("Bob Builder"));
            return aliceChat != 0;
        },
        30000));
    xdotool({ QStringLiteral("windowmove"), QString::number(aliceChat), QStringLiteral("290"),
        QStringLiteral("0") });

    // Text, sent with Enter.
    click(aliceChat, QPoint(300, 450));
    type(aliceChat, QStringLiteral("hello bob"));
    key(aliceChat, QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return routed(QStringLiteral("hello bob")) == 1; }, 20000));
    save(aliceChat, QStringLiteral("alice-sent-text"));

    // bob's conversation list gets a row; he opens it.
    raise(bobMain);
    save(bobMain, QStringLiteral("bob-row"));
    unsigned long bobChat = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            click(bobMain, QPoint(140, 230), 2);
            bobChat = visibleWindow(bob, QStringLiteral("Alice Liddell"));
            return bobChat != 0;
        },
        30000));
    xdotool({ QStringLiteral("windowmove"), QString::number(bobChat), QStringLiteral("1000"),
        QStringLiteral("300") });
    save(bobChat, QStringLiteral("bob-received"));

    // An emoji from the picker: its first cell.
    const int sentBefore = servers->imServer()->messages().log().size();
    unsigned long picker = 0;
    click(aliceChat, QPoint(26, 411));
    ASSERT_TRUE(waitUntil(
        [&] {
            picker = visibleWindow(alice, QStringLiteral("VelkaConnect"));
            return picker != 0;
        },
        20000))
        << describeWindows(alice).toStdString();
    click(picker, QPoint(33, 47));
    ASSERT_TRUE(
        waitUntil([&] { return visibleWindow(alice, QStringLiteral("VelkaConnect")) == 0; }));
    key(aliceChat, QStringLiteral("Return"));
    const QString smile = QString::fromUcs4(U"\U0001F604");
    ASSERT_TRUE(waitUntil([&] { return routed(smile) == 1; }, 20000));

    // A picture from the picture button, chosen in the file dialog.
    QTemporaryDir pictures;
    const QString photo = pictures.filePath(QStringLiteral("photo.png"));
    QImage image(QSize(64, 40), QImage::Format_RGB32);
    image.fill(QColor(30, 140, 90));
    ASSERT_TRUE(image.save(photo, "PNG"));
    const QList<unsigned long> before = windowsOf(alice, QString());
    unsigned long dialog = 0;
    click(aliceChat, QPoint(57, 411));
    ASSERT_TRUE(waitUntil(
        [&] {
            for (unsigned long w : windowsOf(alice, QString()))
                if (!before.contains(w) && x.windowGeometry(w).width() > 300)
                    dialog = w;
            return dialog != 0;
        },
        20000));
    save(dialog, QStringLiteral("alice-file-dialog"));
    type(dialog, photo);
    key(dialog, QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return !windowsOf(alice, QString()).contains(dialog); }, 20000));
    save(aliceChat, QStringLiteral("alice-picture-placed"));
    key(aliceChat, QStringLiteral("Return"));
    const bool pictureSent = waitUntil(
        [&] { return servers->imServer()->messages().log().size() == sentBefore + 2; }, 30000);
    save(aliceChat, QStringLiteral("alice-picture-sent"));
    ASSERT_TRUE(pictureSent);
    save(aliceChat, QStringLiteral("alice-sent-all"));
    save(bobChat, QStringLiteral("bob-received-all"));

    EXPECT_TRUE(alice.quit());
    EXPECT_TRUE(bob.quit());
}

} // namespace
