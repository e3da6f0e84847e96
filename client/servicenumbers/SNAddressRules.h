#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

// What the service-number windows read out of pushed values and addresses, apart from the
// windows: which menu link is a web address, and an address without the user's tokens.
namespace SNAddressRules {

// A plain http or https address with a host, read strictly.
bool isWebAddress(const QString &value);

// What a link value (menu action type 1) is.
enum LinkKind {
    WebAddress, // a plain http or https address
    JumpLink, // a JSON object with "pcjumpurl": the target goes to the link handler
    NotSupported, // anything else that is no JSON array: "IDS_SN_NOT_SUPPORT"
    Ignored, // valid JSON that is not an object
};
LinkKind readLink(const QString &value, QString *target);

// The link the view's handler gets for a "pcjumpurl": a "@KXLINK:" link as it stands, a plain
// address as the jump link "@KXLINK:opensnurl,2:<address>".
QUrl jumpLinkUrl(const QString &target);

// The article id of a type-2 value: base 10, 0 for what is not a number.
int articleId(const QString &value);

// The address with every query item that carries a token removed: "token" (any case), the jump
// page's "velka", the items of tokenKeys, and any item whose value holds one of tokenValues
// (a value under 6 characters only as the whole value); a long token value left elsewhere in
// the address is cut out until none is left.
QString withoutTokens(
    const QString &address, const QSet<QString> &tokenKeys, const QStringList &tokenValues);

} // namespace SNAddressRules
