// Packets per second that the message session receives and delivers as CmdJsonDataReaded, for
// 1 KB JSON texts over loopback, plain and encrypted, beside the raw codec cost of one packet.
#include "LocalCipher.h"
#include "LocalFrame.h"
#include "LocalImServer.h"
#include "session/net/CIMMsgSession.h"
#include "session/net/CIMPacketCipher.h"
#include "session/net/CIMPacketFrame.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

const char kKey[] = "VelkaTestKey0001";
const int kBatch = 500;

QByteArray jsonText1K()
{
    QByteArray text = R"({"sid":"talk","cid":"msg","sq":0,"data":{"body":")";
    // Letters from a fixed pseudo-random sequence: compresses about as well as real chat text.
    uint32_t seed = 12345;
    while (text.size() < 1024 - 3) {
        seed = seed * 1103515245u + 12345u;
        text.append(char('a' + (seed >> 16) % 26));
    }
    text.append("\"}}");
    return text;
}

bool spinUntil(const std::function<bool()> &cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

CIMRawPacket decodeOne(QByteArray wire)
{
    QBuffer device(&wire);
    device.open(QIODevice::ReadOnly);
    CIMPacketFrameReader reader;
    CIMRawPacket packet;
    reader.next(device, packet);
    return packet;
}

void BM_CodecPlain(benchmark::State &state)
{
    const QByteArray text = jsonText1K();
    for (auto _ : state) {
        const CIMRawPacket packet = decodeOne(CIMPacketFrame::encode(' ', text));
        benchmark::DoNotOptimize(CIMPacketFrame::crcAccepted(packet));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_CodecEncrypted(benchmark::State &state)
{
    const QByteArray text = jsonText1K();
    for (auto _ : state) {
        QByteArray body;
        CIMPacketCipher::encrypt(kKey, text.constData(), uint32_t(text.size()), body);
        const CIMRawPacket packet = decodeOne(CIMPacketFrame::encode('*', body));
        std::string out;
        CIMPacketCipher::decrypt(kKey, packet.body.constData(), uint32_t(packet.body.size()), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CodecDecryptOnly(benchmark::State &state)
{
    QByteArray sealed;
    CLocalCipher::seal(kKey, jsonText1K(), sealed);
    for (auto _ : state) {
        std::string out;
        CIMPacketCipher::decrypt(kKey, sealed.constData(), uint32_t(sealed.size()), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

// One connected session against the in-process server; each iteration delivers one batch.
void BM_SessionReceive(benchmark::State &state)
{
    const bool encrypted = state.range(0) != 0;
    CLocalFixture fixture;
    fixture.sessionKey = kKey;
    fixture.encrypt = encrypted;
    CLocalImServer server(fixture);
    if (!server.listen(0)) {
        state.SkipWithError("cannot listen");
        return;
    }
    auto session = std::make_unique<CIMMsgSession>();
    session->setSessionKey(kKey);
    session->setTickInterval(10);
    QObject ctx;
    int delivered = 0;
    bool connected = false;
    QObject::connect(session.get(), &CIMMsgSession::CmdJsonDataReaded, &ctx,
                     [&](const std::string &) { ++delivered; });
    QObject::connect(session.get(), &CIMMsgSession::connected, &ctx, [&] { connected = true; });
    session->connectServer("127.0.0.1", server.port());
    if (!spinUntil([&] { return connected && server.lastConnection()
                                && (!encrypted || session->isEncrypted()); }, 5000)) {
        state.SkipWithError("no connection");
        return;
    }

    QByteArray body = jsonText1K();
    if (encrypted)
        CLocalCipher::seal(kKey, body, body);
    const QByteArray frame = CLocalFrame::encode(encrypted ? '*' : ' ', body);
    QByteArray batch;
    for (int i = 0; i < kBatch; ++i)
        batch.append(frame);

    for (auto _ : state) {
        delivered = 0;
        server.lastConnection()->sendRaw(batch);
        if (!spinUntil([&] { return delivered >= kBatch; }, 60000)) {
            state.SkipWithError("batch not delivered");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetLabel(encrypted ? "encrypted packets" : "plain packets");
    session.reset();
}

} // namespace

BENCHMARK(BM_CodecPlain);
BENCHMARK(BM_CodecEncrypted);
BENCHMARK(BM_CodecDecryptOnly);
BENCHMARK(BM_SessionReceive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The per-packet debug lines would measure the terminal, not the session.
    QLoggingCategory::setFilterRules(QStringLiteral("kx.session.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
