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
#include "RoutedMessages.h"
#include "TwoClientsFixture.h"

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

struct StoredMessage
{
    QString id;
    QString from;
    QString to;
    int type = 0;
    QString body;
    int cancelled = 0;
    int readFlag = 0;
};

// The chat rows of a client's stored history, in the order stored.
QList<StoredMessage> storedHistory(kxclienttest::ClientProcess &client)
{
    QList<StoredMessage> rows;
    QDirIterator it(client.homeDir(), { QStringLiteral("MessageHistory.db") }, QDir::Files,
        QDirIterator::Subdirectories);
    if (!it.hasNext()) {
        ADD_FAILURE() << "no stored history below " << client.homeDir().toStdString();
        return rows;
    }
    const QString file = it.next();
    const QString name = QStringLiteral("history-") + file;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open()) << file.toStdString();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT MsgID, FromJID, ToJID, Type, Body, CancelFlag, "
                                          "ReadedFlag FROM HistoryMessages ORDER BY ID")));
        while (q.next())
            rows << StoredMessage { q.value(0).toString(), q.value(1).toString(),
                q.value(2).toString(), q.value(3).toInt(), q.value(4).toString(),
                q.value(5).toInt(), q.value(6).toInt() };
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

class ChatProcessesX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (m_xdotool.isEmpty())
            GTEST_SKIP() << "no xdotool on this machine; scripts/deps.sh installs it";
        startClientCore(kxchattest::kTwoClientsFixture);
    }
    kxclienttest::ClientProcess::Servers ours() const
    {
        return kxclienttest::ClientProcess::serversOf(*servers, s_ca->caPath());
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
    // The combined chat window showing a conversation (chat windows are combined by default).
    // A new chat window is shown on its own before it becomes the combined window's page, so
    // for a moment its own window carries the title too; that one is gone a moment later.
    unsigned long combinedChatWindow(kxclienttest::ClientProcess &client, const QString &title)
    {
        for (unsigned long w : windowsOf(client, title))
            if (x.windowGeometry(w).width() == kCombinedWidth)
                return w;
        return 0;
    }
    static constexpr int kCombinedWidth = 850;
    // What the client shows, for failure messages.
    QString describeWindows(kxclienttest::ClientProcess &client)
    {
        QStringList out;
        for (unsigned long w : windowsOf(client, QString()))
            out << kxchattest::windowLine(w, x.windowTitle(w), x.windowGeometry(w));
        return out.join(QStringLiteral("; "));
    }
    // The messages the server routed from a user (his read notices too).
    int sentBy(const char *user) const
    {
        int found = 0;
        for (const QJsonObject &message : servers->imServer()->messages().log())
            if (message.value(QStringLiteral("fId")).toString() == QLatin1String(user))
                ++found;
        return found;
    }
    int routed(const QString &text) const { return kxchattest::routedHolding(*servers, text); }
    QString xdotool(const QStringList &arguments) const
    {
        QProcess p;
        p.start(m_xdotool, arguments);
        const bool finished = p.waitForFinished(10000);
        const QByteArray errors = p.readAllStandardError();
        // A window that went away makes every later step miss: said where it happened. A search
        // that finds nothing ends with 1 and says nothing.
        const bool emptySearch = arguments.value(0) == QLatin1String("search") && errors.isEmpty();
        if (!finished || !errors.isEmpty() || (p.exitCode() != 0 && !emptySearch))
            fprintf(stderr, "xdotool %s: %s (exit %d) %s\n",
                qPrintable(arguments.join(QLatin1Char(' '))), finished ? "ended" : "hung",
                p.exitCode(), errors.constData());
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
            aliceChat = combinedChatWindow(alice, QStringLiteral("Bob Builder"));
            return aliceChat != 0;
        },
        30000));
    xdotool({ QStringLiteral("windowmove"), QString::number(aliceChat), QStringLiteral("290"),
        QStringLiteral("0") });

    // The conversation column ends where the side panel begins: what the view right-aligns (alice's
    // bubbles and their read marks) moves with the window's width, measured at 757 pixels.
    const int dx = x.windowGeometry(aliceChat).width() - 757;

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
            bobChat = combinedChatWindow(bob, QStringLiteral("Alice Liddell"));
            return bobChat != 0;
        },
        30000));
    xdotool({ QStringLiteral("windowmove"), QString::number(bobChat), QStringLiteral("1000"),
        QStringLiteral("300") });
    save(bobChat, QStringLiteral("bob-received"));

    // An emoji from the picker: its first cell.
    const int sentBefore = sentBy("alice");
    unsigned long picker = 0;
    click(aliceChat, QPoint(26, 411));
    waitUntil(
        [&] {
            picker = visibleWindow(alice, QStringLiteral("VelkaConnect"));
            return picker != 0;
        },
        20000);
    if (picker == 0u)
        save(aliceChat, QStringLiteral("alice-no-picker"));
    ASSERT_NE(picker, 0u) << describeWindows(alice).toStdString();
    click(picker, QPoint(33, 47));
    ASSERT_TRUE(
        waitUntil([&] { return visibleWindow(alice, QStringLiteral("VelkaConnect")) == 0; }));
    // Enter in the input, as a user clicks back into it: on a busy machine the focus may still
    // be on the picker's button when the key arrives, and Enter there opens the picker again.
    click(aliceChat, QPoint(300, 450));
    key(aliceChat, QStringLiteral("Return"));
    const QString smile = QString::fromUcs4(U"\U0001F604");
    const bool smileRouted = waitUntil([&] { return routed(smile) == 1; }, 20000);
    if (!smileRouted)
        save(aliceChat, QStringLiteral("alice-no-emoji"));
    ASSERT_TRUE(smileRouted) << routed(smile) << " routed";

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
    const auto showsPicture = [&](const QImage &shot) {
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                if (shot.pixel(x, y) == qRgb(30, 140, 90))
                    return true;
        return false;
    };
    // Sent only once it stands in the input box: an Enter before that sends an empty box.
    const bool placed = waitUntil([&] { return showsPicture(grab(aliceChat)); }, 30000);
    save(aliceChat, QStringLiteral("alice-picture-placed"));
    ASSERT_TRUE(placed);
    key(aliceChat, QStringLiteral("Return"));
    const bool pictureSent = waitUntil([&] { return sentBy("alice") == sentBefore + 2; }, 30000);
    save(aliceChat, QStringLiteral("alice-picture-sent"));
    ASSERT_TRUE(pictureSent);
    // The picture shows in bob's window, in its own colour.
    const bool pictureShown = waitUntil([&] { return showsPicture(grab(bobChat)); }, 30000);
    save(bobChat, QStringLiteral("bob-picture"));
    EXPECT_TRUE(pictureShown);
    // bob read the text when he opened the conversation: his read notice names it.
    QString textMid;
    for (const QJsonObject &message : servers->imServer()->messages().log())
        if (QString::fromUtf8(QJsonDocument(message).toJson())
                .contains(QStringLiteral("hello bob")))
            textMid = message.value(QStringLiteral("mid")).toString();
    ASSERT_FALSE(textMid.isEmpty());
    EXPECT_TRUE(waitUntil(
        [&] { return routed(QLatin1Char('"') + textMid + QLatin1Char('"')) >= 2; }, 20000));
    // alice's bubble then shows the read mark: "Read" beside the bubble, where "Unread" began
    // further to the left.
    const auto inked = [](const QImage &shot, const QRect &area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 150)
                    return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(
        [&] {
            const QImage shot = grab(aliceChat);
            return !inked(shot, QRect(416 + dx, 145, 14, 20))
                && inked(shot, QRect(436 + dx, 145, 24, 20));
        },
        20000));
    save(aliceChat, QStringLiteral("alice-read"));

    // alice recalls her text from its bubble's menu.
    const QList<unsigned long> beforeMenu = windowsOf(alice, QString());
    raise(aliceChat);
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(aliceChat),
        QString::number(510 + dx), QStringLiteral("152"), QStringLiteral("click"),
        QStringLiteral("3") });
    unsigned long menu = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (unsigned long w : windowsOf(alice, QString()))
                if (!beforeMenu.contains(w))
                    menu = w;
            return menu != 0;
        },
        20000))
        << describeWindows(alice).toStdString();
    save(menu, QStringLiteral("alice-menu"));
    const QImage bobBefore = grab(bobChat);
    const QPoint bobBubble(100, 199);
    const int textMentions = routed(QLatin1Char('"') + textMid + QLatin1Char('"'));
    click(menu, QPoint(58, 45)); // "Withdraw"
    // The recall goes out naming the text, and bob's window replaces the bubble.
    ASSERT_TRUE(waitUntil(
        [&] { return routed(QLatin1Char('"') + textMid + QLatin1Char('"')) > textMentions; },
        20000));
    EXPECT_TRUE(waitUntil(
        [&] { return grab(bobChat).pixel(bobBubble) != bobBefore.pixel(bobBubble); }, 20000));
    save(aliceChat, QStringLiteral("alice-recalled"));
    save(bobChat, QStringLiteral("bob-recalled"));

    EXPECT_TRUE(alice.quit());
    EXPECT_TRUE(bob.quit());

    // What each side stored: alice's three messages to bob, the text recalled.
    const QString smileText = QString::fromUcs4(U"\U0001F604");
    for (kxclienttest::ClientProcess *client : { &alice, &bob }) {
        const bool isAlice = client == &alice;
        SCOPED_TRACE(isAlice ? "alice" : "bob");
        const QList<StoredMessage> stored = storedHistory(*client);
        QList<StoredMessage> chat;
        for (const StoredMessage &m : stored)
            if (m.from == QLatin1String("alice") && m.to == QLatin1String("bob") && m.type == 1)
                chat << m;
        ASSERT_EQ(chat.size(), 3);
        EXPECT_EQ(chat.at(0).cancelled, 1) << "the text is recalled";
        EXPECT_TRUE(chat.at(1).body.contains(smileText));
        EXPECT_EQ(chat.at(1).cancelled, 0);
        EXPECT_EQ(chat.at(2).cancelled, 0);
    }
}

} // namespace
