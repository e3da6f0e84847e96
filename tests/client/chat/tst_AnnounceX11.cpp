#include "KxClientCoreTest.h"
#include "KxTestLoop.h"
#include "chat/CKXAnnounce.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/ClientServices.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/teamservices/CIMGroupBulletinHandler.h"
#include "teams/CTeamParam.h"
#include "teams/TeamEvents.h"

#include <QApplication>
#include <QFrame>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using kxclienttest::OPS;
const QString OTHER = QStringLiteral("1000000000000003");

// alice, the owner of Ops, signed in; a panel for Ops once the team list is in.
class AnnounceX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        signInToTeams("alice", "alice-pass");
        if (HasFatalFailure())
            return;
        lists.record<CIMGroupBulletinGetListEvent>(IMEVENT_GROUP_BULLETIN_GET_LIST);
    }
    void TearDown() override
    {
        panel.reset();
        KxClient::releaseSkinStyle();
        qApp->setStyleSheet(QString());
        ClientCoreTest::TearDown();
    }

    // The team model's announcement of the team, as the bulletin handler leaves it.
    void setAnnouncement(const QString &team, const std::string &text)
    {
        CTeamParam record;
        ASSERT_TRUE(hub()->GetGroupModel()->findGroupByID(team, record));
        record.setAnnouncement(text);
        hub()->GetGroupModel()->updateGroup(team, record);
    }
    std::string announcement(const QString &team) const
    {
        CTeamParam record;
        hub()->GetGroupModel()->findGroupByID(team, record);
        return record.getAnnouncement();
    }
    int listsOf(const QString &team) const
    {
        int n = 0;
        for (const auto &e : lists.all<CIMGroupBulletinGetListEvent>())
            n += QString::fromStdString(e.getGroupId()) == team;
        return n;
    }
    // The panel shows its prompt rather than a text.
    bool showsPrompt() const
    {
        return panel->promptFrame()->isVisibleTo(panel.get())
            && !panel->announceEdit()->isVisibleTo(panel.get());
    }
    // Builds the panel for Ops and waits for the list answer a panel without an announcement
    // asks for.
    void makePanel()
    {
        const int before = listsOf(OPS);
        panel = std::make_unique<CKXAnnounce>(OPS, QStringLiteral("alice"));
        panel->show();
        if (announcement(OPS).empty() || announcement(OPS) == "$$EMPTY$$") {
            ASSERT_TRUE(kxtest::waitUntil([&] { return listsOf(OPS) > before; }));
        }
    }

    kxtest::EventLog lists;
    std::unique_ptr<CKXAnnounce> panel;
};

std::unique_ptr<CIMEvent> bulletinEvent(int type, const QString &team)
{
    const std::string id = team.toStdString();
    switch (type) {
    case IMEVENT_GROUP_BULLETIN_ADDED: {
        auto e = std::make_unique<CIMGroupBulletinAddedEvent>();
        e->setGroupId(id);
        return e;
    }
    case IMEVENT_GROUP_BULLETIN_UPDATED: {
        auto e = std::make_unique<CIMGroupBulletinUpdatedEvent>();
        e->setGroupId(id);
        return e;
    }
    case IMEVENT_GROUP_BULLETIN_REMOVED: {
        auto e = std::make_unique<CIMGroupBulletinRemovedEvent>();
        e->setGroupId(id);
        return e;
    }
    default: {
        auto e = std::make_unique<CIMGroupBulletinGetListEvent>();
        e->setGroupId(id);
        return e;
    }
    }
}

TEST_F(AnnounceX11, ATeamWithoutAnnouncementAsksForTheListAndShowsThePrompt)
{
    ASSERT_NO_FATAL_FAILURE(makePanel());
    EXPECT_TRUE(showsPrompt());
    EXPECT_EQ(panel->titleLabel()->text(), QStringLiteral("Announcement"));
    // Visible until the chat window applies the rights.
    EXPECT_TRUE(panel->editButton()->isVisibleTo(panel.get()));
    panel->SetEableEditAnnounce(false);
    EXPECT_FALSE(panel->editButton()->isVisibleTo(panel.get()));
    panel->SetEableEditAnnounce(true);
    EXPECT_TRUE(panel->editButton()->isVisibleTo(panel.get()));
}

// The announcement the model holds when an event of the panel's own team arrives: shown as
// plain text, or the prompt, and what the editor would start with.
TEST_F(AnnounceX11, EventsOfItsTeamShowTheModelsAnnouncementAsPlainText)
{
    ASSERT_NO_FATAL_FAILURE(makePanel());
    struct Row
    {
        const char *name;
        int event;
        std::string stored;
        bool prompt;
        QString editor;
    };
    const std::string markup = "<b>Meeting</b> &amp; <img src=\"file:///etc/passwd\"> at 10";
    const Row rows[] = {
        { "published", IMEVENT_GROUP_BULLETIN_ADDED, "Lunch at noon", false,
            QStringLiteral("Lunch at noon") },
        { "only spaces", IMEVENT_GROUP_BULLETIN_UPDATED, "   \t ", true, QStringLiteral("   \t ") },
        { "empty marker", IMEVENT_GROUP_BULLETIN_GET_LIST, "$$EMPTY$$", true, QString() },
        { "markup", IMEVENT_GROUP_BULLETIN_ADDED, markup, false, QString::fromStdString(markup) },
        { "padded marker", IMEVENT_GROUP_BULLETIN_UPDATED, " $$EMPTY$$ ", true,
            QStringLiteral(" $$EMPTY$$ ") },
        { "empty", IMEVENT_GROUP_BULLETIN_GET_LIST, "", true, QString() },
        { "two lines", IMEVENT_GROUP_BULLETIN_GET_LIST, "line one\nline two", false,
            QStringLiteral("line one\nline two") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        setAnnouncement(OPS, row.stored);
        auto event = bulletinEvent(row.event, OPS);
        panel->HandleEvent(event.get());
        EXPECT_EQ(showsPrompt(), row.prompt);
        EXPECT_EQ(panel->announceEdit()->toPlainText(), QString::fromStdString(row.stored));
        EXPECT_EQ(panel->editorText(), row.editor);
        EXPECT_TRUE(panel->announceEdit()->isReadOnly());
        // Markup stays words: one plain fragment, no image, no bold.
        const QTextBlock block = panel->announceEdit()->document()->begin();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
            EXPECT_LE(it.fragment().charFormat().fontWeight(), QFont::Normal);
        }
    }
}

TEST_F(AnnounceX11, AnotherTeamsEventsChangeNothing)
{
    setAnnouncement(OPS, "Lunch at noon");
    ASSERT_NO_FATAL_FAILURE(makePanel());
    ASSERT_FALSE(showsPrompt());
    setAnnouncement(OPS, "not yet shown");
    const int before = listsOf(OTHER) + listsOf(OPS);
    for (int type : { IMEVENT_GROUP_BULLETIN_ADDED, IMEVENT_GROUP_BULLETIN_UPDATED,
             IMEVENT_GROUP_BULLETIN_REMOVED, IMEVENT_GROUP_BULLETIN_GET_LIST }) {
        SCOPED_TRACE(type);
        auto event = bulletinEvent(type, OTHER);
        panel->HandleEvent(event.get());
        EXPECT_EQ(panel->announceEdit()->toPlainText(), QStringLiteral("Lunch at noon"));
    }
    // Nor did the removal of the other team's bulletin ask for any list.
    ASSERT_TRUE(lists.drain());
    EXPECT_EQ(listsOf(OTHER) + listsOf(OPS), before);
}

// A removal keeps the text until the list's answer tells what the team's newest bulletin is.
TEST_F(AnnounceX11, ARemovalAsksForTheListAndShowsItsAnswer)
{
    ASSERT_NO_FATAL_FAILURE(makePanel());
    CIMGroupBulletinHandler *bulletins = CIMBussHandlers::GetInstance()->GetGroupBulletinHandler();
    ASSERT_NE(bulletins, nullptr);
    ASSERT_NE(
        bulletins->addBulletin(OPS, QString(), QStringLiteral("<i>Lunch</i> at noon"), QString()),
        0);
    // The published bulletin reaches the panel through the bus.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return panel->announceEdit()->toPlainText() == QStringLiteral("<i>Lunch</i> at noon");
    }));
    EXPECT_FALSE(showsPrompt());

    // The panel shows a text the server no longer has.
    setAnnouncement(OPS, "stale");
    auto updated = bulletinEvent(IMEVENT_GROUP_BULLETIN_UPDATED, OPS);
    panel->HandleEvent(updated.get());
    ASSERT_EQ(panel->announceEdit()->toPlainText(), QStringLiteral("stale"));
    const int before = listsOf(OPS);
    auto removed = bulletinEvent(IMEVENT_GROUP_BULLETIN_REMOVED, OPS);
    panel->HandleEvent(removed.get());
    EXPECT_EQ(panel->announceEdit()->toPlainText(), QStringLiteral("stale"));
    ASSERT_TRUE(kxtest::waitUntil([&] { return listsOf(OPS) > before; }));
    // The server's newest bulletin, not what the model held before the answer.
    EXPECT_EQ(panel->announceEdit()->toPlainText(), QStringLiteral("<i>Lunch</i> at noon"));
    EXPECT_EQ(announcement(OPS), "<i>Lunch</i> at noon");
}

} // namespace
