#pragma once

// The client's widgets bound to a core signed in to the local server, on an X server of their
// own at the UI factor of its screen.

#include "KxClientCoreTest.h"
#include "KxClientWindows.h"
#include "KxGrab.h"
#include "KxX11Input.h"
#include "controls/CKxControls.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientServices.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace kxwidgettest {

class ClientWidgetsX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        startClientCore(fixture());
        if (HasFatalFailure())
            return;
        runPostLoginSteps();
        CKxControls::setFontName(KxClient::skinStyle()->getFontName());
        CKxControls::setFontSize(KxClient::skinStyle()->getFontSize());
    }
    // The data the local server starts with.
    virtual const char *fixture() const { return kxclienttest::kClientFixture; }
    void TearDown() override
    {
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CUIEventInstance::Release();
        KxClient::releaseSkinStyle();
        qApp->setStyleSheet(QString());
        CKxControls::setFontName(QStringLiteral("Arial"));
        CKxControls::setFontSize(12);
        ClientCoreTest::TearDown();
    }
    static void setSkinColor(const QString &color)
    {
        CIMModels::GetInstance()->getUserAccount()->getUserSettings()->setSkinColor(color);
    }
    // A plain window for the widgets under test, shown where the test wants it.
    QWidget *hostWindow(QSize size = QSize(400, 200), QPoint at = QPoint(200, 200))
    {
        host = std::make_unique<QWidget>();
        host->resize(size);
        host->move(at);
        host->show();
        EXPECT_TRUE(kxtest::waitUntil([this] { return host->windowHandle()->isExposed(); }));
        // No window manager gives it the keyboard: as a click on it would.
        host->activateWindow();
        kxtest::X11Input server;
        if (server.isValid())
            server.focus(host->winId());
        EXPECT_TRUE(kxtest::waitUntil([this] { return host->isActiveWindow(); }));
        return host.get();
    }
    QString suffix() const { return QString::number(f.factor()); }

    kxclienttest::ScreenFactor f;
    std::unique_ptr<QWidget> host;
};

// The same with alice signed in.
class AliceWidgetsX11 : public ClientWidgetsX11
{
protected:
    void SetUp() override
    {
        ClientWidgetsX11::SetUp();
        if (HasFatalFailure())
            return;
        login("alice", "alice-pass");
    }
};

} // namespace kxwidgettest
