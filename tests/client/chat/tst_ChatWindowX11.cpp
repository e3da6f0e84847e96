// The chat window over alice's signed-in core: construction by kind at the screen's UI factor,
// the core events of its conversation, which messages are its own, the close questions and the
// title and card rules.
#include "ChatWindowX11.h"

#include "KxGrab.h"
#include "controls/CKxButton.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxPushButtonEx.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CKXLinkLabel.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "input/CKXChatEdit.h"
#include "mainwindow/CKxSignEdit.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMUserPresenceModel.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "session/records/CUserOnlineStatus.h"
#include "session/user/UserEvents.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"
#include "teams/TeamEvents.h"

#include <QAction>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QTest>

#define ChatWindowOn KX_CHAT_SUITE(ChatWindowOn)
#define ChatWindowKinds KX_CHAT_SUITE(ChatWindowKindsOn)

namespace kxchattest {
namespace {

CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

void post(CIMEvent *event)
{
    CIMEventBus::GetInstance()->postEvent(event);
}

// The card of a user once the directory has it.
bool waitForCard(const QString &uid)
{
    return kxtest::waitUntil([uid] {
        std::unique_ptr<CIMVCardParam> card(
            CIMModels::GetInstance()->getVCardModel()->getUserVCardInfo(uid, true));
        return card != nullptr;
    });
}

// Posts an event and hands every queued event to its handlers now: once this returns the
// window has had it (and whatever the server pushed before it).
void deliver(CIMEvent *event)
{
    post(event);
    CIMEventBus *bus = CIMEventBus::GetInstance();
    for (int pass = 0; pass < 100 && bus->pendingEventCount() > 0; ++pass)
        bus->dispatchPendingEvents();
}

// A presence answer for the user.
CIMUserOnlineStatusFetchedEvent *presence(const char *user, bool pc, int mobile)
{
    auto *event = new CIMUserOnlineStatusFetchedEvent;
    CUserOnlineStatus status;
    status.setUserId(user);
    status.setUserPCOnlineStatus(pc ? USER_STATUS_ONLINE : USER_STATUS_OFFLINE);
    status.setUserMobileOnlineStatus(mobile);
    event->setOnlineStatusList({ status });
    return event;
}

QImage iconImage(const QIcon &icon, QSize size)
{
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

std::unique_ptr<CMessageItem> chatItem(
    const QString &id, const QString &from, const QString &to, int jidType)
{
    auto item = std::make_unique<CMessageItem>();
    item->m_strMsgID = id;
    item->m_strFromJID = from;
    item->m_strToJID = to;
    item->m_nJidType = jidType;
    item->m_strScene = jidType == 1 ? QStringLiteral("p2p") : QStringLiteral("team_g");
    item->m_nType = 1;
    item->m_strBody = QStringLiteral("hello from %1").arg(from);
    item->m_strStamp = QStringLiteral("2026-03-04 10:00:00");
    item->m_nMsgState = MSG_STATE_SENT;
    return item;
}

class ChatWindowOn : public ChatWindowX11
{
};

// --- Construction by kind ---

struct KindRow
{
    const char *name;
    int type;
    const char *jid;
    int photo; // the title head photo's base size
    bool titleButtons; // the person's remote help and mail buttons
    bool newDiscussion; // the person's new-discussion button
    bool discussButtons; // the discussion's send-file, invite and leave buttons
    bool vibration;
    bool toolbarFile; // the person's send-file toolbar button
    bool orgLink;
    bool subject;
    bool card; // the person's information card
    const char *session;
};

void PrintTo(const KindRow &row, std::ostream *os)
{
    *os << row.name;
}

class ChatWindowKinds : public ChatWindowX11, public ::testing::WithParamInterface<KindRow>
{
};

// What each kind creates and leaves null, its title photo and session type, at the screen's
// UI factor; the stored default size (not multiplied) never goes below the minimum (multiplied).
TEST_P(ChatWindowKinds, BuildsWhatItsKindHas)
{
    const KindRow &row = GetParam();
    CChatDialog *chat = make(row.type, QString::fromLatin1(row.jid));
    EXPECT_EQ(chat->chatType(), row.type);
    EXPECT_EQ(chat->GetSessionType(), QString::fromLatin1(row.session));
    EXPECT_EQ(chat->headPhoto()->size(), QSize(f(row.photo), f(row.photo)));
    EXPECT_EQ(chat->remoteHelpButton() != nullptr, row.titleButtons);
    EXPECT_EQ(chat->mailButton() != nullptr, row.titleButtons);
    EXPECT_EQ(chat->newDiscussionButton() != nullptr, row.newDiscussion);
    EXPECT_EQ(chat->inviteDiscussButton() != nullptr, row.discussButtons);
    EXPECT_EQ(chat->exitDiscussButton() != nullptr, row.discussButtons);
    EXPECT_EQ(chat->sendFileButton() != nullptr, row.discussButtons || row.toolbarFile);
    EXPECT_EQ(chat->vibrationButton() != nullptr, row.vibration);
    EXPECT_EQ(chat->orgLink() != nullptr, row.orgLink);
    EXPECT_EQ(chat->subjectEdit() != nullptr, row.subject);
    // Every kind has a side panel; only a person's is the card with the large photo.
    ASSERT_NE(chat->infoPanel(), nullptr);
    EXPECT_EQ(chat->infoHeadPhoto() != nullptr, row.card);
    EXPECT_EQ(chat->presenceLabel() != nullptr, row.type == 0);
    if (row.subject) {
        EXPECT_TRUE(chat->nameLabel()->isHidden());
        EXPECT_EQ(chat->subjectEdit()->toolTip(), QStringLiteral("Change Subject"));
        // Written in the name's colour on the window's light band, never white.
        const QString sheet = chat->subjectEdit()->button()->composedStyleSheet();
        EXPECT_TRUE(sheet.contains(CSkinStyle::isDarkColor(CSkinStyle::getSkinColor())
                ? QStringLiteral("color:#000000")
                : QStringLiteral("color:#303030")))
            << sheet.toStdString();
        EXPECT_FALSE(sheet.contains(QStringLiteral("color:#FFFFFF"))) << sheet.toStdString();
    }
    EXPECT_FALSE(chat->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(chat->minimumSize(), QSize(f(598), f(522)));
    EXPECT_EQ(chat->size(), QSize(757, 548).expandedTo(QSize(f(598), f(522))));
    EXPECT_EQ(chat->imagePath(),
        account()->getUserSettings()->getLocalSavePath() + QStringLiteral("\\images"));
    EXPECT_EQ(chat->voicePath(),
        account()->getUserSettings()->getLocalSavePath() + QStringLiteral("\\voice"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChatWindowKinds,
    ::testing::Values(
        KindRow { "person", 0, "bob", 40, true, true, false, true, true, true, false, true, "p2p" },
        KindRow { "group", 1, "1000000000000001", 30, false, false, false, false, false, false,
            false, false, "team_g" },
        KindRow { "discussion", 2, "10000000000000002", 30, false, false, true, false, false, false,
            true, false, "team_d" },
        KindRow { "own id", 0, "alice", 40, true, false, false, true, true, false, false, true,
            "p2p_mobile" },
        KindRow { "outside user", 0, "dora@partner", 40, false, false, false, true, false, true,
            false, true, "p2p" }),
    [](const ::testing::TestParamInfo<KindRow> &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The toolbar, send bar and card sizes, each term scaled on its own; above factor 1.0 the
// toolbar takes the "_Normal2" pictures and 2 more pixels before the picture button.
TEST_F(ChatWindowOn, SizesAndPicturesFollowTheFactor)
{
    CChatDialog *chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(exposed(chat));
    ASSERT_TRUE(kxtest::waitUntil(
        [chat] { return chat->signLabel()->text() == QStringLiteral("can we fix it"); }));
    EXPECT_EQ(chat->toolbarFrame()->height(), f(36));
    EXPECT_EQ(chat->toolbarLine()->height(), 1);
    EXPECT_EQ(chat->captureButton()->size(), QSize(f(20) + f(26), f(20)));
    EXPECT_EQ(chat->captureMenuButton()->size(), QSize(f(10), f(5)));
    EXPECT_EQ(chat->captureMenuButton()->parentWidget(), chat->captureButton());
    EXPECT_EQ(chat->expressionButton()->size(), QSize(f(26), f(20)));
    EXPECT_EQ(chat->historyButton()->size(), QSize(f(100), f(25)));
    EXPECT_EQ(chat->historyButton()->text(), QStringLiteral("History"));
    EXPECT_EQ(chat->closeButton()->size(), QSize(f(62), f(24)));
    EXPECT_EQ(chat->sendButton()->size(), QSize(f(53), f(24)));
    EXPECT_EQ(chat->sendMenuButton()->size(), QSize(f(25), f(24)));
    EXPECT_EQ(chat->stretchButton()->size(), QSize(f(16), f(32)));
    EXPECT_EQ(chat->stretchButton()->parentWidget(), chat->view());
    EXPECT_EQ(chat->infoPanel()->width(), f(149));
    EXPECT_EQ(chat->infoHeadPhoto()->size(), QSize(f(86), f(86)));
    // 10 pixels wider for any language setting but the first.
    const bool firstLanguage = CIMModels::GetInstance()->getSystemSettings()->getLanguage() == 0;
    EXPECT_EQ(chat->remoteHelpButton()->size(), QSize(f(firstLanguage ? 66 : 76), f(30)));
    EXPECT_EQ(chat->mailButton()->size(), QSize(f(90), f(30)));

    // The send button and its arrow touch: one split button.
    EXPECT_EQ(chat->sendButton()->geometry().right() + 1, chat->sendMenuButton()->x());
    EXPECT_EQ(chat->sendButton()->y(), chat->sendMenuButton()->y());
    const int gap = chat->imageButton()->x() - chat->expressionButton()->geometry().right() - 1;
    EXPECT_EQ(gap, f.factor() > 1.0 ? f(5) + f(2) : f(5));
    const QString normal = KxClient::skinPath(QStringLiteral(":/ChatDialog"),
        f.factor() > 1.0 ? QStringLiteral("/ChatDialog/Expression_Normal2.png")
                         : QStringLiteral("/ChatDialog/Expression_Normal.png"));
    const QSize iconSize(f(26), f(16));
    EXPECT_EQ(chat->expressionButton()->iconSize(), iconSize);
    EXPECT_EQ(
        iconImage(chat->expressionButton()->icon(), iconSize), iconImage(QIcon(normal), iconSize));
    // The stretch button keeps 15 pixels in from the view's right edge.
    EXPECT_EQ(chat->stretchButton()->x(), chat->view()->geometry().right() - f(15));

    // Send menu and capture menu entries.
    ASSERT_EQ(chat->sendMenu()->actions().size(), 2);
    EXPECT_TRUE(chat->enterAction()->isCheckable());
    EXPECT_TRUE(chat->ctrlEnterAction()->isCheckable());
    EXPECT_FALSE(chat->captureAction()->isCheckable());
    EXPECT_TRUE(chat->captureHideAction()->isCheckable());
    EXPECT_EQ(chat->closeAction()->shortcut(), QKeySequence(Qt::ALT + Qt::Key_C));
    EXPECT_EQ(chat->escAction()->shortcut(), QKeySequence(Qt::Key_Escape));

    kxtest::grabToFile(chat, QStringLiteral("chat_person_%1").arg(suffix()));
}

// Without the picture right the picture and capture buttons are hidden; the capture menu
// stays.
TEST_F(ChatWindowOn, NoPictureRightHidesThePictureButtons)
{
    account()->GetUserPrivileges().setImageAccess(false);
    CChatDialog *chat = make(0, QStringLiteral("bob"));
    chat->show();
    ASSERT_TRUE(exposed(chat));
    EXPECT_FALSE(chat->imageButton()->isVisible());
    EXPECT_FALSE(chat->captureButton()->isVisible());
    EXPECT_FALSE(chat->captureMenuButton()->isVisible());
    EXPECT_TRUE(chat->expressionButton()->isVisible());
    EXPECT_NE(chat->captureMenu(), nullptr);
}

// --- Which messages are the window's own ---

struct SessionRow
{
    const char *name;
    int type;
    const char *jid;
    const char *from;
    const char *to;
    int jidType;
    bool belongs;
};

TEST_F(ChatWindowOn, IsSessionMessageMatchesTheConversationExactly)
{
    const SessionRow rows[] = {
        { "the peer's message", 0, "bob", "bob", "alice", 1, true },
        { "my message to the peer", 0, "bob", "alice", "bob", 1, true },
        { "my message to another", 0, "bob", "alice", "carol", 1, false },
        { "another's message", 0, "bob", "carol", "alice", 1, false },
        { "the peer in other letters", 0, "bob", "Bob", "alice", 1, false },
        { "the group's message", 1, "1000000000000001", "bob", "1000000000000001", 2, true },
        { "another group's message", 1, "1000000000000001", "bob", "1000000000000003", 2, false },
        { "a discussion's message", 2, "10000000000000002", "bob", "10000000000000002", 3, true },
        { "a member's own message in a group window", 1, "1000000000000001", "bob", "alice", 1,
            false },
    };
    for (const SessionRow &row : rows) {
        CChatDialog *chat = make(row.type, QString::fromLatin1(row.jid));
        auto item = chatItem(QStringLiteral("m"), QString::fromLatin1(row.from),
            QString::fromLatin1(row.to), row.jidType);
        EXPECT_EQ(chat->IsSessionMessage(item.get()), row.belongs) << row.name;
        EXPECT_TRUE(chat->IsSessionMessage(nullptr)) << row.name;
    }
}

// --- The core's events ---

// Events of other conversations, also ids that differ only in letter case, change nothing;
// those of the window's own do what the table says.
TEST_F(ChatWindowOn, EventsReachOnlyTheirConversation)
{
    CChatDialog *chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(waitForCard(QStringLiteral("bob")));
    ASSERT_TRUE(pageLoaded(chat));

    // The first answer the window asked for at construction; bob is not signed in.
    ASSERT_TRUE(kxtest::waitUntil(
        [chat] { return chat->presenceLabel()->text() == QStringLiteral("[Offline]"); }));
    EXPECT_TRUE(chat->headPhoto()->isGrey());
    // Presence of another user, and of the peer in other letters, leaves the label (handed to
    // the window itself: nothing else may answer in between).
    for (const char *other : { "carol", "Bob" }) {
        std::unique_ptr<CIMEvent> event(presence(other, true, 1));
        chat->HandleEvent(event.get());
    }
    EXPECT_EQ(chat->presenceLabel()->text(), QStringLiteral("[Offline]"));
    EXPECT_FALSE(chat->headPhoto()->isBadgeVisible());
    EXPECT_FALSE(chat->peerMobileOnline());

    // The peer on the phone only: the badge shows; back on the PC it goes.
    const auto handOver = [chat](CIMEvent *event) {
        chat->HandleEvent(event);
        delete event;
    };
    handOver(presence("bob", false, 1));
    EXPECT_EQ(chat->presenceLabel()->text(), QStringLiteral("[Mobile online]"));
    EXPECT_TRUE(chat->headPhoto()->isBadgeVisible());
    EXPECT_FALSE(chat->headPhoto()->isGrey());
    handOver(presence("bob", true, 0));
    EXPECT_EQ(chat->presenceLabel()->text(), QStringLiteral("[Online]"));
    EXPECT_FALSE(chat->headPhoto()->isBadgeVisible());

    // A phone area for another number changes nothing; for the card's number it shows.
    const QString formatted = QStringLiteral("138-0000-0002");
    ASSERT_TRUE(kxtest::waitUntil([chat] { return !chat->mobileText()->toPlainText().isEmpty(); }));
    EXPECT_TRUE(chat->mobileText()->toPlainText().startsWith(formatted));
    auto *otherArea = new CIMPhoneAreaGotEvent;
    otherArea->setPhone("13900000009");
    otherArea->setProvince("Elsewhere");
    otherArea->setCity("Nowhere");
    chat->HandleEvent(otherArea);
    delete otherArea;
    EXPECT_FALSE(chat->mobileText()->toPlainText().contains(QStringLiteral("Nowhere")));

    // A recall of another conversation's message leaves it; of this one's, the notice replaces
    // it.
    auto mine
        = chatItem(QStringLiteral("in-bob"), QStringLiteral("bob"), QStringLiteral("alice"), 1);
    auto theirs
        = chatItem(QStringLiteral("in-carol"), QStringLiteral("carol"), QStringLiteral("alice"), 1);
    chat->OnNewMessage(mine.get());
    chat->view()->AppendMessage(theirs.get(), false);
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return !element(chat, QStringLiteral("div[id=\"in-bob\"]")).isNull()
            && !element(chat, QStringLiteral("div[id=\"in-carol\"]")).isNull();
    }));
    auto *foreign = new CIMMessageCanceledEvent;
    foreign->setMessageItem(theirs.release());
    deliver(foreign);
    EXPECT_FALSE(element(chat, QStringLiteral("div[id=\"in-carol\"]")).isNull());
    auto *own = new CIMMessageCanceledEvent;
    own->setMessageItem(mine.release());
    deliver(own);
    EXPECT_TRUE(element(chat, QStringLiteral("div[id=\"in-bob\"]")).isNull());
    EXPECT_FALSE(element(chat, QStringLiteral("div[id=\"in-carol\"]")).isNull());

    // A failed send shows the resend link on the message drawn under its local id.
    auto sent
        = chatItem(QStringLiteral("local-1"), QStringLiteral("alice"), QStringLiteral("bob"), 1);
    chat->OnNewMessage(sent.get());
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return !element(chat, QStringLiteral("div[id=\"local-1\"]")).isNull(); }));
    // A sent event without an item (a failed send) leaves the view as it is.
    auto *noItem = new CIMNewMessageSentEvent;
    noItem->setLocalMsgID("local-1");
    deliver(noItem);
    EXPECT_TRUE(
        element(chat, QStringLiteral("div[id=\"local-1\"] div[class=\"senderror\"]")).isNull());
    chat->OnMessageSendFailed(QStringLiteral("local-1"));
    EXPECT_FALSE(
        element(chat, QStringLiteral("div[id=\"local-1\"] div[class=\"senderror\"]")).isNull());
}

// A group's info change for this group refreshes its name, for another group nothing; a card
// event for the peer in other letters leaves the title.
TEST_F(ChatWindowOn, GroupAndCardEventsCompareIdsExactly)
{
    CChatDialog *group = open(OPS, 1);
    ASSERT_NE(group, nullptr);
    group->nameLabel()->setText(QStringLiteral("stale"));
    CIMGroupInfoChangedEvent other;
    other.setTeamID("1000000000000003");
    group->HandleEvent(&other);
    CIMGroupPortraitFetchedEvent portraitOther;
    portraitOther.setGroupId(QStringLiteral("1000000000000003"));
    group->HandleEvent(&portraitOther);
    EXPECT_EQ(group->nameLabel()->text(), QStringLiteral("stale"));
    auto *mine = new CIMGroupInfoChangedEvent;
    mine->setTeamID(OPS.toStdString());
    deliver(mine);
    EXPECT_EQ(group->nameLabel()->text(), QStringLiteral("Ops"));
    EXPECT_EQ(group->windowTitle(), QStringLiteral("Ops"));

    CChatDialog *person = open(QStringLiteral("bob"), 0);
    ASSERT_NE(person, nullptr);
    ASSERT_TRUE(waitForCard(QStringLiteral("bob")));
    ASSERT_TRUE(kxtest::waitUntil([person] { return !person->signLabel()->text().isEmpty(); }));
    person->signLabel()->setText(QStringLiteral("stale"));
    CIMVCardEvent cards;
    CIMVCardParam card;
    card.setUid(QStringLiteral("BOB"));
    cards.setUserInfo({ card });
    person->HandleEvent(&cards);
    EXPECT_EQ(person->signLabel()->text(), QStringLiteral("stale"));
    auto *own = new CIMVCardEvent;
    card.setUid(QStringLiteral("bob"));
    own->setUserInfo({ card });
    deliver(own);
    EXPECT_EQ(person->signLabel()->text(), QStringLiteral("can we fix it"));
}

// --- Closing ---

struct CloseRow
{
    const char *name;
    const char *text; // in the input
    bool esc; // Esc, else the close button
    int answer; // to the question, when one comes
    const char *asked; // the question's text, or null
    bool closes;
};

// Only Esc asks about unsent text; No keeps the window and its text, Yes closes it and the main
// window forgets it.
TEST_F(ChatWindowOn, CloseQuestionsFollowTheKeyAndTheText)
{
    const char *unsent = "The message has not been sent. Close the window anyway?";
    const CloseRow rows[] = {
        { "Esc with text, No", "draft", true, KX_MESSAGEBOX_NO, unsent, false },
        { "Esc with text, Yes", "draft", true, KX_MESSAGEBOX_YES, unsent, true },
        { "Esc with text, the box closed", "draft", true, KX_MESSAGEBOX_CLOSED, unsent, false },
        { "Esc without text", "", true, KX_MESSAGEBOX_NO, nullptr, true },
        { "close button with text", "draft", false, KX_MESSAGEBOX_NO, nullptr, true },
    };
    for (const CloseRow &row : rows) {
        CChatDialog *chat = open(QStringLiteral("bob"), 0);
        ASSERT_NE(chat, nullptr) << row.name;
        ASSERT_TRUE(exposed(chat)) << row.name;
        chat->edit()->setPlainText(QString::fromLatin1(row.text));
        kxclienttest::BoxAnswers answers(row.answer);
        if (row.esc)
            chat->escAction()->trigger();
        else
            chat->closeButton()->click();
        if (row.asked) {
            ASSERT_EQ(answers.seen.size(), 1) << row.name;
            EXPECT_EQ(answers.seen[0].text, QString::fromLatin1(row.asked)) << row.name;
            EXPECT_TRUE(answers.seen[0].yesNo) << row.name;
        } else {
            EXPECT_TRUE(answers.seen.isEmpty()) << row.name;
        }
        EXPECT_EQ(main->findChatDialog(QStringLiteral("bob")) == nullptr, row.closes) << row.name;
        EXPECT_EQ(chat->isVisible(), !row.closes) << row.name;
        EXPECT_EQ(chat->canClose(), row.closes) << row.name;
        if (!row.closes) {
            EXPECT_EQ(chat->edit()->toPlainText(), QString::fromLatin1(row.text)) << row.name;
            chat->edit()->clear();
            chat->closeButton()->click();
            ASSERT_EQ(main->findChatDialog(QStringLiteral("bob")), nullptr) << row.name;
        }
        main->slot_timerCheckChatDialogDeleted();
    }
}

// The title bar's close, Alt+C and a close of the window system all go through the one close
// check, which closes once; CloseIfJid closes without a question, but only for the exact JID.
TEST_F(ChatWindowOn, EveryCloseGoesThroughOneCheck)
{
    CChatDialog *chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(exposed(chat));
    chat->edit()->setPlainText(QStringLiteral("draft"));
    {
        kxclienttest::BoxAnswers answers(KX_MESSAGEBOX_NO);
        chat->close();
        EXPECT_TRUE(answers.seen.isEmpty());
    }
    EXPECT_EQ(main->findChatDialog(QStringLiteral("bob")), nullptr);
    EXPECT_FALSE(chat->isVisible());
    EXPECT_EQ(main->closedChatWindowCount(), 1);
    main->slot_timerCheckChatDialogDeleted();

    chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    chat->edit()->setPlainText(QStringLiteral("draft"));
    kxclienttest::BoxAnswers answers(KX_MESSAGEBOX_NO);
    chat->CloseIfJid(QStringLiteral("BOB"));
    EXPECT_EQ(main->findChatDialog(QStringLiteral("bob")), chat);
    EXPECT_TRUE(chat->isVisible());
    chat->CloseIfJid(QStringLiteral("bob"));
    EXPECT_EQ(main->findChatDialog(QStringLiteral("bob")), nullptr);
    EXPECT_FALSE(chat->isVisible());
    EXPECT_TRUE(answers.seen.isEmpty());
}

// --- Title and card ---

// The peer's card from the server: the name, the 11-digit mobile as 3-4-4 with its area once
// the server told it, the rows with values shown and those without hidden, the department link
// as wide as its text; the own id's window keeps the default photos.
TEST_F(ChatWindowOn, TitleAndCardFollowTheServersCard)
{
    CChatDialog *chat = open(QStringLiteral("bob"), 0);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(waitForCard(QStringLiteral("bob")));
    ASSERT_TRUE(kxtest::waitUntil(
        [chat] { return chat->mobileText()->toPlainText().contains(QStringLiteral("Zhejiang")); }));
    EXPECT_EQ(chat->nameLabel()->text(), QStringLiteral("Bob Builder"));
    EXPECT_EQ(chat->signLabel()->text(), QStringLiteral("can we fix it"));
    EXPECT_EQ(
        chat->mobileText()->toPlainText(), QStringLiteral("138-0000-0002\n(Zhejiang,Hangzhou)"));
    EXPECT_FALSE(chat->mobileRow()->isHidden());
    EXPECT_EQ(chat->orgLink()->text(), QStringLiteral("Works"));
    EXPECT_EQ(chat->orgLink()->width(),
        QFontMetrics(chat->orgLink()->font()).horizontalAdvance(QStringLiteral("Works")) + f(5));
    EXPECT_EQ(chat->orgLink()->toolTip(), QStringLiteral("Show in the organisation"));

    // Phone areas: a province without a city, neither, and the parentheses' order.
    struct AreaRow
    {
        const char *province;
        const char *city;
        const char *shown;
    };
    const AreaRow areas[] = {
        { "", "Hangzhou", "138-0000-0002\n(,Hangzhou)" },
        { "", "", "138-0000-0002" },
        { "Zhejiang", "", "138-0000-0002\n(Zhejiang,)" },
    };
    for (const AreaRow &row : areas) {
        CIMPhoneAreaGotEvent event;
        event.setPhone("13800000002");
        event.setProvince(row.province);
        event.setCity(row.city);
        chat->UpdatePhoneArea(&event);
        EXPECT_EQ(chat->mobileText()->toPlainText(), QString::fromLatin1(row.shown));
    }

    // The presence model's record counts too: PC online there, offline in the answer.
    CIMUserPresenceParam record;
    record.setUserId(QStringLiteral("bob"));
    record.setPCPresenceShow(1);
    QList<CIMUserPresenceParam> records { record };
    CIMModels::GetInstance()->getPresenceModel()->setUserPresence(records);
    CUserOnlineStatus status;
    status.setUserId("bob");
    status.setUserPCOnlineStatus(USER_STATUS_OFFLINE);
    status.setUserMobileOnlineStatus(0);
    chat->UpdatePresence({ status });
    EXPECT_TRUE(chat->peerPcOnline());
    EXPECT_EQ(chat->presenceLabel()->text(), QStringLiteral("[Online]"));
    // A list without the peer changes nothing.
    status.setUserId("carol");
    chat->UpdatePresence({ status });
    EXPECT_EQ(chat->presenceLabel()->text(), QStringLiteral("[Online]"));

    // A chat with the signed-in user's own id shows the default photos although alice has a
    // card.
    ASSERT_TRUE(waitForCard(QStringLiteral("alice")));
    CChatDialog *self = make(0, QStringLiteral("alice"));
    self->RefreshTitle(false);
    EXPECT_TRUE(self->headPhoto()->photoPath().isEmpty());
    EXPECT_EQ(self->orgLink(), nullptr);
}

// Rows hidden for an empty card value show again when a later card brings one.
TEST_F(ChatWindowOn, CardRowsShowAgainWhenAValueComes)
{
    CChatDialog *chat = open(QStringLiteral("carol"), 0);
    ASSERT_NE(chat, nullptr);
    chat->RefreshTitle(false);
    EXPECT_TRUE(chat->mobileRow()->isHidden());
    ASSERT_TRUE(waitForCard(QStringLiteral("bob")));
    // carol's card arrives with a mobile number: the directory's copy is what the title reads.
    auto *card = new CIMVCardParam;
    card->setUid(QStringLiteral("carol"));
    card->setMobile(QStringLiteral("0571123456"));
    CIMModels::GetInstance()->getVCardModel()->insertVCardInfo(card);
    chat->RefreshTitle(false);
    EXPECT_FALSE(chat->mobileRow()->isHidden());
    EXPECT_EQ(chat->mobileText()->toPlainText(), QStringLiteral("0571123456"));
}

// The group and discussion windows as drawn: a group has no title buttons; a discussion's
// title buttons are painted (their icons ink the title band) left to right.
TEST_F(ChatWindowOn, GroupAndDiscussionWindowsLookRight)
{
    CChatDialog *group = open(OPS, 1);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(exposed(group));
    EXPECT_EQ(group->nameLabel()->text(), QStringLiteral("Ops"));
    EXPECT_EQ(group->sendFileButton(), nullptr);
    EXPECT_EQ(group->mailButton(), nullptr);
    const QImage groupImage
        = kxtest::grabToFile(group, QStringLiteral("chat_group_%1").arg(suffix()));
    EXPECT_EQ(groupImage.size(), group->size() * groupImage.devicePixelRatio());

    CChatDialog *discussion = make(2, CHAT);
    discussion->show();
    ASSERT_TRUE(exposed(discussion));
    ASSERT_TRUE(kxtest::waitForPostedEvents());
    const QImage image
        = kxtest::grabToFile(discussion, QStringLiteral("chat_discussion_%1").arg(suffix()));
    ASSERT_EQ(image.size(), discussion->size() * image.devicePixelRatio());
    int left = -1;
    for (QWidget *button : { static_cast<QWidget *>(discussion->sendFileButton()),
             static_cast<QWidget *>(discussion->inviteDiscussButton()),
             static_cast<QWidget *>(discussion->exitDiscussButton()) }) {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        const QRect area(button->mapTo(discussion, QPoint(0, 0)), button->size());
        EXPECT_GT(area.left(), left) << "the title buttons run left to right";
        left = area.left();
        // Some pixel of the button's icon is darker than the light title band around it.
        int inked = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                inked += qGray(image.pixel(x, y)) < 160;
        EXPECT_GT(inked, 0) << "no icon drawn at " << area.x() << "," << area.y();
    }
}

} // namespace
} // namespace kxchattest
