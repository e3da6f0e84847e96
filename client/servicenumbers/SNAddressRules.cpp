#include "servicenumbers/SNAddressRules.h"

#include "session/json/CJsonParam.h"

#include <json/json.h>

#include <QUrl>

namespace {

// The value and the forms a query decoder may show of it (the tokens are form-encoded).
QStringList decodedForms(const QString &value)
{
    QStringList forms { value };
    QString text = value;
    for (int i = 0; i < 2; ++i) {
        text = QUrl::fromPercentEncoding(
            QString(text).replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
        forms << text;
    }
    return forms;
}

// Below this length a token value is looked for only as a whole value: a short one would
// match ordinary parts of addresses.
constexpr int kShortToken = 6;

bool holdsToken(const QString &value, const QStringList &tokenValues)
{
    for (const QString &form : decodedForms(value)) {
        for (const QString &token : tokenValues) {
            for (const QString &tokenForm : decodedForms(token)) {
                if (tokenForm.isEmpty())
                    continue;
                if (tokenForm.size() < kShortToken ? form == tokenForm : form.contains(tokenForm))
                    return true;
            }
        }
    }
    return false;
}

// Until none is left: cutting one may join two halves into a new one.
void removeAll(QString &text, const QString &part)
{
    if (part.size() < kShortToken)
        return;
    while (text.contains(part))
        text.remove(part);
}

} // namespace

namespace SNAddressRules {

bool isWebAddress(const QString &value)
{
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

LinkKind readLink(const QString &value, QString *target)
{
    Json::Value root;
    if (!CJsonParam::parseJson(value.toUtf8().toStdString(), root))
        // Only a real web address opens: "contains http:" would let file: and javascript: in.
        return isWebAddress(value) ? WebAddress : NotSupported;
    if (!root.isObject())
        return Ignored;
    const Json::Value &jump = root["pcjumpurl"];
    if (!jump.isString())
        return NotSupported;
    if (target)
        *target = QString::fromStdString(jump.asString());
    return JumpLink;
}

QUrl jumpLinkUrl(const QString &target)
{
    // QUrl::fromUserInput makes nothing of a "@KXLINK:" text, and the link handler takes no
    // plain address: a plain jump address becomes the jump link it stands for.
    QUrl url;
    if (target.startsWith(QLatin1String("@KXLINK:")))
        url.setPath(target, QUrl::DecodedMode);
    else
        url.setPath(QStringLiteral("@KXLINK:opensnurl,2:") + target, QUrl::DecodedMode);
    return url;
}

int articleId(const QString &value)
{
    bool ok = false;
    const int id = value.toInt(&ok, 10);
    return ok ? id : 0;
}

QString withoutTokens(
    const QString &address, const QSet<QString> &tokenKeys, const QStringList &tokenValues)
{
    if (address.isEmpty())
        return address;
    QUrl url(address, QUrl::TolerantMode);
    if (url.hasQuery()) {
        QStringList kept;
        for (const QString &item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
            const int equals = item.indexOf(QLatin1Char('='));
            const QString encodedKey = item.left(equals);
            const QString key = QUrl::fromPercentEncoding(encodedKey.toUtf8());
            const QString value = equals < 0 ? QString() : item.mid(equals + 1);
            const bool secret = key.compare(QLatin1String("token"), Qt::CaseInsensitive) == 0
                || key == QLatin1String("velka") || tokenKeys.contains(key)
                || holdsToken(value, tokenValues)
                || holdsToken(encodedKey, tokenValues)
                // A token may hold the '=' itself and so straddle key and value.
                || holdsToken(item, tokenValues);
            if (!secret && !item.isEmpty())
                kept << item;
        }
        // A null query removes the '?' as well.
        url.setQuery(kept.isEmpty() ? QString() : kept.join(QLatin1Char('&')), QUrl::TolerantMode);
    }
    // A token outside the query (user, path, fragment) is cut out of the decoded part, so no
    // encoding of it is left either.
    if (holdsToken(url.userInfo(QUrl::FullyEncoded), tokenValues))
        url.setUserInfo(QString());
    QString path = url.path(QUrl::FullyDecoded);
    QString fragment = url.fragment(QUrl::FullyDecoded);
    for (const QString &token : tokenValues) {
        for (const QString &form : decodedForms(token)) {
            removeAll(path, form);
            removeAll(fragment, form);
        }
    }
    url.setPath(path, QUrl::DecodedMode);
    if (url.hasFragment())
        url.setFragment(fragment, QUrl::DecodedMode);
    QString text = url.toString(QUrl::FullyEncoded);
    for (const QString &token : tokenValues) {
        for (const QString &form : decodedForms(token))
            removeAll(text, form);
        removeAll(text, QString::fromLatin1(QUrl::toPercentEncoding(token)));
    }
    return text;
}

} // namespace SNAddressRules
