// The emoji parser of message texts. Properties: the summary is the pieces handed to the
// listener, with every emoji as the replacement word; no piece is empty; a URL piece is a marker
// followed by URL characters; every code is lower-case hexadecimal (two joined by "_" for a
// flag) and, where each code names text, the pieces with the codes' texts give the input back.
#include "FuzzSupport.h"

#include "input/EmojiText.h"
#include "input/IKXEmotionParseSuccess.h"

#include <QString>
#include <QStringList>

namespace {

const QString kWord = QStringLiteral("[E]");

struct Piece
{
    char kind; // 't' text, 'u' URL, 'e' emoji code
    QString text;
};

class Recorder : public IKXEmotionParseSuccess
{
public:
    void OnParseText(const QString &text) override { pieces.push_back({ 't', text }); }
    void OnParseEmotion(const QString &code) override { pieces.push_back({ 'e', code }); }
    void OnParseUrl(const QString &url) override { pieces.push_back({ 'u', url }); }
    std::vector<Piece> pieces;
};

bool isHexCode(const QString &code)
{
    const QStringList parts = code.split(QLatin1Char('_'));
    if (parts.isEmpty() || parts.size() > 2)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return false;
        for (const QChar c : part)
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                    || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
                return false;
    }
    return true;
}

bool isUrlPiece(const QString &url)
{
    static const char *const markers[] = { "http://", "https://", "ftp://", "www.", "\\\\" };
    for (const char *marker : markers) {
        const QLatin1String m(marker);
        if (!url.startsWith(m) || url.size() == m.size())
            continue;
        bool plain = true;
        for (int i = m.size(); i < url.size(); ++i)
            plain &= url.at(i).unicode() >= 0x21 && url.at(i).unicode() <= 0x7E;
        if (plain)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Any sequence of UTF-16 units, unpaired surrogates included.
    const QString text(reinterpret_cast<const QChar *>(data), static_cast<int>(size / 2));
    Recorder recorder;
    const QString summary = parseEmotionText(text, &recorder, kWord);
    KX_FUZZ_CHECK(parseEmotionText(text, nullptr, kWord) == summary, "the listener changed it");

    QString shown;
    QString rebuilt;
    bool everyCodeNamesText = true;
    for (const Piece &piece : recorder.pieces) {
        KX_FUZZ_CHECK(!piece.text.isEmpty(), "an empty piece");
        if (piece.kind == 'e') {
            KX_FUZZ_CHECK(isHexCode(piece.text), "a code that is no hexadecimal code");
            const QString back = emojiCodeToText(piece.text);
            KX_FUZZ_CHECK(back.toUcs4().size() <= 2, "a code's text of more than two points");
            everyCodeNamesText &= !back.isEmpty();
            shown += kWord;
            rebuilt += back;
            continue;
        }
        if (piece.kind == 'u')
            KX_FUZZ_CHECK(isUrlPiece(piece.text), "a URL piece that is no URL");
        shown += piece.text;
        rebuilt += piece.text;
    }
    KX_FUZZ_CHECK(shown == summary, "the summary is not the pieces");
    if (everyCodeNamesText)
        KX_FUZZ_CHECK(rebuilt == text, "the pieces do not give the text back");
    return 0;
}
