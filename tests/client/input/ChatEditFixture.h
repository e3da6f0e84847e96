/*
 * Builds CKXChatEdit objects inside a signed-in installation and turns their documents into plain
 * values that a test can compare. picturesOf and textOf only read a document, while writePicture
 * and pictureBytes make image input on disk or in memory. storeChatMessage writes into the history
 * of the signed-in account, so it needs SetUp to have run. Edits share static hooks, the toolbar
 * and the UI factor, and TearDown resets these so that one test does not leak into the next.
 */
#pragma once

// A chat edit in a signed-in installation, without a server: what the edit holds, read back
// as plain text with its pictures, and stored messages to quote and paste.

#include "KxClientTestSupport.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "input/CKXChatEdit.h"
#include "input/CKXTextToolbar.h"
#include "models/hub/CIMModels.h"
#include "resources/KxClientResources.h"
#include "runtime/CUserSettings.h"
#include "session/messages/CMessageObj.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace chatedittest {

// One image of the document, in order.
struct Picture
{
    QString name;
    int width = 0;
    int height = 0;
    QString link;
};

// Every image character of the document, in order.
inline std::vector<Picture> picturesOf(const QTextDocument *document)
{
    std::vector<Picture> out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            // Neighbouring images with equal formats form one fragment, so a fragment of length 2
            // stands for two pictures and gives two entries.
            for (int i = 0; i < fragment.length(); ++i)
                out.push_back({ image.name(), int(image.width()), int(image.height()),
                    image.isAnchor() ? image.anchorHref() : QString() });
        }
    return out;
}

// The document's text with "[]" for each image and "\n" between blocks.
inline QString textOf(const QTextDocument *document)
{
    // An image is the single character U+FFFC in the plain text, so "a", a picture and "b" read as
    // "a[]b".
    QString text = document->toPlainText();
    text.replace(QChar(QChar::ObjectReplacementCharacter), QStringLiteral("[]"));
    return text;
}

// The format argument, not the extension in the path, decides the encoding, so PNG data can be put
// under a .jpg name.
inline bool writePicture(const QString &path, QSize size, const char *format, QColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, format);
}

inline QByteArray pictureBytes(QSize size, const char *format, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Stores a chat message of text bodies and image task ids from the sender in the signed-in
// user's history; its id.
inline QString storeChatMessage(const QString &from, const QString &to, const QStringList &texts,
    const QStringList &imageTaskIds = {})
{
    // Counts across the whole test process, so two tests do not store the same id.
    static int stored = 0;
    QList<CMessageObj *> bodies;
    for (const QString &text : texts) {
        auto *body = new CMessageTextObj();
        body->setText(text.toStdString());
        bodies << body;
    }
    for (const QString &taskId : imageTaskIds) {
        auto *body = new CMessageImageObj();
        body->setTaskId(taskId.toStdString());
        bodies << body;
    }
    CMessageItem item;
    QStringList none;
    QString path;
    EXPECT_TRUE(CMessageItem::genMessageItem(to, bodies, QStringLiteral("p2p"), none, &item, path));
    // The bodies were allocated here and are released once the item has been built from them.
    CMessageItem::FreeMessageObjList(bodies);
    item.m_strMsgID = QStringLiteral("msg-%1").arg(++stored);
    item.m_strFromJID = from;
    item.m_strToJID = to;
    EXPECT_TRUE(
        CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager()->addMessageHistory(
            &item));
    return item.m_strMsgID;
}

class ChatEditTest : public ::testing::Test
{
protected:
    // Later steps rest on earlier ones: the save path is read from the signed-in account. A failed
    // ASSERT leaves SetUp, and gtest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(install.isReady());
        ASSERT_TRUE(install.startHub());
        install.signIn(QStringLiteral("alice"));
        ASSERT_TRUE(install.useLanguage(0));
        KxInitClientResources();
        ASSERT_FALSE(savePath().isEmpty());
    }
    void TearDown() override
    {
        // Edits go first, so none of this fixture's is alive while the toolbar and page are
        // released.
        edits.clear();
        CKXTextToolbar::Release();
        CKXChatEdit::ReleaseHtmlPage();
        // Tests install lambdas that capture their locals by reference; left in place, they would
        // dangle after the test.
        CKXChatEdit::setImageViewerOpener(nullptr);
        CKXChatEdit::setExpressionAdder(nullptr);
        KxClient::setUIFactor(1.0);
    }

    // The fixture owns the edit. The pointer stays valid until TearDown even when more edits are
    // made, as the vector moves only the unique_ptrs.
    CKXChatEdit *makeEdit(bool group = false, const QString &jid = QStringLiteral("bob"))
    {
        edits.push_back(std::make_unique<CKXChatEdit>(group, jid));
        edits.back()->resize(400, 160);
        return edits.back().get();
    }
    static CUserAccount *account() { return CIMModels::GetInstance()->getUserAccount(); }
    static QString savePath() { return account()->getUserSettings()->getLocalSavePath(); }

    static QString storeMessage(
        const QString &from, const QStringList &texts, const QStringList &imageTaskIds = {})
    {
        return storeChatMessage(from, QStringLiteral("alice"), texts, imageTaskIds);
    }

    // Declared before edits, so it is destroyed after them.
    kxclienttest::ClientInstallation install;
    std::vector<std::unique_ptr<CKXChatEdit>> edits;
};

} // namespace chatedittest
