// The text message view against a bare QTextCursor, in the same iteration one after the other:
// 200 stored messages (text with emoji and links, pictures on disk, received files) drawn into
// the view as the history pane draws a page, beside inserting the same blocks, runs and images
// into a bare QTextBrowser with a QTextCursor. Both end with the document laid out. The ratio
// is printed at the end.
#include "KxBenchRatios.h"
#include "KxBenchSignedIn.h"
#include "messageview/CKXChatHistory.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "models/hub/CIMModels.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryItems.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const int kStored = 200;

void storeConversation(const QString &files)
{
    CMessageHistoryManager *history
        = CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
    const QDateTime start = QDateTime::currentDateTime().addDays(-2);
    for (int i = 0; i < kStored; ++i) {
        CMessageItem item;
        item.m_strMsgID = QStringLiteral("stored-%1").arg(i, 3, 10, QLatin1Char('0'));
        item.m_strScene = QStringLiteral("p2p");
        item.m_nJidType = JID_TYPE_USER;
        item.m_strFromJID = i % 3 ? QStringLiteral("bob") : QStringLiteral("alice");
        item.m_strToJID = i % 3 ? QStringLiteral("alice") : QStringLiteral("bob");
        item.m_nType = 1;
        item.m_nSubType = 1;
        item.m_strBody = QStringLiteral("Message %1 \U0001F604 about the plan, see "
                                        "www.example.com/p%1 and tell me \U0001F44D")
                             .arg(i);
        if (i % 5 == 1) {
            const QString task = QStringLiteral("pic%1").arg(i);
            QImage picture(640, 400, QImage::Format_RGB32);
            picture.fill(0xff3a7bd5);
            picture.save(KxSaveFolders::fileIn(KxSaveFolders::Images, task), "PNG");
            item.m_nSubType = 8;
            item.m_strBody = QStringLiteral("{\"type\":\"image\",\"taskId\":\"%1\"}").arg(task);
        } else if (i % 5 == 3) {
            const QString path = files + QStringLiteral("/report%1.pdf").arg(i);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(2048, 'r'));
            item.m_nSubType = 7;
            item.m_strBody
                = QStringLiteral("{\"type\":\"file\",\"fName\":\"report%1.pdf\",\"fSize\":2048,"
                                 "\"taskId\":\"f%1\"}")
                      .arg(i);
            item.m_strFileName = path;
        }
        item.m_strStamp = start.addSecs(i * 90).toString("yyyy-MM-dd hh:mm:ss");
        item.m_nMsgState = MSG_STATE_SENT;
        item.m_nReadedFlag = 1;
        history->addMessageHistory(&item);
    }
    history->saveCacheToDB();
}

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
    // The first drawing loads what every later one finds loaded (fonts, pictures): not measured.
    double warmView = 0;
    double warmBare = 0;
    drawOnce(items, warmView, warmBare);
    double viewMs = 0;
    double bareMs = 0;
    for (auto _ : state)
        drawOnce(items, viewMs, bareMs);
    const double n = double(state.iterations());
    state.SetLabel("200 stored messages drawn / the same runs and images by a bare QTextCursor");
    state.counters["view_ms"] = viewMs / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["ratio"] = viewMs / bareMs;
    qDeleteAll(items);
}
BENCHMARK(BM_DrawStoredMessages)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    if (!kxbench::signInToTemporaryInstallation(root, KX_CLIENT_EMOTION_DIR, "bench_chathistory"))
        return 1;
    QTemporaryDir files;
    storeConversation(files.path());

    kxbench::RatioOptions options;
    options.runRatioWhat = "text view / bare QTextCursor";
    options.runRatioGoal = 1.5;
    const int rc = kxbench::runBenchmarks(argc, argv, {}, options);
    CAppInstance::Release();
    CIMModels::Release();
    return rc;
}
