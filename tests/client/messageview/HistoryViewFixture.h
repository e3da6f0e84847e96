/*
 * Turns view logic into something a test can compare: the view's virtual drawing calls become
 * short strings in one list, in the order they were made. A test drives the base class, then reads
 * that list or the message ids picked out of it. The fixture supplies what the logic needs around
 * it: an installation with a running hub, alice signed in and the language loaded, set up in that
 * order. Its helpers either write a conversation to alice's history or hand back a single message
 * that has not been stored.
 */
#pragma once

// The message-view logic over a recording view: every drawing call it makes is written down,
// in a signed-in store of a temporary installation with the English texts.

#include "KxClientTestSupport.h"
#include "foundation/Localizer.h"
#include "messageview/CKXHistoryCommon.h"
#include "messageview/CKXPromptToolbar.h"
#include "models/hub/CIMModels.h"
#include "resources/KxClientResources.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace historytest {

// A view that draws nothing and records what it is asked to draw.
class RecordingView : public CKXHistoryCommon
{
public:
    // These calls belong in the body: host is a member and is built after the base class, and
    // CreatePromptToolbar uses it as the toolbars' parent.
    explicit RecordingView(bool prompts = false)
        : CKXHistoryCommon(QStringLiteral("alice"), true, true, false)
    {
        host.show();
        SetPromptsEnabled(prompts);
    }

    // Of the many arguments just the id and the read value are kept. lastP2pRead holds the value
    // of the latest message, and -2 as long as none has been inserted.
    void InsertMessage(const QString &, const QString &, QList<CMessageObj *> &,
        const QString &msgId, int, const QString &, bool, int, const QString &, int, int,
        CMessageItem *, int p2pRead, bool) override
    {
        calls << QStringLiteral("msg:") + msgId;
        lastP2pRead = p2pRead;
    }
    void InsertHistorySeparator() override { calls << QStringLiteral("separator"); }
    void ShowLoadMore() override { calls << QStringLiteral("loadmore"); }
    void RemoveLoadMore() override { calls << QStringLiteral("removeloadmore"); }
    void ShowOpenMoreHistory() override { calls << QStringLiteral("openmore"); }
    void BeginRender() override { calls << QStringLiteral("begin"); }
    void EndRender() override { calls << QStringLiteral("end"); }
    void InsertText(const QString &text, const QTextCharFormat &, const QString &) override
    {
        calls << QStringLiteral("text:") + text;
    }
    void InsertImage(const MessageRenderInfo &info, bool) override
    {
        calls << QStringLiteral("image:") + info.strSource;
    }
    void InsertUrlText(const QString &address) override
    {
        calls << QStringLiteral("url:") + address;
    }
    void SetImageItemState(bool ok, const QString &key, const QString &path) override
    {
        // The bool is written as 1 or 0, giving for example imagestate:1:key:path. Key and path go
        // in through one arg call, so a percent sign in the key cannot take up the path.
        calls << QStringLiteral("imagestate:%1:%2:%3").arg(ok).arg(key, path);
    }
    void SetVoiceItemState(bool ok, const QString &key, const QString &, const QString &) override
    {
        calls << QStringLiteral("voicestate:%1:%2").arg(ok).arg(key);
    }
    void SetVoiceReadFlag(const QString &id) override
    {
        calls << QStringLiteral("voiceread:") + id;
    }
    // The logic asks the view for these two states; a test sets the fields to play a scrolled-up
    // or inactive view.
    bool IsAtBottom() override { return atBottom; }
    bool IsViewActive() override { return active; }
    void CreatePromptToolbar() override
    {
        // The toolbars are children of host, which deletes them. The explicit hide keeps them
        // hidden even if host is shown later, until the logic shows one.
        m_pAtMePrompt = new CKXPromptToolbar(CKXPromptToolbar::AtMe, &host);
        m_pUnreadTip = new CKXPromptToolbar(CKXPromptToolbar::UnreadTip, &host);
        m_pNewMsgPrompt = new CKXPromptToolbar(CKXPromptToolbar::NewMessage, &host);
        for (CKXPromptToolbar *bar : { m_pAtMePrompt, m_pUnreadTip, m_pNewMsgPrompt })
            bar->hide();
    }

    // The messages drawn, in order.
    QStringList drawn() const
    {
        QStringList ids;
        for (const QString &c : calls) {
            // Other entries, such as separators and begin or end marks, are passed over. The
            // prefix is four characters long, so msg:bob-m003 yields bob-m003.
            if (c.startsWith(QLatin1String("msg:")))
                ids << c.mid(4);
        }
        return ids;
    }

    QWidget host;
    QStringList calls;
    bool atBottom = true;
    bool active = true;
    int lastP2pRead = -2;
};

class HistoryViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KxInitClientResources();
        // After a failed ASSERT here the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(m_install.isReady());
        ASSERT_TRUE(m_install.startHub());
        m_install.signIn(QStringLiteral("alice"));
        ASSERT_TRUE(m_install.useLanguage(0));
        m_host.show();
    }
    // Runs while m_install still exists, as members are destroyed after TearDown. A derived
    // fixture frees its own view before calling this.
    void TearDown() override { CAppInstance::Release(); }

    static CMessageHistoryManager *history()
    {
        // Goes through the signed-in account, so it is usable once signIn in SetUp has run.
        return CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
    }

    // Stores `count` one-to-one messages from bob, a second apart; the last `unread` of them
    // also as unread entries. Returns their ids, oldest first.
    QStringList storeConversation(int count, int unread, const QString &peer = "bob")
    {
        QStringList ids;
        const QDateTime start = QDateTime::currentDateTime().addDays(-1);
        for (int i = 0; i < count; ++i) {
            CMessageItem item;
            // The number is padded to three digits and the peer leads, so ids of different peers
            // stay apart: bob-m007.
            item.m_strMsgID = QStringLiteral("%1-m%2").arg(peer).arg(i, 3, 10, QLatin1Char('0'));
            item.m_strScene = QStringLiteral("p2p");
            item.m_nJidType = JID_TYPE_USER;
            item.m_strFromJID = peer;
            item.m_strToJID = QStringLiteral("alice");
            item.m_strBody = QStringLiteral("message %1").arg(i);
            item.m_strStamp = start.addSecs(i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            item.m_nMsgState = MSG_STATE_SENT;
            // With count 5 and unread 2 the entries 3 and 4 get flag 0 and the first three get 1.
            // An unread of count or more leaves the whole conversation unread.
            item.m_nReadedFlag = i >= count - unread ? 0 : 1;
            // EXPECT is used because ASSERT needs a function returning void.
            EXPECT_TRUE(history()->addMessageHistory(&item));
            if (i >= count - unread)
                CIMModels::GetInstance()->getUserAccount()->recordArrival(item);
            ids << item.m_strMsgID;
        }
        return ids;
    }

    // The caller owns the message. A scene other than p2p makes it a group message to one fixed
    // group id, and the fixed stamp keeps drawn times the same from run to run.
    static std::unique_ptr<CMessageItem> received(const QString &id, const QString &scene = "p2p",
        const QString &from = QStringLiteral("bob"))
    {
        auto item = std::make_unique<CMessageItem>();
        item->m_strMsgID = id;
        item->m_strScene = scene;
        item->m_strFromJID = from;
        item->m_strToJID = scene == QLatin1String("p2p") ? QStringLiteral("alice")
                                                         : QStringLiteral("1000000000000001");
        item->m_nJidType = scene == QLatin1String("p2p") ? JID_TYPE_USER : JID_TYPE_GROUP;
        item->m_strBody = QStringLiteral("hi");
        item->m_strStamp = QStringLiteral("2026-03-04 10:00:00");
        item->m_nMsgState = MSG_STATE_SENT;
        return item;
    }

    kxclienttest::ClientInstallation m_install;
    QWidget m_host;
};

} // namespace historytest
