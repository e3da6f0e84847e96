// A history export's web archive: a 5 MB conversation page naming 100 pictures of the user's
// save folder (20 MB in all) written by ConvertHtmlToMht, beside the plain work of the same
// size: the page and the pictures read, base64-encoded with QByteArray::toBase64 and written
// with QFile, in the same run. Goal: within 1.5 times. Also printed: the same plain work
// written through QSaveFile, the safe replace the archive uses.
#include "KxBenchRatios.h"
#include "KxBenchSignedIn.h"
#include "history/KxMhtWriter.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPictures = 100;
constexpr int kPictureBytes = 200 * 1024;
constexpr int kPageBytes = 5 * 1024 * 1024;

QString g_html;
QStringList g_pictures;
QString g_out;
std::vector<double> g_writer;
std::vector<double> g_plain;
std::vector<double> g_safe;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool prepare(const QString &saveFolder)
{
    QDir().mkpath(saveFolder + QStringLiteral("/images"));
    QByteArray bytes(kPictureBytes, Qt::Uninitialized);
    QString rows;
    for (int i = 0; i < kPictures; ++i) {
        for (int b = 0; b < kPictureBytes; ++b)
            bytes[b] = char((b * 131 + i * 7) & 0xff);
        const QString path = saveFolder + QStringLiteral("/images/picture%1").arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        g_pictures << path;
        rows += QStringLiteral("<tr><td><img src=\"%1\"></td></tr>")
                    .arg(QUrl::fromLocalFile(path).toString());
    }
    // The messages' text makes up the rest of the page.
    const QString message = QStringLiteral(
        "<tr><td><span class=\"name\">Bob Builder</span> 2026-03-01 09:00:00"
        "<div>tea&nbsp;at&nbsp;five?&nbsp;the&nbsp;usual&nbsp;place</div></td></tr>");
    QString text;
    while (text.size() + rows.size() < kPageBytes)
        text += message;
    g_html = QStringLiteral("<html><body><table>") + rows + text
        + QStringLiteral("</table></body></html>");
    return true;
}

void BM_WebArchive(benchmark::State &state)
{
    const QString target = g_out + QStringLiteral("/history.mht");
    const QString plainTarget = g_out + QStringLiteral("/plain.bin");
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const int written = ConvertHtmlToMht(target, g_html);
        const double writer = msSince(start);
        if (written != 1)
            state.SkipWithError("the archive was not written");

        // The plain side: the same bytes read, encoded and written, no MIME around them.
        const Clock::time_point plainStart = Clock::now();
        QFile out(plainTarget);
        if (!out.open(QIODevice::WriteOnly))
            state.SkipWithError("the plain file did not open");
        out.write(g_html.toUtf8().toBase64());
        for (const QString &path : qAsConst(g_pictures)) {
            QFile picture(path);
            if (!picture.open(QIODevice::ReadOnly))
                state.SkipWithError("a picture did not open");
            out.write(picture.readAll().toBase64());
        }
        out.close();
        const double plain = msSince(plainStart);

        // The same plain work through QSaveFile, the safe replace the archive is written with.
        const Clock::time_point safeStart = Clock::now();
        QSaveFile safe(plainTarget);
        if (!safe.open(QIODevice::WriteOnly))
            state.SkipWithError("the plain file did not open");
        safe.write(g_html.toUtf8().toBase64());
        for (const QString &path : qAsConst(g_pictures)) {
            QFile picture(path);
            if (!picture.open(QIODevice::ReadOnly))
                state.SkipWithError("a picture did not open");
            safe.write(picture.readAll().toBase64());
        }
        if (!safe.commit())
            state.SkipWithError("the plain file was not committed");
        g_safe.push_back(msSince(safeStart));

        g_writer.push_back(writer);
        g_plain.push_back(plain);
        state.SetIterationTime(writer / 1000.0);
        state.counters["ratio"] = writer / std::max(plain, 1e-9);
        state.counters["archive_MB"] = double(QFileInfo(target).size()) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_WebArchive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    if (!kxbench::signInToTemporaryInstallation(root, nullptr, "bench_mhtwriter"))
        return 1;
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    CUserSettings *user = account->getUserSettings();
    if (!user || user->getLocalSavePath().isEmpty() || !prepare(user->getLocalSavePath())) {
        std::fprintf(stderr, "bench_mhtwriter: the pictures could not be written\n");
        return 1;
    }
    QTemporaryDir out;
    g_out = out.path();

    kxbench::RatioOptions options;
    options.runRatioWhat = "web archive / base64 and QFile of the same bytes (mean)";
    options.runRatioGoal = 1.5;
    options.printMore = [] {
        kxbench::printRatio("web archive of 5 MB and 100 pictures / base64 and QFile (medians)",
            kxbench::median(g_writer) / std::max(kxbench::median(g_plain), 1e-9), 1.5);
        // The archive replaces its target safely (a temporary file, synced, renamed over it):
        // the same plain work done so.
        kxbench::printRatio("web archive / base64 and QSaveFile (medians)",
            kxbench::median(g_writer) / std::max(kxbench::median(g_safe), 1e-9), 1.5);
    };
    const int status = kxbench::runBenchmarks(argc, argv, {}, options);
    CIMModels::Release();
    return status;
}
