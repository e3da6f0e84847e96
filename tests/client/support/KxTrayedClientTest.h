#pragma once

// A test of the client program as a process beside a tray host (trayer), against the local
// servers of a core in this process whose fixture has a small directory with alice and bob:
// the message events wait for its first download, and the names come from it.

#include "KxClientCoreTest.h"
#include "KxClientProcess.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace kxclienttest {

// The client fixture with a directory of alice and bob: the message events of a signed-in
// program wait for its first download.
inline QByteArray fixtureWithDirectory()
{
    QJsonObject root = QJsonDocument::fromJson(kClientFixture).object();
    root.insert(QStringLiteral("directory"),
        QJsonObject { { QStringLiteral("departments"),
                          QJsonArray { QJsonObject { { "departmentNumber", "0" },
                              { "departmentName", "Velka" }, { "displayName", "Velka" },
                              { "parentId", "" }, { "isRoot", "1" }, { "displayId", 0 } } } },
            { QStringLiteral("users"),
                QJsonArray { QJsonObject { { "uid", "alice" }, { "cn", "Alice Liddell" },
                                 { "departmentnumber", "0" }, { "empstatus", "1" } },
                    QJsonObject { { "uid", "bob" }, { "cn", "Bob Builder" },
                        { "departmentnumber", "0" }, { "empstatus", "1" } } } } });
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

class TrayedClientTest : public ClientCoreTest
{
protected:
    void SetUp() override
    {
        m_fixture = fixtureWithDirectory();
        startClientCore(m_fixture.constData());
        if (HasFatalFailure())
            return;
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (trayer.isEmpty())
            GTEST_SKIP() << "no tray host (trayer) on this machine; scripts/deps.sh installs it";
        m_tray.start(trayer,
            { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"),
                QStringLiteral("24") });
        ASSERT_TRUE(m_tray.waitForStarted());
    }
    void TearDown() override
    {
        if (m_tray.state() != QProcess::NotRunning) {
            m_tray.terminate();
            if (!m_tray.waitForFinished(5000))
                m_tray.kill();
        }
        ClientCoreTest::TearDown();
    }
    // The servers of this test, for the client's install tree.
    ClientProcess::Servers ours() const
    {
        return kxclienttest::ClientProcess::serversOf(*servers, s_ca->caPath());
    }
    // The window as the X server shows it.
    static QImage grab(unsigned long window)
    {
        return QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    }

    QByteArray m_fixture;
    QProcess m_tray;
};

} // namespace kxclienttest
