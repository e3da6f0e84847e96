#pragma once

// The web message view in a window of its own on an X server of its own, over a signed-in store:
// messages stored or drawn, the page read back through its DOM.

#include "HistoryViewFixture.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "foundation/ClientGlobals.h"
#include "messageview/CKXWebStyle.h"
#include "messageview/CKXWebStyleManger.h"
#include "messageview/CKXWebView.h"

#include <QWebElement>
#include <QWebFrame>

namespace webviewtest {

using historytest::HistoryViewTest;

class WebViewTest : public HistoryViewTest
{
protected:
    void TearDown() override
    {
        m_view.reset();
        KxClient::setUIFactor(1.0);
        CKXWebStyle::ForgetDateSeparatorValues();
        CKXWebStyleManger::Release();
        HistoryViewTest::TearDown();
    }

    // A view of the size in a window, shown.
    CKXWebView *makeView(bool prompts = false, QSize size = QSize(560, 600))
    {
        m_view = std::make_unique<CKXWebView>(QStringLiteral("alice"), true, true, prompts);
        m_view->resize(size);
        m_view->show();
        EXPECT_TRUE(kxtest::waitUntil([this] { return m_view->isVisible(); }));
        return m_view.get();
    }
    bool waitLoaded()
    {
        return kxtest::waitUntil([this] { return m_view->isPageLoaded(); }, 20000);
    }
    QWebFrame *frame() const { return m_view->page()->mainFrame(); }
    QWebElement element(const QString &selector) const
    {
        return frame()->findFirstElement(selector);
    }
    int count(const QString &selector) const { return frame()->findAllElements(selector).count(); }
    // The page's text, its no-break spaces (how the page writes spaces) read as spaces.
    QString bodyText() const
    {
        return element(QStringLiteral("body")).toPlainText().replace(QChar(0xA0), QLatin1Char(' '));
    }

    // A message of the kind with the body, as the store keeps it.
    static std::unique_ptr<CMessageItem> chat(const QString &id, int subType, const QString &body,
        const QString &from = QStringLiteral("bob"), const QString &stamp = "2026-03-04 10:00:00")
    {
        auto item = received(id, "p2p", from);
        item->m_nType = 1;
        item->m_nSubType = subType;
        item->m_strBody = body;
        item->m_strStamp = stamp;
        if (from == QLatin1String("alice"))
            item->m_strToJID = QStringLiteral("bob");
        return item;
    }
    // Stores `count` text messages from bob, a minute apart.
    QStringList storeTexts(int count)
    {
        QStringList ids;
        const QDateTime start = QDateTime::fromString("2026-03-01 08:00:00", "yyyy-MM-dd hh:mm:ss");
        for (int i = 0; i < count; ++i) {
            auto item = chat(QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')), 1,
                QStringLiteral("line %1").arg(i), QStringLiteral("bob"),
                start.addSecs(60 * i).toString("yyyy-MM-dd hh:mm:ss"));
            item->m_nReadedFlag = 1;
            EXPECT_TRUE(history()->addMessageHistory(item.get()));
            ids << item->m_strMsgID;
        }
        return ids;
    }

    std::unique_ptr<CKXWebView> m_view;
};

} // namespace webviewtest
