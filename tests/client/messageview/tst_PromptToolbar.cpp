// The prompt bars: their texts as plain text, their sizes at both factors, and what a click on
// them emits.
#include "HistoryViewFixture.h"

#include "foundation/ClientGlobals.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

using namespace historytest;

namespace {

// sendEvent delivers both events before it returns, so the caller can read recorded signals and
// visibility straight after. The release carries NoButton because its last parameter lists the
// buttons still held.
void release(QWidget *bar, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent up(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &up);
}

class PromptToolbarTest : public HistoryViewTest
{
protected:
    void TearDown() override
    {
        // The factor is global to the process; left at 1.5 it would change the sizes of tests that
        // run later.
        KxClient::setUIFactor(1.0);
        HistoryViewTest::TearDown();
    }
    // A bar of the kind, shown and laid out, its signals recorded.
    std::unique_ptr<CKXPromptToolbar> bar(int kind)
    {
        // The bar has m_host as parent and a unique_ptr as owner, so the pointer must go first;
        // the bar then leaves its parent's child list and is deleted once.
        auto b = std::make_unique<CKXPromptToolbar>(kind, &m_host);
        b->resize(400, b->height());
        QObject::connect(b.get(), &CKXPromptToolbar::CloseBtnIsClick,
            [this] { m_signals << QStringLiteral("close"); });
        QObject::connect(b.get(), &CKXPromptToolbar::LocateCertainMessage,
            [this](QString &id) { m_signals << QStringLiteral("locate:") + id; });
        b->show();
        return b;
    }
    QStringList m_signals;
};

} // namespace

TEST_F(PromptToolbarTest, TextsByKind)
{
    struct Row
    {
        const char *name;
        int kind;
        const char *jid;
        QString text;
        QString expected;
    };
    // Looked up rather than spelled out, so the expected texts follow whatever name the models
    // give this address.
    const QString bob = CIMModels::GetInstance()->getDisplayNameByJID(
        QStringLiteral("bob@velka"), JID_TYPE_UNKNOWN, false, true);
    // Kind 0 puts the name before the text; kind 1 adds the part of the address before the @ in
    // brackets, and drops the whole prefix when the address is empty.
    const Row rows[] = {
        { "mention", 0, "bob@velka", "look here", bob + " : look here" },
        { "new message from a member", 1, "bob@velka", "hello", bob + "(bob) : hello" },
        { "new message without a sender", 1, "", "hello", "hello" },
        { "unread count", 2, "bob", "12 new messages", "12 new messages" },
        { "markup stays text", 1, "", "<b>bold</b><img src=x>", "<b>bold</b><img src=x>" },
        { "emoji become words", 2, "", QStringLiteral("a\U0001F604b"), "a[Emotion]b" },
    };
    const QString word
        = Localizer::GetInstance()->Translate(QStringLiteral("IDS_CHAT_REPLACE_EMOTION"));
    for (const Row &row : rows) {
        auto b = bar(row.kind);
        b->SetPrompt(QLatin1String(row.jid), row.text, QStringLiteral("id1"));
        QString expected = row.expected;
        expected.replace(QStringLiteral("[Emotion]"), word);
        EXPECT_EQ(b->shownText(), expected) << row.name;
        EXPECT_EQ(b->messageId(), QStringLiteral("id1")) << row.name;
    }
}

TEST_F(PromptToolbarTest, ClicksByKind)
{
    struct Row
    {
        const char *name;
        int kind;
        bool onClose;
        QStringList expected;
    };
    // The list comparison also fixes the order: where a click locates the message, "close" is
    // emitted before "locate:m9".
    const Row rows[] = {
        { "mention, close button", 0, true, { "close" } },
        { "mention, elsewhere", 0, false, { "close", "locate:m9" } },
        { "new message, anywhere", 1, false, { "close", "locate:m9" } },
        { "unread tip, close button", 2, true, { "close" } },
    };
    for (const Row &row : rows) {
        m_signals.clear();
        auto b = bar(row.kind);
        b->SetPrompt(QString(), QStringLiteral("x"), QStringLiteral("m9"));
        const QRect close = b->closeButtonRect();
        // Only kind 1 has no close button, which shows as an empty rectangle.
        EXPECT_EQ(close.isEmpty(), row.kind == 1) << row.name;
        release(b.get(), row.onClose ? close.center() : QPoint(2, 2));
        EXPECT_EQ(m_signals, row.expected) << row.name;
        EXPECT_FALSE(b->isVisible()) << row.name;
    }
}

TEST_F(PromptToolbarTest, SizesAtFactorOneAndAHalf)
{
    // Set before bar() runs, so that the bar is built and laid out at 1.5.
    KxClient::setUIFactor(1.5);
    auto b = bar(0);
    // Runs pending layout events before the label and button are measured.
    QApplication::processEvents();
    EXPECT_EQ(b->height(), 34);
    EXPECT_EQ(b->headLabel()->size(), QSize(24, 24));
    EXPECT_EQ(b->closeButtonRect().size(), QSize(13, 13));
    auto tip = bar(2);
    EXPECT_EQ(tip->headLabel(), nullptr);
}
