#pragma once

#include "updater/app/DownloadEvent.h"

#include "platform/KxPlatform.h"
#include "platform/fakes/FakeNetworkState.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace kxtest {

// Seconds since the epoch of a local time, as the downloader reads its dates.
inline qint64 localSeconds(
    int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime)
        .toSecsSinceEpoch();
}

// The events a task would hear from its download, from any thread.
class EventLog : public IDownloadTaskListener
{
public:
    void OnDownloadEvent(const DownloadEvent &event, void *context) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
        m_contexts += context ? 1 : 0;
    }
    std::vector<DownloadEvent> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<int> valuesOf(int kind) const
    {
        std::vector<int> out;
        for (const DownloadEvent &event : events()) {
            if (event.Kind == kind)
                out.push_back(event.Value);
        }
        return out;
    }
    int contexts() const { return m_contexts; }

private:
    mutable std::mutex m_mutex;
    std::vector<DownloadEvent> m_events;
    int m_contexts = 0;
};

// A temporary folder, and a network that is up (the network failure code is 2) unless a test
// takes it down.
class DownloadTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString folder() const { return dir.path() + QLatin1Char('/'); }

    QTemporaryDir dir;
    std::shared_ptr<FakeNetworkState> network = std::make_shared<FakeNetworkState>(true);
    KxPlatform::ScopedOverride<INetworkState> m_network { KxPlatform::setNetworkState, network };
};

} // namespace kxtest
