// Service-number values and addresses as pushed: a menu link value read for what it is, and an
// address cleaned of the user's tokens. Properties: a web address is an http or https address
// with a host and no JSON; a jump link comes from a JSON object; the cleaned address holds the
// token in no form, decoded or not, and, where nothing was cut out, no query item named token,
// velka or as filled.
#include "FuzzSupport.h"

#include "servicenumbers/SNAddressRules.h"

#include <QUrl>

namespace {

const QString kToken = QStringLiteral("Tk9secret+/=");

bool holds(const QString &text)
{
    QString decoded = text;
    for (int i = 0; i < 3; ++i) {
        if (decoded.contains(kToken))
            return true;
        decoded = QUrl::fromPercentEncoding(decoded.toUtf8());
    }
    return decoded.contains(kToken);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

    QString target;
    const SNAddressRules::LinkKind kind = SNAddressRules::readLink(input, &target);
    if (kind == SNAddressRules::WebAddress) {
        const QUrl url(input, QUrl::StrictMode);
        KX_FUZZ_CHECK(url.isValid() && !url.host().isEmpty()
                && (url.scheme().toLower() == QLatin1String("http")
                    || url.scheme().toLower() == QLatin1String("https")),
            "a web address that is none");
    }
    if (kind != SNAddressRules::JumpLink)
        KX_FUZZ_CHECK(target.isEmpty(), "a jump target without a jump link");
    SNAddressRules::jumpLinkUrl(target);
    SNAddressRules::articleId(input);

    // The input with the token put in where the fuzzer wrote a '~'.
    QString address = input;
    address.replace(QLatin1Char('~'), kToken);
    const QString cleaned = SNAddressRules::withoutTokens(
        address, { QStringLiteral("sso") }, { kToken, QStringLiteral("x9") });
    KX_FUZZ_CHECK(!holds(cleaned), "a token left in the cleaned address");
    // The items named as the filled ones are gone, unless one is left over where the token was
    // cut out of a longer name (then holding no token, as checked above).
    if (!address.contains(kToken) && !address.contains(QLatin1String("x9"))) {
        const QUrl url(cleaned, QUrl::TolerantMode);
        for (const QString &item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
            const int equals = item.indexOf(QLatin1Char('='));
            const QString key = QUrl::fromPercentEncoding(item.left(equals).toUtf8());
            KX_FUZZ_CHECK(key.compare(QLatin1String("token"), Qt::CaseInsensitive) != 0
                    && key != QLatin1String("velka") && key != QLatin1String("sso"),
                "a token item left in the cleaned address");
        }
    }
    return 0;
}
