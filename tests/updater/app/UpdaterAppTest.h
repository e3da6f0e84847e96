/*
 * Builds a small installation for a test: a temporary tree holds the program, known and runtime
 * folders, and fakes answer for the windows, the message box and the system facts. SetUp points
 * XDG_RUNTIME_DIR into the tree before it makes the application object, and TearDown drops that
 * object before putting the variable back. Tests set arguments on the object, let it parse or
 * start, and read the outcome from it or from the fakes.
 */
#pragma once

#include "KxTestFiles.h"

#include "updater/app/CMainApp.h"

#include "platform/KxPlatform.h"
#include "platform/fakes/FakeKnownFolders.h"
#include "platform/fakes/FakeMessageBox.h"
#include "platform/fakes/FakeOsFacts.h"
#include "platform/fakes/FakeWindowMessages.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kxtest {

// A profile of "sys:String" entries, key and text in turn.
inline QByteArray profile(const QStringList &keysAndTexts)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ResourceDictionary>\n";
    // A last key without a text is dropped: three entries give one element. Texts go in unescaped,
    // so & and < must come already escaped.
    for (int i = 0; i + 1 < keysAndTexts.size(); i += 2) {
        xml += "  <sys:String x:Key=\"" + keysAndTexts.at(i).toUtf8() + "\">"
            + keysAndTexts.at(i + 1).toUtf8() + "</sys:String>\n";
    }
    return xml + "</ResourceDictionary>\n";
}

// The application object in process: its program folder and known folders in a temporary
// tree, its runtime folder there too, and the platform's windows, box and machine faked.
class UpdaterAppTest : public ::testing::Test
{
private:
    // First: the fakes below are made in it.
    QTemporaryDir m_root;
    QByteArray m_oldRuntime;

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir()));
        ASSERT_TRUE(QDir().mkpath(runtimeDir()));
        // The XDG base directory specification asks for mode 0700, while mkpath leaves the mode to
        // the umask.
        QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(programDir()));
        app = std::make_unique<CMainApp>();
        app->SetProgramDir(programDir());
    }
    void TearDown() override
    {
        // Its destructor still runs with the test's runtime folder in the environment.
        app.reset();
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    }

    QString root() const { return m_root.path(); }
    QString programDir() const { return m_root.path() + QStringLiteral("/Program/Liftgate/"); }
    QString runtimeDir() const { return m_root.path() + QStringLiteral("/run"); }
    QString appData() const { return m_root.path() + QStringLiteral("/AppData"); }
    void addProfile(const QString &code, const QString &file, const QStringList &entries)
    {
        // A failed write ends only this helper: the test is marked failed but runs on.
        ASSERT_TRUE(
            writeFile(programDir() + QStringLiteral("lang/") + code + QLatin1Char('/') + file,
                profile(entries)));
    }
    // The client's arguments, with an update name and a language switch of the test's own.
    static QStringList arguments(
        const QString &language, const QString &updateName = QStringLiteral("VelkaConnectUpdate"))
    {
        // Program path first, then arguments 1 to 8; the token comes last, so a test can replace
        // it through last().
        return { QStringLiteral("/opt/velka/Liftgate/Liftgate"), updateName,
            QStringLiteral("Velka"), QStringLiteral("1.0.2"), language, QStringLiteral("4242"),
            QStringLiteral("1"), QStringLiteral("https://updates.example/"),
            QStringLiteral("token") };
    }

    std::shared_ptr<FakeKnownFolders> folders = std::make_shared<FakeKnownFolders>(m_root.path());
    std::shared_ptr<FakeWindowMessages> windows = std::make_shared<FakeWindowMessages>();
    std::shared_ptr<FakeMessageBox> boxes = std::make_shared<FakeMessageBox>();
    std::shared_ptr<FakeOsFacts> os = std::make_shared<FakeOsFacts>();
    KxPlatform::ScopedOverride<IKnownFolders> m_folders { KxPlatform::setKnownFolders, folders };
    KxPlatform::ScopedOverride<IWindowMessages> m_windows { KxPlatform::setWindowMessages,
        windows };
    KxPlatform::ScopedOverride<IMessageBox> m_boxes { KxPlatform::setMessageBox, boxes };
    KxPlatform::ScopedOverride<IOsFacts> m_os { KxPlatform::setOsFacts, os };
    // Declared last and so destroyed first, while the overrides and fakes above still stand.
    std::unique_ptr<CMainApp> app;
};

} // namespace kxtest
