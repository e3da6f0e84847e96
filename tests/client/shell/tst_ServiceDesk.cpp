// The service-desk dialog of a signed-in client: the desk's address through the portal's jump
// page of the local server, in Qt's web view.
#include "KxClientCoreTest.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "LocalHttpServer.h"
#include "LocalServerSet.h"
#include "LocalServiceNumbers.h"
#include "LocalWebPages.h"
#include "TestCertificateAuthority.h"

#include "foundation/ClientGlobals.h"
#include "models/hub/CIMModels.h"
#include "runtime/CKxClock.h"
#include "runtime/CSystemSettings.h"
#include "shell/CRV7300Dialog.h"

#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QWebFrame>
#include <QWebView>

#include <gtest/gtest.h>

namespace {

class ServiceDeskTest : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        startClient(kxclienttest::kTeamFixture, "alice", "alice-pass");
        if (HasFatalFailure())
            return;
        // The web view trusts the test authority, as an installation trusts its portal.
        ASSERT_TRUE(s_ca) << s_caError.toStdString();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificates(s_ca->caPath());
        QSslConfiguration::setDefaultConfiguration(config);
        settings()->setSsoToken(servers->httpServer()->httpsUrl(QStringLiteral("/sso/jump")));
        // The jump page checks the token's times on the client's (fake) clock.
        servers->serviceNumbers()->setClock([] { return CKxClock::now(); });
    }

    static CSystemSettings *settings() { return CIMModels::GetInstance()->getSystemSettings(); }

    static QString pageText(CRV7300Dialog &dialog)
    {
        return dialog.webView()->page()->mainFrame()->toPlainText();
    }
};

TEST_F(ServiceDeskTest, OpensTheDeskThroughTheJumpPageSignedIn)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString desk = servers->httpServer()->httpsUrl(QStringLiteral("/web/servicedesk.html"));
    settings()->setRV7300Url(desk);
    KxClient::setUIFactor(1.5);
    CRV7300Dialog dialog;
    KxClient::setUIFactor(1.0);
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(600, 496));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("RV7300"));
    // The page fills the content area below the client's title, inside the painted frame.
    const QRect view(dialog.webView()->mapTo(&dialog, QPoint()), dialog.webView()->size());
    // The frame's margin is the same on the left, the right and the bottom.
    const int margin = view.left();
    EXPECT_LT(margin, 10);
    EXPECT_EQ(dialog.width() - view.right() - 1, margin);
    EXPECT_EQ(dialog.height() - view.bottom() - 1, margin);
    EXPECT_GE(view.top(), CRV7300Dialog::kHeaderHeight);
    ASSERT_NE(dialog.GetMinButton(), nullptr);
    ASSERT_NE(dialog.GetCloseButton(), nullptr);
    EXPECT_EQ(dialog.GetMaxButton(), nullptr);
    EXPECT_EQ(dialog.GetPinButton(), nullptr);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return pageText(dialog).contains(QStringLiteral("alice")); }, 30000))
        << pageText(dialog).toStdString();
    kxtest::grabToFile(&dialog, QStringLiteral("service-desk-1.5"));
    // The jump page took the user's token and the desk's address.
    EXPECT_TRUE(pageText(dialog).contains(desk)) << pageText(dialog).toStdString();
    const QUrl asked(CRV7300Dialog::pageUrl());
    EXPECT_EQ(asked.path(), QStringLiteral("/sso/jump"));
}

TEST_F(ServiceDeskTest, ATallPageShowsNoScrollBars)
{
    ASSERT_FALSE(HasFatalFailure());
    CRV7300Dialog dialog;
    dialog.show();
    dialog.webView()->load(
        QUrl(servers->httpServer()->httpUrl(QStringLiteral("/web/servicedesk.html"))));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return pageText(dialog).contains(QStringLiteral("Ticket 80")); }, 30000));
    QWebFrame *frame = dialog.webView()->page()->mainFrame();
    EXPECT_GT(
        frame->evaluateJavaScript(QStringLiteral("document.documentElement.scrollHeight")).toInt(),
        dialog.height());
    EXPECT_GT(
        frame->evaluateJavaScript(QStringLiteral("document.documentElement.scrollWidth")).toInt(),
        dialog.width());
    EXPECT_TRUE(frame->scrollBarGeometry(Qt::Vertical).isEmpty());
    kxtest::grabToFile(&dialog, QStringLiteral("service-desk"));
    EXPECT_TRUE(frame->scrollBarGeometry(Qt::Horizontal).isEmpty());
}

TEST_F(ServiceDeskTest, WithoutAnAddressNothingIsLoaded)
{
    ASSERT_FALSE(HasFatalFailure());
    settings()->setRV7300Url(QString());
    CRV7300Dialog dialog;
    EXPECT_TRUE(CRV7300Dialog::pageUrl().isEmpty());
    EXPECT_TRUE(dialog.webView()->url().isEmpty());
}

} // namespace
