#pragma once

// The group and contact dialogs over a core signed in to the in-process local server, on an X
// server of their own whose height gives the UI factor, with a main window that records what
// is asked of it (and, for the contact groups, does what the main window does).

#include "KxClientCoreTest.h"
#include "KxClientWindows.h"
#include "KxRecordingMainWindow.h"
#include "KxTestPeerProcess.h"

#include <QByteArray>
#include <QEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace groupdialogs {

extern const char kFixture[];
inline const QString OPS = QStringLiteral("1000000000000001");
inline const QString KITCHEN = QStringLiteral("1000000000000003");
inline const QString CLOSED = QStringLiteral("1000000000000005");
inline const QString BAND = QStringLiteral("1000000000000007");
inline const QString LONGNAME = QStringLiteral("1000000000000009");
inline const QString CREW = QStringLiteral("1000000000000011");
inline const QString CHAT = QStringLiteral("10000000000000002");

// The recording main window that also adds contact groups through the roster handler, as the
// main window does.
class FilingMainWindow : public kxclienttest::InstalledMainWindow
{
public:
    void addContactsGroup(const QString &name) override;
    // Off: only recorded.
    bool filing = false;
};

// Runs an action once on the next dialog of the class that shows, queued behind its show (so
// inside its modal loop): how the tests answer a modal editor that is not a message box.
class OnShow : public QObject
{
public:
    OnShow(const char *className, std::function<void(QWidget *)> action);
    ~OnShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    int count = 0;

private:
    QByteArray m_className;
    std::function<void(QWidget *)> m_action;
};

class GroupDialogsX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Signs alice in and waits for her teams and her contact groups.
    void signInAlice();
    // Whether the roster holds a contact group of the name; its id, or -1.
    int contactGroupId(const QString &name) const;
    // Starts a second member as a kx-testpeer and waits for its sign-in; false on a failure.
    bool startPeer(
        kxtest::TestPeer &peer, const QString &root, const QString &user, const QString &password);
    // Writes a grab of the window under the build folder and checks it is the window's size.
    void grab(QWidget *window, const QString &name);

    std::unique_ptr<kxclienttest::ScreenFactor> f;
    std::unique_ptr<FilingMainWindow> mainWindow;
};

} // namespace groupdialogs
