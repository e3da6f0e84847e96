/*
 * Turns the rich text of the chat input into the list of objects a message consists of, and
 * gathers a plain summary, the mentioned ids, an emotion count and a picture flag beside it.
 * compose walks the document from start to end and appends to the result through the text, mention
 * and picture helpers. Names, group members and the own id come in through functions the caller
 * supplies. The composed message owns its objects until takeObjects hands them on. The functions
 * at the end judge its size, the keys that send it and the number of people it mentions.
 */
#include "chat/CChatMessageComposer.h"

#include "chat/ChatSendLog.h"
#include "input/CKXChatEdit.h"
#include "input/CKXEmotionToolbar.h"
#include "input/EmojiText.h"
#include "models/IMJidType.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CUtil.h"
#include "session/messages/CMessageObj.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"
#include "teams/CTeamMemberParam.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

namespace {

const QString kChipPrefix = QStringLiteral("file://@index");

// Looks only at the very last object. Text is never joined across a mention or picture, which
// would change the order of the message.
CMessageTextObj *lastTextObject(const QList<CMessageObj *> &objects)
{
    if (objects.isEmpty() || objects.last()->getType() != MSG_OBJ_TEXT)
        return nullptr;
    return static_cast<CMessageTextObj *>(objects.last());
}

void appendText(CMessageTextObj *object, const QString &text)
{
    object->setText(object->getText() + text.toStdString());
}

} // namespace

ChatMessageFont ChatMessageFont::fromFormat(const QTextCharFormat &format)
{
    ChatMessageFont font;
    font.family = format.fontFamily();
    // The fraction is dropped, so 10.5 becomes 10; a format without a point size gives 0.
    font.pointSize = int(format.fontPointSize());
    // A weight of 0 counts as normal; only the bold weight itself is bold.
    font.bold = format.fontWeight() == QFont::Bold;
    font.italic = format.fontItalic();
    font.underline = format.fontUnderline();
    font.strikeOut = format.fontStrikeOut();
    return font;
}

ChatComposedMessage::~ChatComposedMessage()
{
    // Frees what is still in the list, which is nothing once takeObjects has been called.
    CMessageItem::FreeMessageObjList(objects);
}

// The swap leaves the message's own list empty, so its destructor cannot free the objects a second
// time. From here on the caller must free them.
QList<CMessageObj *> ChatComposedMessage::takeObjects()
{
    QList<CMessageObj *> taken;
    taken.swap(objects);
    return taken;
}

// The functions capture nothing and ask for the models at each call. Without a group model the
// member list is empty, and without an account nobody counts as the user.
CChatMessageComposer::People CChatMessageComposer::signedInPeople()
{
    People people;
    people.displayName = [](const QString &jid) {
        return CIMModels::GetInstance()->getDisplayNameByJID(jid, JID_TYPE_USER);
    };
    people.groupMembers = [](const QString &groupId) {
        QStringList ids;
        CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
        if (!groups)
            return ids;
        QList<CTeamMemberParam> members;
        groups->getGroupMembers(groupId, members);
        for (const CTeamMemberParam &member : qAsConst(members))
            ids << QString::fromStdString(member.getAccount());
        return ids;
    };
    people.isMe = [](const QString &jid) {
        CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
        return account && account->IsMyJID(jid);
    };
    return people;
}

// A reserved id for the whole group. addMention recognises it and adds the group's members to the
// mentioned ids.
const QString &CChatMessageComposer::allMembersJid()
{
    static const QString all = QStringLiteral("all_member_jid");
    return all;
}

// The edit may be null; mentions then cannot be resolved and are left out.
CChatMessageComposer::CChatMessageComposer(const CKXChatEdit *edit, const QString &groupId,
    const QString &imageFolder, const QString &pictureWord, const ChatMessageFont &font,
    People people)
    : m_pEdit(edit)
    , m_strGroupId(groupId)
    , m_strImageFolder(imageFolder)
    , m_strPictureWord(pictureWord)
    , m_font(font)
    , m_people(std::move(people))
{
}

CMessageObj *CChatMessageComposer::textObject(const QString &text, const ChatMessageFont &font)
{
    auto *object = new CMessageTextObj();
    object->setText(text.toStdString());
    object->setFontName(font.family.toStdString());
    // Raised to 0 first, as a negative size would turn into a huge unsigned one.
    object->setFontSize(unsigned(qMax(0, font.pointSize)));
    object->setBold(font.bold);
    object->setItalic(font.italic);
    object->setUnderline(font.underline);
    object->setStrikeout(font.strikeOut);
    object->setColor(std::string());
    return object;
}

void CChatMessageComposer::compose(const QTextDocument *document, ChatComposedMessage &out) const
{
    if (!document)
        return;
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    QString pendingBreaks;
    CMessageTextObj *lastCreated = nullptr;
    // Breaks are held back until a text object exists to carry them. "ab", a new paragraph and
    // "cd" give the objects "ab\r\n" and "cd". They do not enter the summary, so they do not count
    // towards the length limit.
    const auto flushBreaks = [&]() {
        if (lastCreated && !pendingBreaks.isEmpty()) {
            appendText(lastCreated, pendingBreaks);
            pendingBreaks.clear();
        }
    };
    // Each text gets the composer's one font; the format of the single fragment is not used.
    const auto newText = [&](const QString &text) {
        lastCreated = static_cast<CMessageTextObj *>(textObject(text, m_font));
        out.objects << lastCreated;
        flushBreaks();
    };

    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A block the layout gives no line is hidden; an input that was never drawn (not
        // shown yet) has no lines at all, and its visible blocks count all the same.
        layout->blockBoundingRect(block);
        // The rectangle asked for above is not used: the call makes the layout work out the block,
        // so that its lines can be counted here.
        const bool laidOut = block.layout() && block.layout()->lineCount() > 0;
        if (laidOut || block.isVisible()) {
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid())
                    continue;
                const QTextCharFormat format = fragment.charFormat();
                if (format.isImageFormat()) {
                    const QString name = format.toImageFormat().name();
                    const QString file = CKXChatEdit::pictureFileOf(name);
                    // Images are sorted in a fixed order: an emotion if its file has a code, then
                    // a mention by its name, and whatever is left is a picture.
                    const QString code = file.isEmpty()
                        ? QString()
                        : CKXEmotionToolbar::GetEmotionCode(QUrl::fromLocalFile(file).toString());
                    if (!code.isEmpty()) {
                        ++out.emotionCount;
                        // Equal neighbouring images share one fragment with one character each, so
                        // its length is the number of copies: three of the same emotion repeat the
                        // text three times.
                        const QString text = emojiCodeToText(code).repeated(fragment.length());
                        // An emotion right after text joins that object; after a mention or
                        // picture, or at the start, it needs a new one.
                        if (CMessageTextObj *previous = lastTextObject(out.objects))
                            appendText(previous, text);
                        else
                            newText(text);
                        out.summary += text;
                    } else if (name.startsWith(kChipPrefix, Qt::CaseInsensitive)) {
                        for (int i = 0; i < fragment.length(); ++i)
                            addMention(name, out);
                    } else {
                        addPicture(file, fragment.length(), out);
                    }
                    continue;
                }
                const QString text = fragment.text();
                if (text.isEmpty())
                    continue;
                newText(text);
                out.summary += text;
            }
        }
        // Breaks stand between blocks, so the last block adds none.
        if (block.next().isValid()) {
            pendingBreaks += QStringLiteral("\r\n");
            flushBreaks();
        }
    }
}

void CChatMessageComposer::addMention(const QString &name, ChatComposedMessage &out) const
{
    bool numbered = false;
    const int index = name.mid(kChipPrefix.size()).toInt(&numbered);
    // A name without a valid number, a missing edit or an unknown index all end in an empty id,
    // and the mention is left out.
    const QString jid = numbered && m_pEdit ? m_pEdit->GetAtMemberJid(index) : QString();
    if (jid.isEmpty()) {
        qCWarning(lcKxChatSend) << "a mention chip names no member of the input:" << name;
        return;
    }
    const QString displayName = m_people.displayName ? m_people.displayName(jid) : jid;
    if (jid == allMembersJid()) {
        const QStringList members
            = m_people.groupMembers ? m_people.groupMembers(m_strGroupId) : QStringList();
        // Each member is added once and the user is left out. With members A, B and C, the user A
        // and B already mentioned, only C is added.
        for (const QString &member : members)
            if (!(m_people.isMe && m_people.isMe(member)) && !out.mentions.contains(member))
                out.mentions << member;
    } else if (!out.mentions.contains(jid)) {
        out.mentions << jid;
    }
    // Only the ids are kept free of duplicates. A person mentioned twice still gets two objects,
    // so the text reads as it was typed.
    auto *mention = new CMessageRemindObj();
    mention->setAccount(jid.toStdString());
    const QString text = QLatin1Char('@') + displayName;
    mention->setText(text.toStdString());
    out.objects << mention;
    out.summary += text;
}

void CChatMessageComposer::addPicture(
    const QString &path, int count, ChatComposedMessage &out) const
{
    // Set before the file is read, so it is true even when the picture then turns out to be
    // unreadable and adds no object.
    out.hasPicture = true;
    const QString md5 = storePicture(path);
    if (md5.isEmpty())
        return;
    // The file is stored once, however many copies of it stand side by side.
    for (int i = 0; i < count; ++i) {
        auto *picture = new CMessageImageObj();
        picture->setTaskId(md5.toStdString());
        out.objects << picture;
        out.summary += m_strPictureWord;
    }
}

QString CChatMessageComposer::storePicture(const QString &path) const
{
    const QString md5 = CUtil::CalFileMD5Hash(path).toLower();
    if (md5.isEmpty()) {
        qCWarning(lcKxChatSend) << "the picture" << path << "cannot be read; it is left out";
        return QString();
    }
    // From here on a failure is only logged and the hash is still returned, so the picture stays
    // in the message. An empty result means solely that the file could not be read.
    if (m_strImageFolder.isEmpty() || !QDir().mkpath(m_strImageFolder)) {
        qCWarning(lcKxChatSend) << "no picture folder to store" << path << "in";
        return md5;
    }
    // The same file is kept under two names: hash "ab12" gives "ab12_org" and "ab12". A name
    // already there is left alone, since it was formed from the same content.
    for (const QString &copy : { m_strImageFolder + QLatin1Char('/') + md5 + QStringLiteral("_org"),
             m_strImageFolder + QLatin1Char('/') + md5 }) {
        if (!QFile::exists(copy) && !QFile::copy(path, copy))
            qCWarning(lcKxChatSend) << "could not store the picture" << path << "as" << copy;
    }
    return md5;
}

ChatSendLimit chatSendLimitOf(const ChatComposedMessage &message)
{
    // Exactly the maximum still passes. When both limits are broken, the length is the one
    // reported.
    if (message.summary.size() > ChatSendMaxCharacters)
        return ChatSendLimit::TooLong;
    if (message.emotionCount > ChatSendMaxEmotions)
        return ChatSendLimit::TooManyEmotions;
    return ChatSendLimit::Within;
}

ChatSendKey chatSendKeyOf(int key, Qt::KeyboardModifiers modifiers, const QString &shortcut)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Any setting but this exact text means that Enter alone sends.
        const bool ctrlEnter = shortcut == QLatin1String("Ctrl+Enter");
        if (ctrlEnter && modifiers.testFlag(Qt::ControlModifier))
            return ChatSendKey::Send;
        // The keypad's Enter carries a modifier of its own and has to be allowed by name. The
        // comparison is exact, so Shift+Enter starts a paragraph, whereas with the Ctrl+Enter
        // setting Ctrl+Shift+Enter still sends.
        if (!ctrlEnter && (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier))
            return ChatSendKey::Send;
        return ChatSendKey::NewParagraph;
    }
    // Alt+S sends under either setting.
    if (key == Qt::Key_S && modifiers.testFlag(Qt::AltModifier))
        return ChatSendKey::Send;
    return ChatSendKey::Other;
}

ChatMentionCounts chatMentionCounts(const QStringList &mentions, const QString &ownId)
{
    ChatMentionCounts counts;
    if (mentions.isEmpty())
        return counts;
    counts.mentioned = mentions.size();
    // The user is not waited for as a reader: mentions A, B and C with own id A give 3 mentioned
    // and 2 to read. At most one is taken off, which fits a list without duplicates.
    counts.toRead = qMax(0, mentions.size() - (mentions.contains(ownId) ? 1 : 0));
    return counts;
}
