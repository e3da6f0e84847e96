#pragma once

// The client's installation with its English texts, the model hub up and "alice" signed in to a
// real message store, the clock standing still; stored messages are written with the store's
// own call.

#include "KxClientTestSupport.h"
#include "KxTestSupport.h"
#include "foundation/ClientGlobals.h"
#include "models/hub/CIMModels.h"
#include "resources/KxClientResources.h"
#include "runtime/CKxClock.h"
#include "runtime/CUtil.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace historytest {

class HistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KxInitClientResources();
        ASSERT_TRUE(m_install.isReady());
        ASSERT_TRUE(m_install.startHub());
        m_install.signIn(QStringLiteral("alice"));
        ASSERT_TRUE(m_install.useLanguage(0));
    }
    void TearDown() override
    {
        KxClient::setUIFactor(1.0);
        CAppInstance::Release();
    }

    static CMessageHistoryManager *history()
    {
        return CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
    }
    static QString stamp(const QDateTime &at) { return CUtil::getDateTimeString(at); }
    static QDateTime now() { return CKxClock::now().toLocalTime(); }

    // A one-to-one message between alice and the peer (from the peer unless mine).
    static void storeP2p(const QString &id, const QString &peer, const QString &when,
        bool mine = false, const QString &body = QString())
    {
        CMessageItem item;
        item.m_strMsgID = id;
        item.m_strScene = QStringLiteral("p2p");
        item.m_nJidType = JID_TYPE_USER;
        item.m_nType = 1;
        item.m_nSubType = 1;
        item.m_strFromJID = mine ? QStringLiteral("alice") : peer;
        item.m_strToJID = mine ? peer : QStringLiteral("alice");
        item.m_strBody = body.isEmpty() ? QStringLiteral("text of ") + id : body;
        item.m_strStamp = when;
        item.m_nMsgState = MSG_STATE_SENT;
        item.m_nReadedFlag = 1;
        ASSERT_TRUE(history()->addMessageHistory(&item)) << id.toStdString();
    }
    // A message of the sender in a group, naming members of whom some have read it.
    static void storeGroup(const QString &id, const QString &group, const QString &from,
        const QString &when, const QStringList &named = {}, const QStringList &read = {})
    {
        CMessageItem item;
        item.m_strMsgID = id;
        item.m_strScene = QStringLiteral("team_g");
        item.m_nJidType = JID_TYPE_GROUP;
        item.m_nType = 1;
        item.m_nSubType = 1;
        item.m_strFromJID = from;
        item.m_strToJID = group;
        item.m_strBody = QStringLiteral("group text of ") + id;
        item.m_strStamp = when;
        item.m_nMsgState = MSG_STATE_SENT;
        item.m_nReadedFlag = 1;
        item.m_listAtMembers = named;
        item.m_listReadedMembers = read;
        ASSERT_TRUE(history()->addMessageHistory(&item)) << id.toStdString();
    }
    static bool stored(const QString &id) { return history()->checkMessageHistoryExist(id); }

    // Runs the dialog modally; `answer` acts on it once its event loop runs. The exec result.
    static int runModal(QDialog &dialog, const std::function<void()> &answer)
    {
        QTimer::singleShot(0, &dialog, [answer] { answer(); });
        return dialog.exec();
    }

    kxtest::FakeClock m_clock { QDateTime(QDate(2026, 6, 15), QTime(12, 0, 0)) };
    kxclienttest::ClientInstallation m_install;
};

} // namespace historytest
