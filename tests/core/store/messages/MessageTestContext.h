#pragma once

// Surroundings of the message item in tests: a signed-in user, names that show which id was
// asked for, texts that show their placeholders, a pinned time zone and a standing clock.

#include "KxTestModels.h"
#include "KxTestSupport.h"
#include "models/CIMJid.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/IMessageContext.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

namespace kxtest {

// A user's name is "N(id)"; any other kind adds its number: "N100(id)".
class FakeMessageContext : public IMessageContext
{
public:
    QString userId = QStringLiteral("me");
    QString displayName = QStringLiteral("Me");
    QString savePath = QStringLiteral("/save");

    QString messageUserId() const override { return userId; }
    QString messageUserDisplayName() const override { return displayName; }
    QString messageDisplayName(const QString &jid, JID_TYPE type, bool, bool) const override
    {
        const QString kind = type == JID_TYPE_USER ? QString() : QString::number(type);
        return QStringLiteral("N%1(%2)").arg(kind, jid);
    }
    QString messageResString(const QString &key) const override
    {
        return m_localizer.translate(key);
    }
    QString messageLocalSavePath() const override { return savePath; }

private:
    mutable FakeArgLocalizer m_localizer;
};

// Installs the context and the own app key "own"; the clock stands at 2026-01-02 10:00:00
// local time in a zone eight hours ahead of UTC.
class MessageItemTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { pinTimeZone("Asia/Shanghai"); }

    void SetUp() override
    {
        CMessageItem::setContext(&context);
        CIMJid::setOwnAppKeySource([] { return QStringLiteral("own"); });
    }
    void TearDown() override
    {
        CIMJid::setOwnAppKeySource({});
        CMessageItem::setContext(nullptr);
    }

    // Seconds since 1970 of a local time.
    static qint64 secs(int y, int mo, int d, int h, int mi, int s)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
    }

    FakeMessageContext context;
    FakeClock clock { QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0)) };
};

} // namespace kxtest
