// The text message view against a bare QTextCursor, in the same iteration one after the other:
// 200 stored messages (text with emoji and links, pictures on disk, received files) drawn into
// the view as the history pane draws a page, beside inserting the same blocks, runs and images
// into a bare QTextBrowser with a QTextCursor. Both end with the document laid out. The ratio
// is printed at the end.
#include "KxBenchRatios.h"
#include "KxBenchSignedIn.h"
#include "KxBenchTime.h"
#include "messageview/CKXChatHistory.h"
#include "models/hub/CIMModels.h"
#include "store/CMessageHistoryItems.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using kxbench::Clock;
using kxbench::msSince;

const int kStored = 200;

QList<CMessageItem *> readConversation()
{
    CMessageHistoryItems page;
    page.m_nPageCount = -1;
    CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager()->getMessageHistoryItems(
        QStringLiteral("bob"), JID_TYPE_USER, page);
    return page.m_listItems;
}

// One piece of a drawn document: a block's start, or a run of text or a picture.
struct Piece
{
    bool block = false;
    QTextBlockFormat blockFormat;
    QString text;
    QTextCharFormat format;
};

QList<Piece> piecesOf(const QTextDocument *doc)
{
    QList<Piece> out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b != doc->begin())
            out.append({ true, b.blockFormat(), QString(), b.charFormat() });
        for (auto it = b.begin(); !it.atEnd(); ++it)
            out.append({ false, {}, it.fragment().text(), it.fragment().charFormat() });
    }
    return out;
}

void drawOnce(const QList<CMessageItem *> &items, double &viewMs, double &bareMs)
{
    QList<Piece> pieces;
    {
        CKXChatHistory view(QStringLiteral("alice"), false, false, false);
        view.resize(560, 700);
        view.show();
        const Clock::time_point start = Clock::now();
        for (CMessageItem *item : items)
            view.AppendMessage(item, true);
        view.document()->documentLayout()->documentSize();
        viewMs += msSince(start);
        pieces = piecesOf(view.document());
    }
    {
        QTextBrowser bare;
        bare.resize(560, 700);
        bare.show();
        const Clock::time_point start = Clock::now();
        QTextCursor cursor(bare.document());
        for (const Piece &p : qAsConst(pieces)) {
            if (p.block) {
                cursor.insertBlock(p.blockFormat, p.format);
            } else if (p.format.isImageFormat()) {
                for (int i = 0; i < p.text.size(); ++i)
                    cursor.insertImage(p.format.toImageFormat());
            } else {
                cursor.insertText(p.text, p.format);
            }
        }
        bare.document()->documentLayout()->documentSize();
        bareMs += msSince(start);
    }
    QCoreApplication::processEvents();
}

void BM_DrawStoredMessages(benchmark::State &state)
{
    const QList<CMessageItem *> items = readConversation();
    kxbench::runViewBesideBare(state,
        "200 stored messages drawn / the same runs and images by a bare QTextCursor",
        [&items](double &viewMs, double &bareMs) { drawOnce(items, viewMs, bareMs); });
    qDeleteAll(items);
}
BENCHMARK(BM_DrawStoredMessages)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return kxbench::runWithStoredConversation(argc, argv,
        { "bench_chathistory", KX_CLIENT_EMOTION_DIR, kStored, QSize(640, 400),
            "text view / bare QTextCursor" });
}
