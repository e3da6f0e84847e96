#include "runtime/CPinYin.h"

#include "runtime/PinYinTable.h"
#include "runtime/RuntimeLog.h"

#include <QByteArray>
#include <QTextCodec>

#include <algorithm>
#include <memory>

namespace {

const char *lookup(int code)
{
    using namespace kxpinyin;
    if (code >= kLevel1First && code <= kLevel1Last) {
        const Level1Range *end = kLevel1Ranges + kLevel1RangeCount;
        const Level1Range *r = std::upper_bound(
            kLevel1Ranges, end, code, [](int c, const Level1Range &x) { return c < x.first; });
        if (r != kLevel1Ranges && code <= (r - 1)->last)
            return kSyllables[(r - 1)->syllable];
        return nullptr;
    }
    if (code >= kLevel2First && code <= kLevel2Last) {
        const unsigned short s = kLevel2[code - kLevel2First];
        return s == kNoSyllable ? nullptr : kSyllables[s];
    }
    return nullptr;
}

QTextCodec *gbk()
{
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    return codec;
}

} // namespace

QString CPinYin::syllable(int code)
{
    const char *s = lookup(code);
    return QString::fromLatin1(s ? s : "?");
}

bool CPinYin::genPinYin(const QString &text, QString &pinyin, QString &initials, bool skipUnknown)
{
    QTextCodec *codec = gbk();
    if (!codec) {
        qCWarning(lcKxRuntime, "CPinYin: no GBK text codec");
        return false;
    }
    // Characters GBK cannot hold come out as '?' and pass as ASCII. One encoder per thread: a
    // conversion without one opens and closes a converter each time, and the searches convert
    // every contact's and service number's name at each key. A text ending in half a pair
    // would leave that half in the encoder for the next text: it goes without.
    thread_local const std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder());
    const bool halfPairAtEnd = !text.isEmpty() && text.back().isHighSurrogate();
    const QByteArray bytes = halfPairAtEnd ? codec->fromUnicode(text) : encoder->fromUnicode(text);
    QByteArray full;
    QByteArray first;
    full.reserve(bytes.size() * 3);
    first.reserve(bytes.size());

    for (int i = 0; i < bytes.size();) {
        const auto b1 = static_cast<unsigned char>(bytes.at(i));
        if (b1 < 0x80) {
            full.append(char(b1));
            first.append(char(b1));
            ++i;
            continue;
        }
        const auto b2 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes.at(i + 1)) : 0;
        if (b1 >= 0xA1 && b2 >= 0xA1) {
            const char *s = lookup((b1 - 160) * 100 + (b2 - 160));
            if (!s)
                s = "?";
            full.append(s);
            first.append(s[0]);
        } else if (!skipUnknown) {
            return false;
        }
        i += 2;
    }
    pinyin = QString::fromLatin1(full).toUpper();
    initials = QString::fromLatin1(first).toUpper();
    return true;
}
