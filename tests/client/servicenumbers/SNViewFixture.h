/*
 * Builds a signed-in client for each test and supplies the messages to show in it. A test calls
 * makeView first, since waitLoaded, frame, element and count all use the view it creates, and then
 * waits for the page before reading it. The free functions produce articles, stored messages and
 * push bodies, which can go into the store that history returns or straight to the view.
 */
#pragma once

// The service-number message view in a window of its own, over a signed-in store of a temporary
// installation with the English texts; its page read back through the DOM.

#include "KxClientTestSupport.h"
#include "KxTestLoop.h"
#include "foundation/ClientGlobals.h"
#include "messageview/CKXWebStyle.h"
#include "messageview/CKXWebStyleManger.h"
#include "models/hub/CIMModels.h"
#include "resources/KxClientResources.h"
#include "servicenumbers/CKXNumberServiceWebView.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QWebElement>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <memory>

namespace sntest {

class SNViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each step needs the one before it, and a failed assertion ends SetUp at once.
        KxInitClientResources();
        ASSERT_TRUE(m_install.isReady());
        ASSERT_TRUE(m_install.startHub());
        m_install.signIn(QStringLiteral("alice"));
        ASSERT_TRUE(m_install.useLanguage(0));
    }
    void TearDown() override
    {
        // The view goes before the style manager and application instance are released. The factor
        // and the date separator values are process-wide, so they are reset for the next test.
        m_view.reset();
        KxClient::setUIFactor(1.0);
        CKXWebStyle::ForgetDateSeparatorValues();
        CKXWebStyleManger::Release();
        CAppInstance::Release();
    }

    // The fixture owns the view; the returned pointer dies with the next makeView call or
    // TearDown.
    CKXNumberServiceWebView *makeView(QSize size = QSize(600, 500))
    {
        m_view = std::make_unique<CKXNumberServiceWebView>();
        m_view->resize(size);
        m_view->show();
        EXPECT_TRUE(kxtest::waitUntil([this] { return m_view->isVisible(); }));
        return m_view.get();
    }
    bool waitLoaded()
    {
        // Gives false after 20 seconds rather than failing, so the caller has to assert it.
        return kxtest::waitUntil([this] { return m_view->IsLoaded(); }, 20000);
    }
    QWebFrame *frame() const { return m_view->page()->mainFrame(); }
    QWebElement element(const QString &selector) const
    {
        return frame()->findFirstElement(selector);
    }
    int count(const QString &selector) const { return frame()->findAllElements(selector).count(); }

    static CMessageHistoryManager *history()
    {
        return CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
    }

    // Declared before the view, so it is destroyed after it.
    kxclienttest::ClientInstallation m_install;
    std::unique_ptr<CKXNumberServiceWebView> m_view;
};

} // namespace sntest

namespace sntest {

// One article as a push carries it.
inline CSNPushMsgListItem article(const std::string &title, const std::string &jumpUrl = {},
    int msgType = 0, int msgId = 0, int shareRange = 1, int openType = 0,
    const std::string &summary = {}, const std::string &imgB = {}, const std::string &imgS = {})
{
    // With a title alone the article has share range 1, zero for the other numbers and empty
    // texts.
    CSNPushMsgListItem a;
    a.setTitle(title);
    a.setjumpUrl(jumpUrl);
    a.setMsgType(msgType);
    a.setMsgId(msgId);
    a.setShareRange(shareRange);
    a.setOpenType(openType);
    a.setSummary(summary);
    a.setImgurlB(imgB);
    a.setImgurlS(imgS);
    return a;
}

// A stored service-number message of a kind (0 own text, 1 reply, 2 push) with its body.
inline CMessageItem *snMessage(
    const QString &id, int kind, const QString &body, const QString &stamp, int read = 1)
{
    // The caller owns the item. Sender and recipient are the same for all kinds, so an own text
    // differs only in its subtype.
    auto *item = new CMessageItem();
    item->m_strMsgID = id;
    item->m_nType = MESSAGE_TYPE_SERVICE_NO;
    item->m_nSubType = kind;
    item->m_strBody = body;
    item->m_strStamp = stamp;
    item->m_strFromJID = QStringLiteral("service_no_7");
    item->m_strToJID = QStringLiteral("alice");
    item->m_nReadedFlag = read;
    item->m_nMsgState = MSG_STATE_SENT;
    return item;
}

// The JSON of a pushed image-text message of one article, as the core stores it.
inline QString pushBody(int pushId, const QString &articleJson, const QString &sourceType = {})
{
    // The number fills both pushId places. The article JSON goes in unquoted, so it must be valid
    // as array content; an empty string gives an empty msgList. The last two values are filled in
    // one call, so a %3 inside the article is left alone.
    return QStringLiteral("{\"sid\":7,\"pushId\":%1,\"title\":\"n\",\"data\":{\"pushId\":%1,"
                          "\"sid\":7,\"content\":\"\",\"pushType\":\"imgtext\",\"pushTime\":"
                          "\"2026-03-04 10:00:00\",\"sourceType\":\"%3\",\"msgList\":[%2]}}")
        .arg(pushId)
        .arg(articleJson, sourceType);
}

} // namespace sntest
