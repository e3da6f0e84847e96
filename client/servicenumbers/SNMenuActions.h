#pragma once

#include "servicenumbers/CKXNumberServiceWebView.h"
#include "servicenumbers/CSNRecords.h"
#include "servicenumbers/SNAddressRules.h"

#include <QString>

#include <functional>

// The actions of a chosen entry of a service number's custom menu, run in list order for the
// chat window (NumberServiceDialog::SLOT_OnSNMenuClicked): 1 opens a link, 2 asks for an
// image-text article, 3 shows a text and 4 a picture in the view. A link value opens the web
// page window only when it is an http or https address; a JSON object's "pcjumpurl" goes to
// the view's link handler. GUI thread.
namespace SNMenuActions {

// The value rules (readLink, jumpLinkUrl, articleId and LinkKind) are SNAddressRules'.
using namespace SNAddressRules;

// Runs every action of the entry, each on a copy. view may be null (texts, pictures and jump
// links are then dropped).
void run(const CSNMenuItem &entry, CKXNumberServiceWebView *view, CSNListItemInfo &info);

// Where web addresses open; tests record. Default: the web page window.
void setPageOpener(SNPageOpener opener);
// Where article requests go; tests record. Default: the core's service-number handler.
void setArticleRequester(std::function<void(int id)> requester);

} // namespace SNMenuActions
