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
        KxInitClientResources();
        ASSERT_TRUE(m_install.isReady());
        ASSERT_TRUE(m_install.startHub());
        m_install.signIn(QStringLiteral("alice"));
        ASSERT_TRUE(m_install.useLanguage(0));
    }
    void TearDown() override
    {
        m_view.reset();
        KxClient::setUIFactor(1.0);
        CKXWebStyle::ForgetDateSeparatorValues();
        CKXWebStyleManger::Release();
        CAppInstance::Release();
    }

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

    kxclienttest::ClientInstallation m_install;
    std::unique_ptr<CKXNumberServiceWebView> m_view;
};

} // namespace sntest
