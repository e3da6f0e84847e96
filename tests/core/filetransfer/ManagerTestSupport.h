#pragma once

// The transfer manager against the test server's file listener in this process: a recorder of
// the manager's signals and a fixture that runs transfers with short intervals.
#include "KxTestSupport.h"
#include "LocalFileServer.h"
#include "filetransfer/CIMFileTransferManager.h"

#include <QList>
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace filetest {

// One signal of the manager.
struct ManagerSignal
{
    QString name; // "FileTaskFinished", ..., "FilePrepared"
    QString sessionId;
    CIMFileTaskParam task;
};

class ManagerRecorder : public QObject
{
public:
    explicit ManagerRecorder(CIMFileTransferManager *manager);

    QList<ManagerSignal> signalsOf(const QString &sessionId) const;
    int count(const QString &sessionId, const QString &name) const;
    // The end signals (finished, error, pause, disconnect) of a session.
    QList<ManagerSignal> ends(const QString &sessionId) const;

    QList<ManagerSignal> all;
};

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Waits for the session's first end signal and returns it (an empty name when none came).
    ManagerSignal waitEnd(const QString &sessionId, int timeoutMs = 20000);
    // Uploads offline from alice to bob and waits for the end; the session id.
    QString uploadOffline(const QString &path, const QString &sessionId = QString());
    // Downloads offline as bob; the session id.
    QString downloadOffline(const QString &path, const QString &taskId, unsigned action = 0);
    // The tasks' status, polled until it is reached or the bound passes.
    bool waitStatus(const QString &sessionId, int status, int timeoutMs = 20000);
    // Before a check that the manager did NOT report something: a few more of its ticks, what
    // they emitted delivered, and deferred deletions (ended sessions) carried out.
    void settle();
    // A manager on the test server with short intervals, and its recorder.
    void startManager();

    kxtest::TempDataRoot dir;
    std::unique_ptr<CLocalFileServer> server;
    CIMFileTransferManager *manager = nullptr;
    std::unique_ptr<ManagerRecorder> recorder;
    bool expectProtocolClean = true;
};

// Every job the shared file pool had taken has finished.
bool drainFilePool();

// A file of the given size with bytes of every value, written below the folder.
QString writePattern(const kxtest::TempDataRoot &dir, const QString &name, int size, uint32_t seed);

} // namespace filetest
