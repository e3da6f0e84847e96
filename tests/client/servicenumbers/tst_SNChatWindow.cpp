// The service-number chat window over a core signed in to the in-process local server as alice,
// who follows the News Desk (7): its stored history and a live push, keywords answered with
// each reply kind, its menu (menu mode), an image-text article, switching and closing.
#include "KxClientCoreTest.h"
#include "KxGrab.h"
#include "KxRecordingMainWindow.h"
#include "LocalHttpServer.h"
#include "LocalServerSet.h"
#include "LocalServiceNumbers.h"
#include "chat/CMyPhoneEdit.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButtonEx.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "models/hub/CIMModels.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CKXNumberServiceWebView.h"
#include "servicenumbers/CKxSNInfoPopDlg.h"
#include "servicenumbers/CKxSNMenu.h"
#include "servicenumbers/CSNHistoryViewDialog.h"
#include "servicenumbers/NumberServiceDialog.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryItems.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QWebElement>
#include <QWebFrame>

#include <gtest/gtest.h>

namespace {

const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"}
  ],
  "serviceNumbers": {
    "numbers": [
      {"sid": 7, "title": "News Desk", "summary": "daily", "icon": "png", "iconText": "seven",
       "menu": {"releaseType": 1, "button_list": [
         {"type": 1, "name": "Home", "act_list": [{"type": 3, "value": "menu says hi"}]},
         {"type": 0, "name": "More", "sub_button_list": [
           {"type": 1, "name": "Sub", "act_list": [{"type": 3, "value": "sub says hi"}]}]}]},
       "keywords": {
         "hello": {"content": "Hi from the desk", "replyType": "text", "msgList": []},
         "pic": {"content": "http://127.0.0.1:1/p.png", "replyType": "img", "msgList": []},
         "news": {"content": "", "replyType": "imgtext",
                  "msgList": [{"msgId": 5, "title": "Keyword article", "summary": "sum"}]}},
       "history": [[{"pushId": 1, "pushType": "text", "content": "first"}]]},
      {"sid": 8, "title": "Weather"}
    ],
    "articles": {"a1": [{"msgId": 1, "title": "Article one", "summary": "from the menu"}]},
    "subscriptions": {"alice": [7, 8]}
  }
})";

class SNChatWindowTest : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        startClientCore(kFixture);
        if (HasFatalFailure())
            return;
        settings->setSNServerUrl(servers->httpServer()->httpsUrl(QStringLiteral("/mpm-api")));
        login("alice", "alice-pass");
        ASSERT_TRUE(kxtest::waitUntil([this] { return hub()->getSNModel()->isSNListGot(); }));
        IMainWindowOps::install(&m_main);
    }
    void TearDown() override
    {
        if (NumberServiceDialog::IsCreated())
            delete NumberServiceDialog::GetInstance(QString());
        IMainWindowOps::install(nullptr);
        KxClient::setUIFactor(1.0);
        ClientCoreTest::TearDown();
    }

    static CMessageHistoryManager *history()
    {
        return CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
    }
    QStringList keywordRequests() const
    {
        QStringList out;
        for (const QString &url : servers->serviceNumbers()->urls())
            if (url.contains(QStringLiteral("keyword"), Qt::CaseInsensitive))
                out << url;
        return out;
    }
    static QString pageText(NumberServiceDialog *w)
    {
        return w->view()
            ->page()
            ->mainFrame()
            ->findFirstElement(QStringLiteral("body"))
            .toPlainText()
            // Texts are written with no-break spaces.
            .replace(QChar(0xA0), QLatin1Char(' '));
    }
    static bool shows(NumberServiceDialog *w, const QString &text)
    {
        return kxtest::waitUntil([&] { return pageText(w).contains(text); }, 15000);
    }
    // A stored push of the News Desk, as the core keeps it.
    static void storePush(const QString &id, const QString &text, const QString &stamp)
    {
        CMessageItem item;
        item.m_strMsgID = id;
        item.m_nType = MESSAGE_TYPE_SERVICE_NO;
        item.m_nSubType = 2;
        item.m_strFromJID = CIMSNModel::getServiceJID(7);
        item.m_strToJID = QStringLiteral("alice");
        item.m_strStamp = stamp;
        item.m_nMsgState = MSG_STATE_SENT;
        item.m_strBody = QStringLiteral("{\"sid\":7,\"pushId\":3,\"data\":{\"pushId\":3,"
                                        "\"pushType\":\"text\",\"content\":\"%1\"}}")
                             .arg(text);
        EXPECT_TRUE(history()->addMessageHistory(&item));
        EXPECT_TRUE(history()->saveCacheToDB());
    }

    kxclienttest::RecordingMainWindow m_main;
};

} // namespace

TEST_F(SNChatWindowTest, HistoryMenuKeywordsAndArticles)
{
    storePush(QStringLiteral("stored-1"), QStringLiteral("stored push text"),
        QStringLiteral("2026-03-01 09:00:00"));
    m_main.online = true;
    NumberServiceDialog *w = NumberServiceDialog::GetInstance(CIMSNModel::getServiceJID(7));
    w->SetServiceNumber(7);
    ASSERT_TRUE(kxtest::waitUntil([w] { return w->isVisible(); }));
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("News Desk"));
    EXPECT_EQ(w->currentSid(), 7);
    EXPECT_TRUE(shows(w, QStringLiteral("stored push text")));

    // The menu arrives (1204): two entries, and the window opens on the menu row.
    ASSERT_TRUE(kxtest::waitUntil([w] { return w->menuBar()->buttons().size() == 2; }, 15000));
    EXPECT_TRUE(w->menuRow()->isVisible());
    EXPECT_FALSE(w->input()->isVisible());
    EXPECT_FALSE(w->sendRow()->isVisible());
    QTest::mouseClick(w->menuBar()->buttons().first(), Qt::LeftButton);
    EXPECT_TRUE(shows(w, QStringLiteral("menu says hi")));

    // Back to the input; Shift+Enter sends like Enter.
    QTest::mouseClick(w->openChatButton(), Qt::LeftButton);
    EXPECT_TRUE(w->input()->isVisible());
    EXPECT_TRUE(w->sendRow()->isVisible());
    EXPECT_TRUE(w->menuModeButton()->isVisible());
    w->input()->setPlainText(QStringLiteral("hello"));
    QTest::keyClick(w->input(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(w->input()->toPlainText().isEmpty());
    EXPECT_TRUE(shows(w, QStringLiteral("Hi from the desk"))); // 1212, text
    EXPECT_EQ(keywordRequests().size(), 1);
    // The keyword is stored as the user's own message of the service number.
    CMessageHistoryItems stored;
    ASSERT_TRUE(history()->getServiceNOItems(CIMSNModel::getServiceJID(7), stored));
    bool keywordStored = false;
    for (CMessageItem *item : stored.m_listItems) {
        keywordStored
            = keywordStored || (item->m_strBody == QLatin1String("hello") && item->m_nSubType == 0);
        delete item;
    }
    EXPECT_TRUE(keywordStored);

    // An empty input sends nothing; whitespace goes as it is.
    w->input()->clear();
    QTest::mouseClick(w->sendButton(), Qt::LeftButton);
    w->input()->setPlainText(QStringLiteral("news"));
    QTest::mouseClick(w->sendButton(), Qt::LeftButton);
    EXPECT_TRUE(shows(w, QStringLiteral("Keyword article"))); // 1212, image-text
    EXPECT_EQ(keywordRequests().size(), 2);
    // Its article opens in the page window and is reported as viewed.
    QStringList opened;
    CKXNumberServiceWebView::SetPageOpener(
        [&opened](const QString &url, const QString &, const CSNListItemInfo &, const QString &,
            int, const CSNPushMsgListItem *) { opened << url; });
    const QString href
        = w->view()
              ->page()
              ->mainFrame()
              ->findFirstElement(QStringLiteral("a[href^=\"@KXLINK:opensncontent\"]"))
              .attribute(QStringLiteral("href"));
    ASSERT_FALSE(href.isEmpty());
    w->SLOT_linkClicked(QUrl(QStringLiteral("qrc:/")).resolved(QUrl(href)));
    CKXNumberServiceWebView::SetPageOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().contains(QStringLiteral("&id=5&"))) << opened.first().toStdString();
    EXPECT_TRUE(kxtest::waitUntil([this] {
        for (const QString &url : servers->serviceNumbers()->urls())
            if (url.contains(QStringLiteral("view_article_detail")))
                return true;
        return false;
    }));
    w->input()->setPlainText(QStringLiteral("pic"));
    QTest::keyClick(w->input(), Qt::Key_Enter);
    ASSERT_TRUE(kxtest::waitUntil(
        [w] {
            return !w->view()
                        ->page()
                        ->mainFrame()
                        ->findFirstElement(
                            QStringLiteral("img.img_one[src=\"http://127.0.0.1:1/p.png\"]"))
                        .isNull();
        },
        15000)); // 1212, picture

    // Offline: nothing is sent.
    m_main.online = false;
    w->input()->setPlainText(QStringLiteral("hello"));
    QTest::mouseClick(w->sendButton(), Qt::LeftButton);
    EXPECT_EQ(w->input()->toPlainText(), QStringLiteral("hello"));
    m_main.online = true;

    // An image-text article (1213) goes to the view.
    CIMBussHandlers::GetInstance()->GetSNHandler()->getImageTextMessage(QStringLiteral("a1"));
    EXPECT_TRUE(shows(w, QStringLiteral("Article one")));

    // The same service number again reloads nothing.
    w->view()
        ->page()
        ->mainFrame()
        ->findFirstElement(QStringLiteral("body"))
        .appendInside(QStringLiteral("<p id=\"marker\">m</p>"));
    w->hide();
    w->SetServiceNumber(7);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(
        w->view()->page()->mainFrame()->findFirstElement(QStringLiteral("#marker")).isNull());
    w->AppendMessage(nullptr);

    // Another one clears the view and loads its own history; the close button only hides.
    w->SetServiceNumber(8);
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("Weather"));
    EXPECT_TRUE(
        w->view()->page()->mainFrame()->findFirstElement(QStringLiteral("#marker")).isNull());
    EXPECT_FALSE(pageText(w).contains(QStringLiteral("stored push text")));
    w->SLOT_CloseBtnClick();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(NumberServiceDialog::IsCreated());
}

TEST_F(SNChatWindowTest, LivePushAndAReplyAfterASwitch)
{
    NumberServiceDialog *w = NumberServiceDialog::GetInstance(CIMSNModel::getServiceJID(7));
    w->SetServiceNumber(7);
    // What the main window does with a new service-number message of the number shown.
    struct Router : CIMEventHandler
    {
        NumberServiceDialog *window = nullptr;
        Router() { subscribeEvent(IMEVENT_NEW_MESSAGE_GOT); }
        void HandleEvent(CIMEvent *event) override
        {
            auto *got = static_cast<CIMNewMessageGotEvent *>(event);
            CMessageItem *item = got->getMessageItem();
            if (item && CIMSNModel::getSidFromJID(item->m_strFromJID) == window->currentSid())
                window->AppendMessage(item);
        }
    } router;
    router.window = w;
    const QString mid = servers->serviceNumbers()->push(servers->imServer(),
        QStringLiteral("alice"), 7,
        QJsonObject { { "pushId", 41 }, { "pushType", "text" }, { "content", "live push text" } });
    ASSERT_FALSE(mid.isEmpty());
    EXPECT_TRUE(shows(w, QStringLiteral("live push text")));

    // A reply asked for the News Desk that arrives after a switch shows in the current view.
    m_main.online = true;
    w->input()->setPlainText(QStringLiteral("hello"));
    w->SLOT_SendBtnClick();
    w->SetServiceNumber(8);
    EXPECT_TRUE(shows(w, QStringLiteral("Hi from the desk")));
}

TEST_F(SNChatWindowTest, PastedAndDroppedPictures)
{
    m_main.online = true;
    NumberServiceDialog *w = NumberServiceDialog::GetInstance(CIMSNModel::getServiceJID(7));
    w->SetServiceNumber(7);
    // A picture without addresses is saved, not sent.
    QMimeData picture;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    picture.setImageData(image);
    EXPECT_TRUE(w->HandleMimeData(&picture));
    EXPECT_EQ(
        QDir(NumberServiceDialog::capturesFolder()).entryList({ "*.png" }, QDir::Files).size(), 1);
    // Text alone is not taken.
    QMimeData text;
    text.setText(QStringLiteral("t"));
    EXPECT_FALSE(w->HandleMimeData(&text));
    // An image file that is no emotion picture sends nothing.
    const QString file = install.path() + QStringLiteral("/plain.png");
    ASSERT_TRUE(image.save(file));
    QMimeData dropped;
    dropped.setImageData(image);
    dropped.setUrls({ QUrl::fromLocalFile(file) });
    EXPECT_TRUE(w->HandleMimeData(&dropped));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(keywordRequests().isEmpty());
}

TEST_F(SNChatWindowTest, GrabsAtBothFactors)
{
    storePush(QStringLiteral("stored-1"), QStringLiteral("The canteen opens at noon."),
        QStringLiteral("2026-03-01 09:00:00"));
    for (double factor : { 1.0, 1.5 }) {
        SCOPED_TRACE(factor);
        KxClient::setUIFactor(factor);
        NumberServiceDialog *w = NumberServiceDialog::GetInstance(CIMSNModel::getServiceJID(7));
        w->SetServiceNumber(7);
        ASSERT_TRUE(kxtest::waitUntil([w] { return w->menuBar()->buttons().size() == 2; }, 15000));
        ASSERT_TRUE(shows(w, QStringLiteral("The canteen opens at noon.")));
        EXPECT_EQ(w->size(), QSize(int(790 * factor), int(640 * factor)));
        // The menu row fills the bottom of the window, the title sits in its middle.
        const QRect row = w->menuRow()->geometry();
        EXPECT_EQ(row.height(), int(50 * factor));
        const QPoint title = w->titleLabel()->mapTo(w, w->titleLabel()->rect().center());
        EXPECT_NEAR(title.x(), w->width() / 2, 60 * factor);
        const QImage shot
            = kxtest::grabToFile(w, QStringLiteral("sn_chat_window_%1").arg(factor * 10));
        ASSERT_FALSE(shot.isNull());
        // The menu row's top line is drawn in its colour.
        const QPoint line = w->menuRow()->mapTo(w, QPoint(row.width() / 2, 0));
        EXPECT_EQ(QColor(shot.pixel(line)).name(), QStringLiteral("#ccd4e3"));

        // Input mode with an article card: the input and its send row instead of the menu.
        w->SLOT_OpenChatDialogBtnClick();
        CSNPushMsgListItem card;
        card.setTitle("Lunch menu of the week");
        card.setSummary("Noodles on Monday, rice on Tuesday.");
        card.setjumpUrl("https://portal.test/menu");
        card.setMsgType(2);
        QList<CSNPushMsgListItem> cards { card };
        w->view()->AppendImageTextReply(QString(), cards, nullptr, DIV_TYPE_CENTER);
        ASSERT_TRUE(shows(w, QStringLiteral("Lunch menu of the week")));
        EXPECT_FALSE(w->menuRow()->isVisible());
        EXPECT_EQ(w->sendButton()->size(), QSize(int(64 * factor), int(24 * factor)));
        const QPoint send = w->sendButton()->mapTo(w, QPoint(0, 0));
        EXPECT_GT(send.x(), w->width() / 2);
        kxtest::grabToFile(w, QStringLiteral("sn_chat_window_input_%1").arg(factor * 10));
        delete w;
    }
}

TEST_F(SNChatWindowTest, InformationPopupOpensThePushHistory)
{
    NumberServiceDialog *w = NumberServiceDialog::GetInstance(CIMSNModel::getServiceJID(7));
    w->SetServiceNumber(7);
    ASSERT_TRUE(kxtest::waitUntil([w] { return w->isVisible(); }));
    CKxSNInfoPopDlg *popup = w->infoPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->summaryLabel()->text(), QStringLiteral("daily"));
    QTest::mousePress(w->arrowButton(), Qt::LeftButton);
    QTest::mouseRelease(w->arrowButton(), Qt::LeftButton);
    ASSERT_TRUE(kxtest::waitUntil([popup] { return popup->isVisible(); }));
    EXPECT_EQ(popup->width(), w->view()->width());
    // The history button opens the push history of the service number shown.
    popup->SLOT_ViewHistoryClicked();
    CSNHistoryViewDialog *history = CSNHistoryViewDialog::existingInstance();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    EXPECT_TRUE(kxtest::waitUntil(
        [history] {
            return history->view()
                ->page()
                ->mainFrame()
                ->findFirstElement("body")
                .toPlainText()
                .contains(QStringLiteral("first"));
        },
        15000));
    delete history;
}

// The input is the own-phone window's plain edit: drops go past it to the window, its right
// click opens the window's edit menu, and pasted markup arrives as plain text.
TEST_F(SNChatWindowTest, TheInputIsThePlainPhoneEdit)
{
    m_main.online = true;
    NumberServiceDialog *w = NumberServiceDialog::GetInstance(CIMSNModel::getServiceJID(7));
    w->SetServiceNumber(7);
    ASSERT_TRUE(kxtest::waitUntil([w] { return w->input()->isVisible(); }));
    EXPECT_NE(qobject_cast<CMyPhoneEdit *>(w->input()), nullptr);
    EXPECT_FALSE(w->input()->acceptDrops());
    EXPECT_TRUE(w->acceptDrops());

    QContextMenuEvent click(
        QContextMenuEvent::Mouse, QPoint(5, 5), w->input()->viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(w->input()->viewport(), &click);
    EXPECT_TRUE(w->editMenu()->isVisible());
    EXPECT_FALSE(w->input()->isMenuVisible());
    w->editMenu()->hide();

    auto *markup = new QMimeData;
    markup->setHtml(QStringLiteral("<b>bold</b> words"));
    markup->setText(QStringLiteral("bold words"));
    QApplication::clipboard()->setMimeData(markup);
    w->input()->clear();
    w->SLOT_PasteAction();
    EXPECT_EQ(w->input()->toPlainText(), QStringLiteral("bold words"));
    EXPECT_FALSE(w->input()->toHtml().contains(QStringLiteral("font-weight:600")));
}

// The window goes at sign-out through the login form's release, as the own-phone window does;
// a second add of the same release runs it once.
TEST_F(SNChatWindowTest, ReleasedAtSignOut)
{
    CAppInstance::addSignOutRelease(&NumberServiceDialog::Release);
    CAppInstance::addSignOutRelease(&NumberServiceDialog::Release);
    QPointer<NumberServiceDialog> w
        = NumberServiceDialog::GetInstance(CIMSNModel::getServiceJID(7));
    w->SetServiceNumber(7);
    ASSERT_TRUE(kxtest::waitUntil([&] { return w->isVisible(); }));

    CAppInstance::releaseAtSignOut();
    EXPECT_FALSE(NumberServiceDialog::IsCreated());
    // Deleted at once here (no event loop runs the test), later from within one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    // Nothing left to release: a later sign-out is harmless, and the next window is new.
    CAppInstance::releaseAtSignOut();
    EXPECT_NE(NumberServiceDialog::GetInstance(CIMSNModel::getServiceJID(8)), nullptr);
    EXPECT_TRUE(NumberServiceDialog::IsCreated());
}
