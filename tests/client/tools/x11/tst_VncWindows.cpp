// The remote-help windows on an X server of their own, with the recording engine: the probe of
// the peer's port and the road it chooses, closing, full screen, the control buttons, and the
// window's layout at both UI factors.
#include "VncBindingTest.h"

#include "KxClientTestSupport.h"
#include "KxGrab.h"
#include "controls/CKxPushButtonEx.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeWindowFacility.h"
#include "store/CUserAccount.h"
#include "tools/CFullScreenToolbar.h"
#include "tools/CKxVNCDialog.h"
#include "tools/CKxVNCHostDlg.h"
#include "tools/CKxVNCHostWindow.h"
#include "tools/CTestVNCDlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QScreen>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace kxvnctest;
using namespace kxvnc;

namespace {

// Adds a real window to the binding fixture. The peer is just a listening socket: the probe needs
// no more than a TCP connection, and the recording engine notes the calls that would otherwise
// reach a VNC server.
class VncWindowsTest : public VncBindingTest
{
protected:
    void SetUp() override
    {
        VncBindingTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The translations go into the installation that the base SetUp() made, and have to be
        // there before the language is set and the application initialised.
        ASSERT_TRUE(kxclienttest::installTranslations(install.folders()->applicationDir()));
        Localizer::GetInstance()->SetLanguage(Localizer::English);
        Localizer::GetInstance()->InitApplication(qApp);
        CKxVNCDialog::setStateInterval(10);
        ASSERT_TRUE(peer.listen(QHostAddress(QHostAddress::LocalHost), 0));
    }
    void TearDown() override
    {
        // The window goes first, while the localizer and the engine binding it works with still
        // exist. The UI factor is global, so the 1.5 of the layout test must not reach the next
        // test.
        dialog.reset();
        KxClient::setUIFactor(1.0);
        Localizer::Release();
        VncBindingTest::TearDown();
    }

    // The window as the chat window opens it, probing a peer whose port answers or not.
    void open(bool peerAnswers, double factor = 1.0)
    {
        // The factor and the port are set before the window exists and before the probe starts; a
        // change afterwards would come too late for this window's layout and road.
        KxClient::setUIFactor(factor);
        settings->setVNCServerPort(peerAnswers ? peer.serverPort() : closedPort());
        dialog = std::make_unique<CKxVNCDialog>(QStringLiteral("bob"), nullptr, 800, 600);
        QObject::connect(dialog.get(), &CKxVNCDialog::VNCDilalogClose, [this] { ++closes; });
        dialog->show();
        ASSERT_TRUE(kxtest::waitUntil([this] { return dialog->isVisible(); }));
        dialog->connectToPeer(QStringLiteral("127.0.0.1"));
        // The wait asks for exactly one recorded connection. A test that opens more than one
        // window therefore calls restartEngines() before each, or the count would already be past
        // 1.
        ASSERT_TRUE(kxtest::waitUntil(
            [] { return fakevnc::count(QStringLiteral("VncViewerDll_NewConnection")) == 1; }));
    }
    static quint16 closedPort()
    {
        // The listener closes when the function returns, which leaves the number of a port that
        // was just free and now refuses.
        QTcpServer probe;
        probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
        return probe.serverPort();
    }
    // Every signal sent before this one has reached the server once this one has.
    void flushSignals()
    {
        // Each call has its own marker, "{marker-1}", then "{marker-2}", so an earlier one cannot
        // end the wait. The marker is itself a pause signal: every flush adds one to the
        // RC_PAUSE_CONTROL count a test checks later.
        const QString marker = QStringLiteral("{marker-%1}").arg(++markers);
        vnc()->PauseRemoteControl(QStringLiteral("bob"), marker);
        ASSERT_TRUE(kxtest::waitUntil([&] {
            for (const QJsonObject &m : signalsSent(RC_PAUSE_CONTROL))
                if (m.value(QStringLiteral("body")).toObject().value(QStringLiteral("sessionid"))
                    == marker)
                    return true;
            return false;
        }));
    }
    int markers = 0;

    QTcpServer peer;
    std::unique_ptr<CKxVNCDialog> dialog;
    int closes = 0;
};

// Global coordinates without the window frame, so that widgets of different windows can be
// compared directly.
QRect inScreen(QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

// The direct road hands the engine the peer's host and port as they are.
TEST_F(VncWindowsTest, anAnsweringPeerGetsADirectViewerAndNoLinkMessage)
{
    sessionWithBob(QStringLiteral("Ab3dE6g"));
    open(true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(dialog->isProbeConnected());
    EXPECT_EQ(fakevnc::callsOf("VncViewerDll_NewConnection").at(0).args,
        QStringList({ "127.0.0.1", QString::number(peer.serverPort()) }));
    // Without the flush, an empty list could just mean that a link message had not arrived yet.
    flushSignals();
    EXPECT_TRUE(signalsSent(RC_LINK_REPEATER).isEmpty());

    // The engine's window sits in the host window, which takes its size.
    QWidget *window = engine()->viewerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), dialog->hostDialog()->hostWindow());
    EXPECT_EQ(dialog->hostDialog()->hostWindow()->size(), QSize(645, 485));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(';').toStdString();
}

// The refused probe has to lead to two things that carry the same id: the viewer's connection to
// the repeater and the message asking bob to link up with it.
TEST_F(VncWindowsTest, aRefusingPeerGetsOneLinkMessageAndTheRepeaterViewer)
{
    sessionWithBob(QString());
    open(false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(dialog->isProbeConnected());
    const QString id = CTestVNCDlg::connectionId(hub()->getUserAccount()->getUserIP());
    EXPECT_EQ(id, QStringLiteral("ID:2130706433"));
    // On this road the first argument is the id in place of a host, and the options block says so
    // with its repeater byte.
    EXPECT_EQ(fakevnc::callsOf("VncViewerDll_NewConnection").at(0).args.at(0), id);
    EXPECT_EQ(byte(fakevnc::callsOf("VncViewerDll_NewConnection").at(0).block.constData(),
                  viewer::UseRepeater),
        1);
    // A later error of the probe changes nothing.
    dialog->slot_error(QAbstractSocket::RemoteHostClosedError);
    flushSignals();
    const QList<QJsonObject> links = signalsSent(RC_LINK_REPEATER);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.at(0).value(QStringLiteral("toId")).toString(), QStringLiteral("bob"));
    // The whole message is searched as text, so the check holds wherever in it the id, the session
    // and the address stand.
    const QByteArray text = QJsonDocument(links.at(0)).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(text.contains(id.toUtf8())) << text.constData();
    EXPECT_TRUE(text.contains("{s-bob}")) << text.constData();
    EXPECT_TRUE(text.contains("127.0.0.1")) << text.constData();
    EXPECT_EQ(fakevnc::count("VncViewerDll_NewConnection"), 1);
}

// Each way gets a fresh window and fresh engine records, so a count of 1 belongs to that way
// alone.
TEST_F(VncWindowsTest, everyWayOfClosingStopsTheViewerAndEndsTheSessionOnce)
{
    const struct
    {
        const char *name;
        std::function<void(CKxVNCDialog *)> close;
    } ways[] = {
        { "the close button", [](CKxVNCDialog *d) { d->SLOT_CloseBtnClick(); } },
        { "disconnect", [](CKxVNCDialog *d) { d->disconnectButton()->click(); } },
        { "the toolbar's disconnect",
            [](CKxVNCDialog *d) {
                // The toolbar does not exist until full screen is first entered, so its button can
                // be reached only after this step.
                d->SLOT_FullscreenBtnClick();
                d->fullScreenToolbar()->disconnectButton()->click();
            } },
        { "the window's own close", [](CKxVNCDialog *d) { d->close(); } },
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        restartEngines();
        closes = 0;
        open(true);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(engine()->isViewerConnected());
        way.close(dialog.get());
        // Checked without waiting: closing has to be finished when the call returns.
        EXPECT_EQ(fakevnc::count("VncViewerDll_CloseConnection"), 1);
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(engine()->isViewerConnected());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->hostDialog()->isVisible());
        // Closing again ends nothing more.
        dialog->close();
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(fakevnc::count("VncViewerDll_CloseConnection"), 1);
        // The window goes before the next round restarts the engines under it.
        dialog.reset();
    }
}

TEST_F(VncWindowsTest, fullScreenTwiceChangesNothingAndItsExitPutsTheDesktopBack)
{
    auto facility = std::make_shared<FakeWindowFacility>();
    // Puts the recording facility in place for this test and the former one back at the end of the
    // scope.
    KxPlatform::ScopedOverride<IWindowFacility> scope(&KxPlatform::setWindowFacility, facility);
    open(true);
    ASSERT_FALSE(HasFatalFailure());
    CKxVNCHostDlg *host = dialog->hostDialog();
    const QRect area = dialog->hostAreaRect();
    const QRect client = inScreen(dialog.get());
    // The desktop's area leaves 80 pixels at the top for title and buttons and 5 on the other
    // sides: a window of 800 x 600 leaves 790 x 515, starting at (5, 80).
    EXPECT_EQ(area, client.adjusted(5, 80, -5, -5));
    // The host is placed some time after the window shows, so its position is waited for; on
    // failure both rectangles are printed.
    ASSERT_TRUE(kxtest::waitUntil([&] { return inScreen(host) == area; }))
        << inScreen(host).x() << "," << inScreen(host).y() << " " << inScreen(host).width() << "x"
        << inScreen(host).height() << " vs " << area.x() << "," << area.y() << " " << area.width()
        << "x" << area.height();

    // Exit before full screen: nothing.
    dialog->Slot_OnExitBtnClick();
    EXPECT_EQ(dialog->fullScreenToolbar(), nullptr);
    EXPECT_EQ(inScreen(host), area);

    dialog->fullScreenButton()->click();
    ASSERT_TRUE(dialog->isFullScreen());
    CFullScreenToolbar *toolbar = dialog->fullScreenToolbar();
    ASSERT_NE(toolbar, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(kxtest::waitUntil([&] { return inScreen(host) == screen; }));
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_FALSE(kxtest::grabToFile(toolbar, QStringLiteral("vnc-toolbar")).isNull());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The toolbar is centred at the top of the available area, with each half rounded down by
    // itself. If the area starts at 0 and is 1280 wide, right() is 1279, and a toolbar 300 wide
    // stands at 639 - 150 = 489.
    EXPECT_EQ(
        toolbar->pos(), QPoint(available.right() / 2 - toolbar->width() / 2, available.top()));
    ASSERT_EQ(facility->count("keepAboveWithoutFocus"), 1);
    // Reads the first call recorded, so the toolbar's has to be the first the facility sees.
    EXPECT_EQ(facility->calls().at(0).window, toolbar->windowHandle());

    // Entering again has to keep the same toolbar and must not ask the facility a second time.
    dialog->SLOT_FullscreenBtnClick();
    EXPECT_EQ(dialog->fullScreenToolbar(), toolbar);
    EXPECT_EQ(facility->count("keepAboveWithoutFocus"), 1);
    EXPECT_EQ(inScreen(host), screen);

    toolbar->exitFullScreenButton()->click();
    EXPECT_FALSE(dialog->isFullScreen());
    EXPECT_FALSE(toolbar->isVisible());
    ASSERT_TRUE(kxtest::waitUntil([&] { return inScreen(host) == area; }));
    // The desktop follows the window again.
    dialog->move(dialog->pos() + QPoint(30, 20));
    ASSERT_TRUE(kxtest::waitUntil([&] { return inScreen(host) == dialog->hostAreaRect(); }));
    // The wait above compares the host with the window's own idea of the area; this compares it
    // with the area measured at the start, so both moving wrongly together would show.
    EXPECT_EQ(inScreen(host), area.translated(30, 20));
}

TEST_F(VncWindowsTest, theControlButtonsFollowTheFlagAndSendTheSignals)
{
    // Before a connection attempt the buttons do nothing.
    KxClient::setUIFactor(1.0);
    {
        // This window never gets connectToPeer(). The signal counts at the end of the test prove
        // that its two calls sent nothing, as one more start or pause would break them.
        CKxVNCDialog idle(QStringLiteral("bob"), nullptr, 800, 600);
        idle.OnBtnStartControl();
        idle.OnBtnStopControl();
    }
    open(true);
    ASSERT_FALSE(HasFatalFailure());
    // The buttons follow the engine's flag with a delay, so the first one is waited for and the
    // others are read after it. The two are opposites: with control on, start is disabled and
    // checked, stop enabled and unchecked.
    const auto expectButtons = [this](bool on) {
        ASSERT_TRUE(
            kxtest::waitUntil([&] { return dialog->startControlButton()->isEnabled() == !on; }));
        EXPECT_EQ(dialog->startControlButton()->isChecked(), on);
        EXPECT_EQ(dialog->stopControlButton()->isEnabled(), on);
        EXPECT_EQ(dialog->stopControlButton()->isChecked(), !on);
    };
    // Control starts clear: start control enabled, stop control disabled and checked.
    expectButtons(false);
    dialog->startControlButton()->click();
    EXPECT_TRUE(engine()->isControlOn());
    expectButtons(true);
    dialog->SLOT_FullscreenBtnClick();
    // Read without waiting: the toolbar has to show the current state as soon as it appears.
    EXPECT_FALSE(dialog->fullScreenToolbar()->startControlButton()->isEnabled());
    EXPECT_TRUE(dialog->fullScreenToolbar()->stopControlButton()->isEnabled());
    dialog->fullScreenToolbar()->stopControlButton()->click();
    EXPECT_FALSE(engine()->isControlOn());
    expectButtons(false);
    // A change made elsewhere reaches the buttons too.
    engine()->setControlOn();
    expectButtons(true);

    flushSignals();
    ASSERT_EQ(signalsSent(RC_START_CONTROL).size(), 1);
    // No session with bob: the signal goes with an empty session id.
    const QJsonObject body
        = signalsSent(RC_START_CONTROL).at(0).value(QStringLiteral("body")).toObject();
    // A missing key also reads as an empty string, so its presence is checked separately.
    EXPECT_TRUE(body.contains(QStringLiteral("sessionid")));
    EXPECT_EQ(body.value(QStringLiteral("sessionid")).toString(), QString());
    EXPECT_EQ(signalsSent(RC_PAUSE_CONTROL).size(), 2); // the toolbar's and the marker
}

TEST_F(VncWindowsTest, theWindowsLayoutAtBothFactors)
{
    for (const double factor : { 1.0, 1.5 }) {
        SCOPED_TRACE(factor);
        restartEngines();
        open(true, factor);
        ASSERT_FALSE(HasFatalFailure());
        // Rounds down like the layout it checks: at 1.5, 85 gives 127 and not 127.5, 38 gives 57,
        // and the step from button to button is 127 + 30 = 157.
        const auto f = [factor](int pixels) { return int(pixels * factor); };
        EXPECT_EQ(dialog->minimumSize(), QSize(f(400), f(300)));
        const QRect desktop = QGuiApplication::primaryScreen()->geometry();
        // The 800 x 600 given to the constructor centres the window unscaled at both factors: on a
        // desktop of 1280 x 1024 it starts at (240, 212).
        EXPECT_EQ(dialog->geometry().topLeft(),
            QPoint((desktop.width() - 800) / 2, (desktop.height() - 600) / 2));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Remote Help"));

        // Start control, stop control, disconnect, full screen: 85 x 38 each, 20 apart.
        const CKxPushButtonEx *row[] = { dialog->startControlButton(), dialog->stopControlButton(),
            dialog->disconnectButton(), dialog->fullScreenButton() };
        const char *texts[] = { "Control", "View Only", "Disconnect", "Full Screen" };
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(row[i]->size(), QSize(f(85), f(38))) << i;
            EXPECT_EQ(row[i]->iconSize(), QSize(f(18), f(16))) << i;
            EXPECT_EQ(row[i]->text(), QString::fromLatin1(texts[i])) << i;
            EXPECT_FALSE(row[i]->icon().isNull()) << i;
            if (i > 0) {
                EXPECT_EQ(row[i]->x() - row[i - 1]->x(), f(85) + f(20)) << i;
            }
        }
        // The row sits in the band above the desktop.
        const QRect band(dialog->mapToGlobal(QPoint(0, 0)), QSize(dialog->width(), f(80)));
        for (const CKxPushButtonEx *button : row)
            EXPECT_TRUE(band.contains(inScreen(const_cast<CKxPushButtonEx *>(button)))) << band.y();

        // The factor is part of the name, so the pictures of both rounds are kept.
        const QImage picture
            = kxtest::grabToFile(dialog.get(), QStringLiteral("vnc-dialog-%1").arg(factor));
        ASSERT_FALSE(picture.isNull());
        // Inside the drop shadow: the band of title and buttons in the skin colour, the rest
        // white; the buttons on the band.
        const QColor skin = CSkinStyle::parseColor(CSkinStyle::defaultSkinColor());
        // The shadow's width is 4 at factor 1.0 and 12 - 6 = 6 at 1.5. The points sampled below
        // lie a few pixels further in, clear of its edge.
        const int shadow = f(8) - f(4);
        EXPECT_EQ(QColor(picture.pixel(shadow + 2, shadow + 2)), skin);
        EXPECT_EQ(QColor(picture.pixel(shadow + 2, shadow + f(80) - 2)), skin);
        EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, picture.height() - shadow - 3)),
            QColor(Qt::white));
        // A point near the button's lower left corner, away from icon and text, so that the
        // background colour is what gets read.
        const QPoint inButton = row[3]->mapTo(dialog.get(), QPoint(2, row[3]->height() - 3));
        EXPECT_EQ(QColor(picture.pixel(inButton * picture.devicePixelRatio())), skin);
        dialog.reset();
    }
}

TEST_F(VncWindowsTest, theChineseWindowAndTheNoticeBox)
{
    // The language has to be switched and reloaded before the window is built, so that its texts
    // are Chinese from the start.
    Localizer::GetInstance()->SetLanguage(Localizer::SimplifiedChinese);
    ASSERT_TRUE(Localizer::GetInstance()->ReloadTranslate());
    open(true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("远程协助"));
    const CKxPushButtonEx *row[] = { dialog->startControlButton(), dialog->stopControlButton(),
        dialog->disconnectButton(), dialog->fullScreenButton() };
    for (const CKxPushButtonEx *button : row) {
        // The text fits beside the icon.
        EXPECT_LE(
            button->fontMetrics().horizontalAdvance(button->text()) + button->iconSize().width(),
            button->width())
            << button->text().toStdString();
    }
    EXPECT_FALSE(kxtest::grabToFile(dialog.get(), QStringLiteral("vnc-dialog-chinese")).isNull());

    // An engine's failure as the user meets it: the notice box, answered when it shows.
    kxclienttest::BoxAnswers answers(10);
    EXPECT_EQ(ShowVncMessageBox(QStringLiteral("Failed to connect server")), 10);
    ASSERT_EQ(answers.seen.size(), 1);
    // The title is translated, while the message appears just as the caller passed it.
    EXPECT_EQ(answers.seen.first().title, QString::fromUtf8("提示"));
    EXPECT_EQ(answers.seen.first().text, QStringLiteral("Failed to connect server"));
    EXPECT_FALSE(answers.seen.first().yesNo);
    EXPECT_EQ(answers.seen.first().size, QSize(344, 178));
}
