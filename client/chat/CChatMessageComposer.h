#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

#include <functional>

class CKXChatEdit;
class CMessageObj;
class QTextDocument;

// The font every text object of one outgoing message carries: the text toolbar's choices.
struct ChatMessageFont
{
    QString family;
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    // Family, point size truncated, bold only at weight 75, italic, underline, strike-out.
    static ChatMessageFont fromFormat(const QTextCharFormat &format);
};

// What one walk of the chat input made of it. The objects belong to whoever holds the result
// until they are handed on (the message sender takes them); the destructor frees what is left.
struct ChatComposedMessage
{
    ChatComposedMessage() = default;
    ChatComposedMessage(const ChatComposedMessage &) = delete;
    ChatComposedMessage &operator=(const ChatComposedMessage &) = delete;
    ~ChatComposedMessage();

    // Text, emoji text, mention and picture objects in document order.
    QList<CMessageObj *> objects;
    // The text the length limit counts: runs, emoji, "@" and names, one word per picture.
    QString summary;
    // One per emoji fragment: a run of identical adjacent emoji counts once.
    int emotionCount = 0;
    // Mentioned member JIDs, without repeats, in order of first mention.
    QStringList mentions;
    bool hasPicture = false;

    // Gives the objects away: the caller owns them from then on.
    QList<CMessageObj *> takeObjects();
};

// Turns the chat input's document into the objects of a chat message, and stores each picture
// it holds in the picture folder under the MD5 of its content (once as the untouched original
// "<md5>_org", once as "<md5>"), where the sender uploads it from. GUI thread.
class CChatMessageComposer
{
public:
    // The people it looks up; the defaults read the signed-in user's models.
    struct People
    {
        // The display name of a user.
        std::function<QString(const QString &jid)> displayName;
        // The member ids of a group.
        std::function<QStringList(const QString &groupId)> groupMembers;
        // Whether an id is the signed-in user.
        std::function<bool(const QString &jid)> isMe;
    };
    static People signedInPeople();

    // edit: the input whose mention list numbers the chips; groupId: the conversation, whose
    // members "all_member_jid" stands for; imageFolder: where the pictures go; pictureWord: the
    // localised word a picture counts as in the summary.
    CChatMessageComposer(const CKXChatEdit *edit, const QString &groupId,
        const QString &imageFolder, const QString &pictureWord, const ChatMessageFont &font,
        People people = signedInPeople());

    // Walks the document block by block, fragment by fragment.
    void compose(const QTextDocument *document, ChatComposedMessage &out) const;

    // The text object a message is made of: the text in the font, the colour empty.
    static CMessageObj *textObject(const QString &text, const ChatMessageFont &font);

    // The member that stands for every member of a group.
    static const QString &allMembersJid();

private:
    void addPicture(const QString &name, int count, ChatComposedMessage &out) const;
    void addMention(const QString &name, ChatComposedMessage &out) const;
    // Stores the picture file under its content's MD5; the MD5, empty when it cannot be read.
    QString storePicture(const QString &path) const;

    const CKXChatEdit *m_pEdit;
    QString m_strGroupId;
    QString m_strImageFolder;
    QString m_strPictureWord;
    ChatMessageFont m_font;
    People m_people;
};

// The limits of one message: its summary's characters and its emoji fragments.
inline constexpr int ChatSendMaxCharacters = 3000;
inline constexpr int ChatSendMaxEmotions = 100;
enum class ChatSendLimit { Within, TooLong, TooManyEmotions };
ChatSendLimit chatSendLimitOf(const ChatComposedMessage &message);

// What a key press in the chat input does to sending.
enum class ChatSendKey {
    // Not a send key: the event goes on unchanged.
    Other,
    // The send keys: the window sends and the input never sees the key.
    Send,
    // Return or Enter that does not send: a plain new paragraph (Control and Shift removed).
    NewParagraph,
};

// The send shortcut setting: "Ctrl+Enter", anything else means Enter.
ChatSendKey chatSendKeyOf(int key, Qt::KeyboardModifiers modifiers, const QString &shortcut);

// The mention counts a drawn message carries: the members who have to read it (the list less
// the signed-in user, never below 0) and the list's size; both -1 without mentions.
struct ChatMentionCounts
{
    int toRead = -1;
    int mentioned = -1;
};
ChatMentionCounts chatMentionCounts(const QStringList &mentions, const QString &ownId);
