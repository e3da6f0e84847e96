#pragma once

// The text message view over a signed-in store of a temporary installation with the English
// texts: its document read back as runs, pictures and anchors.

#include "HistoryViewFixture.h"
#include "KxTestLoop.h"
#include "foundation/ClientGlobals.h"
#include "messageview/CKXChatHistory.h"
#include "messageview/transfer/KxSaveFolders.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <memory>

namespace chathistorytest {

// One fragment of the document.
struct Piece
{
    int position = 0;
    QString text;
    QTextCharFormat format;
    bool image() const { return format.isImageFormat(); }
    QString name() const { return format.toImageFormat().name(); }
    QString href() const { return format.anchorHref(); }
};

class ChatHistoryTest : public historytest::HistoryViewTest
{
protected:
    void TearDown() override
    {
        m_view.reset();
        KxClient::setUIFactor(1.0);
        historytest::HistoryViewTest::TearDown();
    }

    CKXChatHistory *makeView(bool autoDownload = false, bool merge = false, int width = 500)
    {
        m_view = std::make_unique<CKXChatHistory>(
            QStringLiteral("alice"), merge, autoDownload, false, &m_host);
        m_view->resize(width, 400);
        m_view->show();
        return m_view.get();
    }

    QList<Piece> runs() const
    {
        QList<Piece> out;
        for (QTextBlock block = m_view->document()->begin(); block.isValid();
             block = block.next()) {
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.isValid())
                    continue;
                // Equal pictures side by side share a fragment: one run each.
                if (f.charFormat().isImageFormat()) {
                    for (int i = 0; i < f.length(); ++i)
                        out.append({ f.position() + i, QString(QChar::ObjectReplacementCharacter),
                            f.charFormat() });
                } else {
                    out.append({ f.position(), f.text(), f.charFormat() });
                }
            }
        }
        return out;
    }
    QList<Piece> images() const
    {
        QList<Piece> out;
        for (const Piece &r : runs())
            if (r.image())
                out.append(r);
        return out;
    }
    // The text run that is the text, else the first holding it.
    Piece textRun(const QString &text) const
    {
        const QList<Piece> all = runs();
        for (const Piece &r : all)
            if (!r.image() && r.text == text)
                return r;
        for (const Piece &r : all)
            if (!r.image() && r.text.contains(text))
                return r;
        return Piece();
    }
    QStringList anchors() const
    {
        QStringList out;
        for (const Piece &r : runs())
            if (!r.href().isEmpty())
                out << r.href();
        return out;
    }
    QString plain() const { return m_view->toPlainText(); }

    // A chat message of the kind from a sender as the store keeps it.
    static std::unique_ptr<CMessageItem> chat(const QString &id, int subType, const QString &body,
        const QString &from = QStringLiteral("bob"))
    {
        auto item = received(id, "p2p", from);
        item->m_nType = 1;
        item->m_nSubType = subType;
        item->m_strBody = body;
        if (from == QLatin1String("alice"))
            item->m_strToJID = QStringLiteral("bob");
        return item;
    }
    // A picture of the size in the save folder's "images" under the task id; its path.
    static QString savePicture(const QString &taskId, QSize size, QRgb color = 0xff3366cc)
    {
        const QString path = KxSaveFolders::fileIn(KxSaveFolders::Images, taskId);
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return path;
    }

    std::unique_ptr<CKXChatHistory> m_view;
};

} // namespace chathistorytest
