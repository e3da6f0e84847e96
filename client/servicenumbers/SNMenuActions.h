#pragma once

#include "servicenumbers/CKXNumberServiceWebView.h"
#include "servicenumbers/CSNRecords.h"

#include <QString>
#include <QUrl>

// The actions of a chosen entry of a service number's custom menu, run in list order for the
// chat window (NumberServiceDialog::SLOT_OnSNMenuClicked): 1 opens a link, 2 asks for an
// image-text article, 3 shows a text and 4 a picture in the view. A link value opens the web
// page window only when it is an http or https address; a JSON object's "pcjumpurl" goes to
// the view's link handler. GUI thread.
namespace SNMenuActions {

// What a link value (action type 1) is.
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

// Runs every action of the entry, each on a copy. view may be null (texts, pictures and jump
// links are then dropped).
void run(const CSNMenuItem &entry, CKXNumberServiceWebView *view, CSNListItemInfo &info);

// Where web addresses open; tests record. Default: the web page window.
void setPageOpener(SNPageOpener opener);
// Where article requests go; tests record. Default: the core's service-number handler.
void setArticleRequester(std::function<void(int id)> requester);

} // namespace SNMenuActions
