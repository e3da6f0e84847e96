// The own-phone window over alice's signed-in core, with alice's phone a second core of alice
// in a process of its own (kx-testpeer), on an X server of its own at the factor of its screen.

#include "KxClientCoreTest.h"
#include "KxClientTestSupport.h"
#include "KxClientWindows.h"
#include "KxGrab.h"
#include "KxPeerServer.h"
#include "KxTestLoop.h"
#include "KxTestPeerProcess.h"
#include "LocalUserService.h"
#include "chat/CKxApkBarcode.h"
#include "chat/CMyPhoneEdit.h"
#include "chat/ChatCapture.h"
#include "chat/MyPhoneDialog.h"
#include "controls/CKxControls.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "input/CKXEmotionToolbar.h"
#include "input/EmojiText.h"
#include "lifecycle/CIMPostLoginSteps.h"
#include "mainwindow/CMainDialog.h"
#include "mainwindow/IMainWindowFactory.h"
#include "messageview/CKXWebView.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/IMJidType.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMUserPresenceModel.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeFileDialogs.h"
#include "platform/fakes/FakeWindowFacility.h"
#include "runtime/CUserSettings.h"
#include "runtime/CUtil.h"
#include "session/messages/CMessageObj.h"
#include "session/records/CUserOnlineStatus.h"
#include "session/user/UserEvents.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMimeData>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QWebElement>
#include <QWebFrame>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

#define KX_PHONE_PASTE(a, b) a##b
#define KX_PHONE_NAME(a, b) KX_PHONE_PASTE(a, b)
#define KX_PHONE_SUITE(name) KX_PHONE_NAME(name, KX_SCREEN)

namespace {

const char kPhoneFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {},
              "file_server": {"ip": "127.0.0.1"}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "privileges": {"IMAGE_ACCESS": "1", "FILE_ACCESS": "1"},
     "profile": {"uid": "alice", "cn": "Alice Liddell"}},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"}
  ]
})";

const QString ALICE = QStringLiteral("alice");

// The own-phone entries of the program's factory.
class PhoneFactory : public IMainWindowFactory
{
public:
    bool openMyPhoneWindow() override
    {
        MyPhoneDialog::GetInstance()->ShowDialog();
        return true;
    }
    bool hasMyPhoneWindow() override { return MyPhoneDialog::HasInstance(); }
    void myPhoneNewMessage(CMessageItem *item) override
    {
        if (MyPhoneDialog::HasInstance())
            MyPhoneDialog::GetInstance()->OnNewMessage(item);
    }
};

QString pageText(MyPhoneDialog *window)
{
    // The view keeps spaces as no-break spaces.
    return window->view()->page()->mainFrame()->toPlainText().replace(
        QChar(0xA0), QLatin1Char(' '));
}

CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

class KX_PHONE_SUITE(MyPhoneWindow)
    : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        startClient(kPhoneFixture, "alice", "alice-pass");
        if (HasFatalFailure())
            return;
        CKxControls::setFontName(KxClient::skinStyle()->getFontName());
        CKxControls::setFontSize(KxClient::skinStyle()->getFontSize());
        ASSERT_TRUE(folder.isValid());
        // Short transfer ticks: the uploads and downloads end within a test's bound.
        CIMFileTransferManager *transfers = CIMFileTransferManager::GetInstance();
        transfers->setTickInterval(20);
        transfers->setSessionTickInterval(5);
        dialogs = std::make_shared<FakeFileDialogs>();
        scope = std::make_unique<KxPlatform::ScopedOverride<IFileDialogs>>(
            &KxPlatform::setFileDialogs, dialogs);
    }
    void TearDown() override
    {
        MyPhoneDialog::Release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (phone) {
            EXPECT_TRUE(phone->quit(20000)) << phone->errors().toStdString();
        }
        phone.reset();
        scope.reset();
        kxtest::waitUntil([] { return CIMPostLoginSteps::isSettled(); }, 60000);
        CUIEventInstance::Release();
        KxClient::releaseSkinStyle();
        qApp->setStyleSheet(QString());
        CKxControls::setFontName(QStringLiteral("Arial"));
        CKxControls::setFontSize(12);
        ClientCoreTest::TearDown();
    }
    // alice's phone: a second core signed in as alice (on a computer unless os names a phone).
    void startPhone(const QString &os = QString())
    {
        phone = std::make_unique<kxtest::TestPeer>();
        kxtest::TestPeer::Options o;
        o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
        o.imPort = servers->imServer()->port();
        o.httpsPort = servers->httpServer()->httpsPort();
        o.user = ALICE;
        o.password = QStringLiteral("alice-pass");
        o.root = phoneRoot.path();
        o.caFile = s_ca->caPath();
        o.os = os;
        ASSERT_TRUE(phone->start(o));
        ASSERT_EQ(phone->waitForEvent(50, 20000).value("code").toInt(-1), 0)
            << phone->errors().toStdString();
        phone->call(kxtest::peerCommand("fileSettings", { { "tickMs", 20 }, { "passMs", 5 } }));
    }
    MyPhoneDialog *shown()
    {
        MyPhoneDialog *window = MyPhoneDialog::GetInstance();
        window->ShowDialog();
        EXPECT_TRUE(kxtest::waitUntil(
            [window] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        EXPECT_TRUE(kxtest::waitUntil([window] { return window->view()->isPageLoaded(); }, 20000));
        return window;
    }
    // The next message the phone got from the computer, as its 700 line.
    QJsonObject phoneGot(int timeoutMs = 20000) { return phone->waitForEvent(700, timeoutMs); }
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    // A message stored in the conversation with the phone.
    QString storeTextMessage(const QString &text)
    {
        CMessageTextObj object;
        object.setText(text.toStdString());
        QList<CMessageObj *> objects { &object };
        QStringList mentions;
        QString filePath;
        CMessageItem item;
        EXPECT_TRUE(CMessageItem::genMessageItem(
            ALICE, objects, QStringLiteral("p2p_mobile"), mentions, &item, filePath));
        item.m_strMsgID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item.m_strFromJID = ALICE;
        item.m_nJidType = JID_TYPE_MYDEVICE;
        item.m_nMsgState = MSG_STATE_SENT;
        EXPECT_TRUE(account()->getMessageHistoryManager()->addMessageHistory(&item));
        return item.m_strMsgID;
    }
    // A file message from the phone, stored as the main window stores it.
    QString storeFileMessage(const QString &name, const QString &taskId, qint64 size)
    {
        CMessageFileObj object;
        object.setFileName(name.toStdString());
        object.setTaskId(taskId.toStdString());
        object.setFileSize(uint64_t(size));
        QList<CMessageObj *> objects { &object };
        QStringList mentions;
        QString filePath;
        CMessageItem item;
        EXPECT_TRUE(CMessageItem::genMessageItem(
            ALICE, objects, QStringLiteral("p2p_pc"), mentions, &item, filePath));
        item.m_strMsgID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item.m_strFromJID = ALICE;
        item.m_nJidType = JID_TYPE_MYDEVICE;
        EXPECT_TRUE(account()->getMessageHistoryManager()->addMessageHistory(&item));
        return item.m_strMsgID;
    }
    static QString receiveFolder()
    {
        QString root = account()->getUserSettings()->getLocalSavePath();
        while (root.endsWith(QLatin1Char('/')))
            root.chop(1);
        return root + QStringLiteral("/filerecv");
    }
    int stateOf(const QString &msgId)
    {
        std::unique_ptr<CMessageItem> item(
            account()->getMessageHistoryManager()->getMessageHistoryItem(msgId));
        return item ? item->m_nMsgState : -1;
    }

    kxclienttest::ScreenFactor f;
    QTemporaryDir folder;
    kxtest::TempDataRoot phoneRoot;
    std::unique_ptr<kxtest::TestPeer> phone;
    std::shared_ptr<FakeFileDialogs> dialogs;
    std::unique_ptr<KxPlatform::ScopedOverride<IFileDialogs>> scope;
};

// One window: opened twice it is the same; closed it is gone and the next one is new. Its
// frame, bars and buttons at the factor, the phone offline until the presence says mobile 1.
TEST_F(KX_PHONE_SUITE(MyPhoneWindow), OneWindowItsLayoutAndThePhonesState)
{
    MyPhoneDialog *window = shown();
    EXPECT_EQ(MyPhoneDialog::GetInstance(), window);
    EXPECT_TRUE(MyPhoneDialog::HasInstance());
    EXPECT_EQ(window->size(), QSize(f(480), f(565)));
    EXPECT_EQ(window->bottomBar()->height(), f(66));
    EXPECT_EQ(window->sendButton()->size(), QSize(f(64), f(24)));
    EXPECT_EQ(window->fileButton()->size(), QSize(f(24), f(22)));
    EXPECT_EQ(window->captureButton()->size(), QSize(f(22), f(22)));
    EXPECT_EQ(window->edit()->height(), f(30));
    EXPECT_EQ(window->windowTitle(), Localizer::GetInstance()->Translate("IDS_TRAY_TOOLTIP"));
    EXPECT_EQ(
        window->stateLabel()->text(), Localizer::GetInstance()->Translate("IDS_PHONE_OFFLINE"));

    const QImage grab = kxtest::grabToFile(
        window, QStringLiteral("myphone_window_%1").arg(QString::number(f.factor())));
    // The top bar's grey behind the state text, the white view, the buttons in the bottom bar.
    const QPoint topBar = window->stateLabel()->parentWidget()->mapTo(
        window, QPoint(window->stateLabel()->parentWidget()->width() - f(30), f(27)));
    EXPECT_EQ(QColor(kxtest::pixelAt(grab, topBar)), QColor(240, 240, 240))
        << kxtest::describePixel(kxtest::pixelAt(grab, topBar)).toStdString();
    const QPoint view = window->view()->mapTo(window, QPoint(window->view()->width() / 2, f(20)));
    EXPECT_GT(qGray(kxtest::pixelAt(grab, view)), 230);
    const QRect send(
        window->sendButton()->mapTo(window, QPoint(0, 0)), window->sendButton()->size());
    EXPECT_TRUE(window->bottomBar()
                    ->geometry()
                    .translated(window->bottomBar()->parentWidget()->mapTo(window, QPoint(0, 0)))
                    .contains(send));

    // The presence model's mobile state decides the label.
    CIMUserPresenceParam presence;
    presence.setUserId(ALICE);
    presence.setPresenceShowMobile(1);
    QList<CIMUserPresenceParam> presences { presence };
    CIMModels::GetInstance()->getPresenceModel()->setUserPresence(presences);
    window->UpdatePhoneState();
    EXPECT_EQ(
        window->stateLabel()->text(), Localizer::GetInstance()->Translate("IDS_PHONE_ONLINE"));

    // The barcode pop-up under the state label, at its size, its picture black on white.
    window->SLOT_BarcodeBtnClick();
    CKxApkBarcode *barcode = window->barcodePopup();
    ASSERT_TRUE(kxtest::waitUntil([barcode] { return barcode->isVisible(); }));
    EXPECT_EQ(barcode->size(), QSize(f(163), f(163)));
    const QImage code = kxtest::grabToFile(
        barcode, QStringLiteral("myphone_barcode_%1").arg(QString::number(f.factor())));
    int dark = 0;
    int light = 0;
    for (int y = f(20); y < f(140); y += 3)
        for (int x = f(20); x < f(140); x += 3)
            if (qGray(code.pixel(x, y)) < 80)
                ++dark;
            else if (qGray(code.pixel(x, y)) > 200)
                ++light;
    EXPECT_GT(dark, 100);
    EXPECT_GT(light, 100);
    barcode->close();

    window->SLOT_CloseBtnClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(MyPhoneDialog::HasInstance());
    EXPECT_NE(MyPhoneDialog::GetInstance(), nullptr);
    EXPECT_TRUE(MyPhoneDialog::HasInstance());
}

// The state label follows the server's answer about alice's phone: a second core signed in as
// a computer is no phone; one signed in on Android is, until it quits.
TEST_F(KX_PHONE_SUITE(MyPhoneWindow), ThePhoneOnlineWhileSignedInOnAPhone)
{
    const QString online = Localizer::GetInstance()->Translate("IDS_PHONE_ONLINE");
    const QString offline = Localizer::GetInstance()->Translate("IDS_PHONE_OFFLINE");
    CIMUserPresenceModel *model = CIMModels::GetInstance()->getPresenceModel();
    // Nothing known of alice before her own answer.
    CIMUserPresenceParam unknown;
    unknown.setUserId(ALICE);
    QList<CIMUserPresenceParam> cleared { unknown };
    model->setUserPresence(cleared);

    // Another computer of alice's: her answer says PC online, the label stays offline.
    startPhone();
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(servers->imServer()->isMobileOnline(ALICE));
    MyPhoneDialog *window = shown();
    CIMUserPresenceParam presence;
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            return model->getUserPresence(ALICE, presence) && presence.getPCPresenceShow() == 1;
        },
        20000));
    EXPECT_EQ(presence.getPresenceShowMobile(), 0);
    EXPECT_EQ(window->stateLabel()->text(), offline);
    ASSERT_TRUE(phone->quit(20000)) << phone->errors().toStdString();
    phone.reset();

    // Her phone signs in through its core's own login, naming its system.
    startPhone(QStringLiteral("Android"));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(servers->imServer()->isMobileOnline(ALICE));
    window->ShowDialog();
    ASSERT_TRUE(kxtest::waitUntil([&] { return window->stateLabel()->text() == online; }, 20000));

    // Once the phone is gone, the next look at the window says offline.
    ASSERT_TRUE(phone->quit(20000)) << phone->errors().toStdString();
    phone.reset();
    ASSERT_TRUE(kxtest::waitUntil([this] { return !servers->imServer()->isMobileOnline(ALICE); }));
    window->ShowDialog();
    ASSERT_TRUE(kxtest::waitUntil([&] { return window->stateLabel()->text() == offline; }, 20000));
}

// Enter sends whatever the modifiers, the text reaches the phone as p2p_mobile and its sent
// event completes the drawn message; an empty input sends nothing; a line of spaces is sent.
TEST_F(KX_PHONE_SUITE(MyPhoneWindow), EnterSendsTextToThePhone)
{
    startPhone();
    ASSERT_FALSE(HasFatalFailure());
    MyPhoneDialog *window = shown();
    const int before = CKxMsgSender::GetInstance()->pendingCount();
    window->edit()->setFocus();
    QTest::keyClick(window->edit(), Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(CKxMsgSender::GetInstance()->pendingCount(), before) << "an empty input sent";

    struct Row
    {
        const char *text;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Row &row :
        { Row { "plain enter", Qt::NoModifier }, Row { "shift enter", Qt::ShiftModifier },
            Row { "ctrl enter", Qt::ControlModifier }, Row { "   ", Qt::NoModifier } }) {
        SCOPED_TRACE(row.text);
        window->edit()->setPlainText(QString::fromLatin1(row.text));
        QTest::keyClick(window->edit(), Qt::Key_Return, row.modifiers);
        EXPECT_TRUE(window->edit()->document()->isEmpty());
        const QJsonObject got = phoneGot();
        ASSERT_FALSE(got.isEmpty()) << phone->errors().toStdString();
        EXPECT_EQ(got.value("scene").toString(), QStringLiteral("p2p_mobile"));
        EXPECT_TRUE(got.value("body").toString().contains(QString::fromLatin1(row.text)))
            << got.value("body").toString().toStdString();
    }
    // The sent texts stand in the view, the last one nearest the input.
    ASSERT_TRUE(kxtest::waitUntil([window] { return pageText(window).contains("ctrl enter"); }));
    const QImage sent = kxtest::grabToFile(
        window, QStringLiteral("myphone_texts_%1").arg(QString::number(f.factor())));
    // Four blue bubbles in the right half of the view, none in its left half.
    const QRect view(window->view()->mapTo(window, QPoint(0, 0)), window->view()->size());
    int rightBlue = 0;
    int leftBlue = 0;
    for (int y = view.top(); y < view.bottom(); y += 2) {
        for (int x = view.left(); x < view.right(); x += 2) {
            const QColor c(sent.pixel(x, y));
            if (c.blue() > 200 && c.red() < 110 && c.green() > 120 && c.green() < 190)
                ++(x > view.center().x() ? rightBlue : leftBlue);
        }
    }
    EXPECT_GT(rightBlue, f(200));
    EXPECT_EQ(leftBlue, 0);
    EXPECT_LT(pageText(window).indexOf("plain enter"), pageText(window).indexOf("ctrl enter"));
}

// A chosen file is drawn at once with its progress bar and goes to the phone only after its
// upload; a chosen picture is reused from "images" the second time; a zero-size file among the
// chosen ones stops them all.
TEST_F(KX_PHONE_SUITE(MyPhoneWindow), FilesAndPicturesGoToThePhone)
{
    startPhone();
    ASSERT_FALSE(HasFatalFailure());
    MyPhoneDialog *window = shown();

    const QString empty = file(QStringLiteral("empty.txt"), QByteArray());
    const QString some = file(QStringLiteral("some.txt"), QByteArray(300, 's'));
    kxclienttest::BoxAnswers answers(10);
    dialogs->choose({ some, empty });
    window->SLOT_SendFileBtnClick();
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(answers.seen[0].text,
        Localizer::GetInstance()->Translate("IDS_FILESHARE_UPLOAD_FILE_ZERO_SIZE"));
    EXPECT_TRUE(window->pending().isEmpty());

    const QString report = file(QStringLiteral("report.bin"), QByteArray(64 * 1024, 'r'));
    dialogs->choose({ report });
    window->SLOT_SendFileBtnClick();
    ASSERT_EQ(window->pending().size(), 1);
    const PhoneMsgItem entry = window->pending().first();
    EXPECT_TRUE(entry.bUpload);
    EXPECT_TRUE(window->stateTimer()->isActive());
    EXPECT_FALSE(window->view()->FindFileCard(entry.strMsgId).isNull());
    // The progress bar is drawn under the card's state text.
    const QWebElement bar = window->view()->FindFileStateText(entry.strMsgId).nextSibling();
    ASSERT_FALSE(bar.isNull());
    const QImage card = kxtest::grabToFile(
        window, QStringLiteral("myphone_file_%1").arg(QString::number(f.factor())));
    // The bar's frame is drawn across the card, in its grey border.
    const QRect barFrame = bar.geometry();
    EXPECT_GT(barFrame.width(), f(40));
    const QPoint border = window->view()->mapTo(window,
        barFrame.topLeft() + QPoint(barFrame.width() / 2, 0)
            - window->view()->page()->mainFrame()->scrollPosition());
    EXPECT_LT(qGray(kxtest::pixelAt(card, border)), 225)
        << kxtest::describePixel(kxtest::pixelAt(card, border)).toStdString();
    ASSERT_TRUE(kxtest::waitUntil([window] { return window->pending().isEmpty(); }, 30000));
    EXPECT_FALSE(window->stateTimer()->isActive());
    const QJsonObject got = phoneGot();
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got.value("subType").toInt(), 7);
    EXPECT_EQ(got.value("scene").toString(), QStringLiteral("p2p_mobile"));

    // A PNG is saved again under its MD5 in "images", its untouched original beside it; a GIF
    // is copied as it is.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString png = folder.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(png));
    ASSERT_TRUE(window->SendImage(png));
    const QString images = account()->getUserSettings()->getLocalSavePath() + "/images/";
    const QString md5 = CUtil::CalFileMD5Hash(png);
    EXPECT_TRUE(QFile::exists(images + md5));
    EXPECT_TRUE(QFile::exists(images + md5 + "_org"));
    const QDateTime first = QFileInfo(images + md5).lastModified();
    ASSERT_TRUE(window->SendImage(png));
    EXPECT_EQ(QFileInfo(images + md5).lastModified(), first);
    const QJsonObject picture = phoneGot();
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(picture.value("scene").toString(), QStringLiteral("p2p_mobile"));
}

// Pasted and dropped content: picture data goes as a ".png" of "captures", a uri-list as its
// files, the FileNameW path as its file; data without any of them is the input's.
TEST_F(KX_PHONE_SUITE(MyPhoneWindow), PastedAndDroppedContent)
{
    MyPhoneDialog *window = shown();
    const QString captures = account()->getUserSettings()->getLocalSavePath() + "/captures";
    const int beforeCaptures = QDir(captures).entryList(QDir::Files).size();

    QImage blue(6, 6, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    auto image = std::make_unique<QMimeData>();
    image->setImageData(blue);
    EXPECT_TRUE(window->HandleMimeData(image.get()));
    const QStringList saved = QDir(captures).entryList({ "*.png" }, QDir::Files);
    EXPECT_EQ(saved.size(), beforeCaptures + 1);

    const QString a = file(QStringLiteral("a.txt"), QByteArray(10, 'a'));
    auto uris = std::make_unique<QMimeData>();
    uris->setUrls({ QUrl::fromLocalFile(a) });
    EXPECT_TRUE(window->HandleMimeData(uris.get()));
    EXPECT_EQ(window->pending().size(), 1);

    const QString b = file(QStringLiteral("b.txt"), QByteArray(10, 'b'));
    auto names = std::make_unique<QMimeData>();
    QByteArray wide(reinterpret_cast<const char *>(b.utf16()), b.size() * 2);
    wide.append(2, '\0');
    names->setData(QStringLiteral("application/x-qt-windows-mime;value=\"FileNameW\""), wide);
    EXPECT_TRUE(window->HandleMimeData(names.get()));
    EXPECT_EQ(window->pending().size(), 2);
    // Without its terminator and with a stray odd byte the path still reads whole.
    const QString c = file(QStringLiteral("c.txt"), QByteArray(10, 'c'));
    auto unterminated = std::make_unique<QMimeData>();
    QByteArray odd(reinterpret_cast<const char *>(c.utf16()), c.size() * 2);
    odd.append('\x01');
    unterminated->setData(QStringLiteral("application/x-qt-windows-mime;value=\"FileNameW\""), odd);
    EXPECT_TRUE(window->HandleMimeData(unterminated.get()));
    EXPECT_EQ(window->pending().size(), 3);

    auto text = std::make_unique<QMimeData>();
    text->setText(QStringLiteral("just words"));
    EXPECT_FALSE(window->HandleMimeData(text.get()));
}

// Receiving the phone's file: into "filerecv" byte for byte, an earlier copy replaced; names
// that are not plain base names fetch nothing.
TEST_F(KX_PHONE_SUITE(MyPhoneWindow), ReceivesThePhonesFilesUnderPlainNamesOnly)
{
    startPhone();
    ASSERT_FALSE(HasFatalFailure());
    MyPhoneDialog *window = shown();

    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.append(char(i * 7));
    const QString source = phoneRoot.path() + QStringLiteral("/from-phone.bin");
    {
        QFile out(source);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    const QJsonObject upload = phone->call(kxtest::peerCommand(
        "upload", { { "path", source }, { "to", ALICE }, { "online", false } }));
    const QString session = upload.value("sessionId").toString();
    ASSERT_FALSE(session.isEmpty());
    const QJsonObject finished = phone->waitFor(
        [&session](const QJsonObject &line) {
            return line.value("signal").toString() == QLatin1String("FileTaskFinished")
                && line.value("sessionId").toString() == session;
        },
        30000);
    const QString taskId = finished.value("taskId").toString();
    ASSERT_FALSE(taskId.isEmpty()) << phone->errors().toStdString();

    for (const char *hostile : { "../x", "a/b", "..", "/tmp/abs", ".hidden" }) {
        SCOPED_TRACE(hostile);
        window->SLOT_RecvFile(storeFileMessage(QString::fromLatin1(hostile), taskId, 5000), false);
        EXPECT_TRUE(window->pending().isEmpty());
    }

    QDir().mkpath(receiveFolder());
    const QString target = receiveFolder() + QStringLiteral("/phone.bin");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier copy");
    }
    const QString msgId = storeFileMessage(QStringLiteral("phone.bin"), taskId, 5000);
    window->SLOT_RecvFile(msgId, false);
    ASSERT_EQ(window->pending().size(), 1);
    EXPECT_FALSE(window->pending().first().bUpload);
    ASSERT_TRUE(kxtest::waitUntil([window] { return window->pending().isEmpty(); }, 30000));
    QFile in(target);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), bytes);
    std::unique_ptr<CMessageItem> stored(
        account()->getMessageHistoryManager()->getMessageHistoryItem(msgId));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->m_strFileName, target);

    // Save as: the path the user chose stands; cancelling fetches nothing.
    dialogs->choose({});
    window->SLOT_RecvFile(msgId, true);
    EXPECT_TRUE(window->pending().isEmpty());
    const QString chosen = folder.filePath(QStringLiteral("chosen.bin"));
    dialogs->choose({ chosen });
    window->SLOT_RecvFile(msgId, true);
    ASSERT_EQ(window->pending().size(), 1);
    ASSERT_TRUE(kxtest::waitUntil([window] { return window->pending().isEmpty(); }, 30000));
    QFile saved(chosen);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), bytes);

    // A target that cannot be replaced: the notice, nothing fetched.
    QDir().mkpath(receiveFolder() + QStringLiteral("/busy.bin"));
    kxclienttest::BoxAnswers answers(10);
    window->SLOT_RecvFile(storeFileMessage(QStringLiteral("busy.bin"), taskId, 5000), false);
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(answers.seen[0].text, Localizer::GetInstance()->Translate("IDS_FILE_IS_OCCUPIED"));
    EXPECT_TRUE(window->pending().isEmpty());
}

// Closing with a pending upload: No keeps the window and the transfer, Yes marks the message
// failed (3) and stops its session. Sign-out does the same without asking.
TEST_F(KX_PHONE_SUITE(MyPhoneWindow), PendingTransfersAtCloseAndSignOut)
{
    MyPhoneDialog *window = shown();
    CIMFileTransferManager *transfers = CIMFileTransferManager::GetInstance();
    // Not connected: the uploads wait, so they are pending when the window closes.
    const QString big = file(QStringLiteral("big.bin"), QByteArray(256 * 1024, 'b'));
    transfers->setFileServer(QStringLiteral("127.0.0.1"), 1);
    window->SendFile(big);
    ASSERT_EQ(window->pending().size(), 1);
    const QString msgId = window->pending().first().strMsgId;
    const QString session = window->pending().firstKey();

    {
        kxclienttest::BoxAnswers answers(11);
        window->SLOT_CloseBtnClick();
        ASSERT_EQ(answers.seen.size(), 1);
        EXPECT_EQ(
            answers.seen[0].text, Localizer::GetInstance()->Translate("IDS_FILE_TRANSMIT_CLOSE"));
        EXPECT_TRUE(answers.seen[0].yesNo);
    }
    EXPECT_TRUE(MyPhoneDialog::HasInstance());
    EXPECT_EQ(window->pending().size(), 1);
    {
        kxclienttest::BoxAnswers answers(10);
        window->SLOT_CloseBtnClick();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(MyPhoneDialog::HasInstance());
    EXPECT_EQ(stateOf(msgId), 3);
    EXPECT_TRUE(kxtest::waitUntil([&] { return transfers->taskOf(session) == nullptr; }, 20000));

    // Sign-out mid-transfer.
    window = shown();
    window->SendFile(big);
    ASSERT_EQ(window->pending().size(), 1);
    const QString second = window->pending().first().strMsgId;
    // Outside any event loop (as at the program's end) the window goes at once.
    QPointer<MyPhoneDialog> gone(window);
    MyPhoneDialog::Release();
    EXPECT_TRUE(gone.isNull());
    EXPECT_FALSE(MyPhoneDialog::HasInstance());
    EXPECT_EQ(stateOf(second), 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    transfers->setFileServer(QString(), 0);
}

// What the phone sends reaches the window through the main window's delivery, and flashes
// the window when another one is in front.
TEST_F(KX_PHONE_SUITE(MyPhoneWindow), ThePhonesMessagesReachTheWindow)
{
    startPhone();
    ASSERT_FALSE(HasFatalFailure());
    auto facility = std::make_shared<FakeWindowFacility>();
    KxPlatform::ScopedOverride<IWindowFacility> windows(&KxPlatform::setWindowFacility, facility);
    MainDialogIntervals intervals;
    intervals.userStatus = intervals.presenceCard = intervals.chatCheck = 86400000;
    auto main = std::make_unique<CMainDialog>(nullptr, std::make_shared<PhoneFactory>(), intervals);
    MyPhoneDialog *window = shown();
    QWidget other;
    other.resize(200, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(kxtest::waitUntil([&] { return other.isActiveWindow(); }));

    phone->call(kxtest::peerCommand(
        "send", { { "to", ALICE }, { "text", "sent from the phone" }, { "scene", "p2p_pc" } }));
    ASSERT_TRUE(kxtest::waitUntil(
        [window] { return pageText(window).contains(QLatin1String("sent from the phone")); },
        20000));
    EXPECT_EQ(facility->count(QStringLiteral("alert")), 1);
    MyPhoneDialog::Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.reset();
}

// Presence lists without the user leave the label; sent-message events of other senders, of
// other sessions or without a message leave the view.
TEST_F(KX_PHONE_SUITE(MyPhoneWindow), EventsOfOthersAreIgnored)
{
    MyPhoneDialog *window = shown();
    const QString offline = Localizer::GetInstance()->Translate("IDS_PHONE_OFFLINE");
    window->stateLabel()->setText(QStringLiteral("unchanged"));
    CUserOnlineStatus bob;
    bob.setUserId("bob");
    bob.setUserMobileOnlineStatus(1);
    CIMUserOnlineStatusFetchedEvent others;
    others.setOnlineStatusList({ bob });
    window->HandleEvent(&others);
    EXPECT_EQ(window->stateLabel()->text(), QStringLiteral("unchanged"));
    CUserOnlineStatus me;
    me.setUserId("alice");
    CIMUserOnlineStatusFetchedEvent mine;
    mine.setOnlineStatusList({ bob, me });
    window->HandleEvent(&mine);
    EXPECT_EQ(window->stateLabel()->text(), offline);

    window->SendText(QStringLiteral("waiting for its answer"));
    const QString before = window->view()->page()->mainFrame()->toHtml();
    struct Row
    {
        const char *name;
        const char *from;
        const char *scene;
        bool item;
    };
    for (const Row &row : { Row { "another sender", "bob", "p2p_mobile", true },
             Row { "another session", "alice", "p2p", true },
             Row { "scene in another case", "alice", "P2P_MOBILE", true },
             Row { "no message", "alice", "p2p_mobile", false } }) {
        SCOPED_TRACE(row.name);
        CIMNewMessageSentEvent sent;
        if (row.item) {
            auto *item = new CMessageItem;
            item->m_strFromJID = QString::fromLatin1(row.from);
            item->m_strScene = QString::fromLatin1(row.scene);
            sent.setMessageItem(item);
        }
        sent.setLocalMsgID("any");
        window->HandleEvent(&sent);
        EXPECT_EQ(window->view()->page()->mainFrame()->toHtml(), before);
    }
}

// Ctrl+V in the message view sends the clipboard's picture; a GIF is copied into "images" as
// it is; a dropped picture of the emotion picker goes as its emoji text.
TEST_F(KX_PHONE_SUITE(MyPhoneWindow), PasteInTheViewGifsAndEmoji)
{
    startPhone();
    ASSERT_FALSE(HasFatalFailure());
    MyPhoneDialog *window = shown();
    const QString images = account()->getUserSettings()->getLocalSavePath() + "/images/";

    QImage yellow(7, 7, QImage::Format_RGB32);
    yellow.fill(Qt::yellow);
    QApplication::clipboard()->setImage(yellow);
    QTest::keyClick(window->view(), Qt::Key_V, Qt::ControlModifier);
    const QJsonObject pasted = phoneGot();
    ASSERT_FALSE(pasted.isEmpty());
    EXPECT_EQ(pasted.value("scene").toString(), QStringLiteral("p2p_mobile"));
    EXPECT_TRUE(window->edit()->document()->isEmpty()) << "the picture went into the input";

    QByteArray gif;
    {
        QFile in(QStringLiteral(":/ChatDialog/skin/ChatDialog/barcode.png"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        gif = in.readAll();
    }
    // Not re-encoded whatever it holds: the name's ".GIF" decides.
    const QString moving = file(QStringLiteral("moving.GIF"), gif);
    ASSERT_TRUE(window->SendImage(moving));
    QFile copied(images + CUtil::CalFileMD5Hash(moving));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), gif);
    ASSERT_FALSE(phoneGot().isEmpty());

    const QString emoji
        = KxPlatform::knownFolders()->applicationDir() + QStringLiteral("/emotion/emoji_1f604.png");
    if (!QFile::exists(emoji)) {
        QDir().mkpath(QFileInfo(emoji).absolutePath());
        ASSERT_TRUE(yellow.save(emoji));
    }
    ASSERT_EQ(CKXEmotionToolbar::GetEmotionCode(QUrl::fromLocalFile(emoji).toString()),
        QStringLiteral("1f604"));
    auto drop = std::make_unique<QMimeData>();
    drop->setImageData(yellow);
    drop->setUrls({ QUrl::fromLocalFile(emoji) });
    EXPECT_TRUE(window->HandleMimeData(drop.get()));
    const QJsonObject smile = phoneGot();
    ASSERT_FALSE(smile.isEmpty());
    EXPECT_TRUE(smile.value("body").toString().contains(emojiCodeToText(QStringLiteral("1f604"))))
        << smile.value("body").toString().toStdString();
}

// Adding a message to the favourites reaches the server's list; a message that is not stored
// adds nothing.
TEST_F(KX_PHONE_SUITE(MyPhoneWindow), AddsMessagesToTheFavourites)
{
    MyPhoneDialog *window = shown();
    CLocalUserService *favourites = servers->userService();
    window->SLOT_AddFavoriteMessage(QStringLiteral("not-stored"));
    window->SLOT_AddFavoriteMessage(storeTextMessage(QStringLiteral("keep this")));
    ASSERT_TRUE(kxtest::waitUntil([&] { return favourites->favoriteCount(ALICE) == 1; }, 20000));
}

// A file of 50 bytes shows 0 % while it waits; a failed upload leaves its card and marks the
// stored message failed (3).
TEST_F(KX_PHONE_SUITE(MyPhoneWindow), ProgressAndFailedUploads)
{
    MyPhoneDialog *window = shown();
    CIMFileTransferManager *transfers = CIMFileTransferManager::GetInstance();
    // A server that takes the connection and never answers: the upload waits.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    transfers->setFileServer(QStringLiteral("127.0.0.1"), silent.serverPort());
    window->SendFile(file(QStringLiteral("small.txt"), QByteArray(50, 'x')));
    ASSERT_EQ(window->pending().size(), 1);
    const QString msgId = window->pending().first().strMsgId;
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return !transfers->getFileTask(window->pending().firstKey()).getFilePath().isEmpty();
    }));
    window->FileStateTimer();
    EXPECT_TRUE(
        window->view()->FindFileStateText(msgId).toPlainText().contains(QLatin1String("(0%)")))
        << window->view()->FindFileStateText(msgId).toPlainText().toStdString();

    // A refused connection fails the next upload.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    transfers->setFileServer(QStringLiteral("127.0.0.1"), port);
    transfers->setSessionConnectTimeout(200);
    window->SendFile(file(QStringLiteral("lost.txt"), QByteArray(500, 'l')));
    ASSERT_EQ(window->pending().size(), 2);
    QString lost;
    for (const PhoneMsgItem &entry : window->pending())
        if (entry.strMsgId != msgId)
            lost = entry.strMsgId;
    ASSERT_TRUE(kxtest::waitUntil([&] { return stateOf(lost) == 3; }, 30000));
    EXPECT_EQ(window->pending().size(), 1);
    EXPECT_FALSE(window->view()->FindFileCard(lost).isNull());
    MyPhoneDialog::Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    transfers->setFileServer(QString(), 0);
}

// The capture button sends the captured picture as a ".jpg" of "captures"; a cancelled
// capture sends nothing. The menu's paste entry follows the clipboard.
TEST_F(KX_PHONE_SUITE(MyPhoneWindow), CaptureAndTheInputsMenu)
{
    MyPhoneDialog *window = shown();
    const QString captures = account()->getUserSettings()->getLocalSavePath() + "/captures";
    QImage red(9, 9, QImage::Format_RGB32);
    red.fill(Qt::red);
    int runs = 0;
    KxChat::setScreenCaptureRunner([&](QWidget *) {
        ++runs;
        QApplication::clipboard()->setImage(red);
        return runs == 1 ? 1 : 0;
    });
    const int before = CKxMsgSender::GetInstance()->pendingCount();
    window->SLOT_ScreenCaptureBtnClick();
    EXPECT_EQ(QDir(captures).entryList({ "*.jpg" }, QDir::Files).size(), 1);
    EXPECT_EQ(CKxMsgSender::GetInstance()->pendingCount(), before + 1);
    window->SLOT_ScreenCaptureBtnClick();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(QDir(captures).entryList({ "*.jpg" }, QDir::Files).size(), 1);
    KxChat::setScreenCaptureRunner(nullptr);

    QApplication::clipboard()->clear();
    window->SLOT_ShowEditMenu(nullptr);
    EXPECT_FALSE(window->pasteAction()->isEnabled());
    window->editMenu()->hide();
    QApplication::clipboard()->setText(QStringLiteral("words"));
    window->SLOT_ShowEditMenu(nullptr);
    EXPECT_TRUE(window->pasteAction()->isEnabled());
    window->editMenu()->hide();
}

// Resending a text draws it again at the end under a new id; deleting takes it from the view
// and flags it in the history.
TEST_F(KX_PHONE_SUITE(MyPhoneWindow), ResendAndDelete)
{
    const QString stored = storeTextMessage(QStringLiteral("say it twice"));
    MyPhoneDialog *window = shown();
    ASSERT_TRUE(kxtest::waitUntil([window] { return pageText(window).contains("say it twice"); }));
    const int before = pageText(window).count(QStringLiteral("say it twice"));
    window->SLOT_OnResendMessage(stored);
    EXPECT_EQ(pageText(window).count(QStringLiteral("say it twice")), before + 1);

    window->SLOT_DeleteMessage(stored);
    std::unique_ptr<CMessageItem> item(
        account()->getMessageHistoryManager()->getMessageHistoryItem(stored));
    EXPECT_TRUE(!item || item->m_nDeleteFlag != 0);
    EXPECT_TRUE(window->view()
                    ->page()
                    ->mainFrame()
                    ->findFirstElement(QStringLiteral("#") + CKXWebView::selectorValue(stored))
                    .isNull());
}

} // namespace
