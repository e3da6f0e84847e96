/*
 * Carries out a menu entry's actions one after another, sending each by its type number to a web
 * page, the view's link handler, an article request or a reply in the view. Link values are first
 * sorted by SNAddressRules, and one it does not support ends in a message box. Two replaceable
 * functions, kept for the life of the process, decide where pages and article requests go; while
 * they are empty, the web page window and the service-number handler are used.
 */
#include "servicenumbers/SNMenuActions.h"

#include "foundation/CKxMessageBox.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "runtime/CKxSecretMask.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/CSNUrlCefViewDialog.h"
#include "servicenumbers/SNWindowsLog.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"

#include <QUrl>

namespace {

// Returned by reference so that setPageOpener can assign to it; as a local static it exists from
// the first call, whatever the order of static initialisation.
SNPageOpener &pageOpener()
{
    static SNPageOpener opener;
    return opener;
}

std::function<void(int)> &articleRequester()
{
    static std::function<void(int)> requester;
    return requester;
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QLatin1String(key));
}

void notSupported()
{
    const double f = KxClient::uiFactor();
    ShowMessageBox(translated("IDS_SEND_NOFITY_DIALOG_TITLE"), translated("IDS_SN_NOT_SUPPORT"),
        nullptr, 0, 0, int(344 * f), int(178 * f));
}

// A set opener takes the place of the page window entirely, so CSNUrlCefViewDialog is then not
// even created from here.
void openPage(const QString &address, const CSNListItemInfo &info)
{
    const QString title = QString::fromStdString(info.getTitle());
    if (pageOpener()) {
        pageOpener()(address, title, info, address, 2, nullptr);
        return;
    }
    CSNUrlCefViewDialog::getInstance()->openUrl(address, title, &info, address, 2, nullptr);
}

void runLink(const QString &value, CKXNumberServiceWebView *view, CSNListItemInfo &info)
{
    // Filled only for a JumpLink; in the other cases it stays empty and the value itself is what
    // counts.
    QString target;
    switch (SNMenuActions::readLink(value, &target)) {
    case SNMenuActions::WebAddress:
        openPage(value, info);
        break;
    case SNMenuActions::JumpLink:
        if (view)
            view->OnLinkClicked(SNMenuActions::jumpLinkUrl(target), info);
        break;
    case SNMenuActions::NotSupported: {
        const int query = value.indexOf(QLatin1Char('?'));
        qCInfo(lcKxSNWindows).noquote()
            << "menu link not supported:"
            << CKxSecretMask::mask(query < 0 ? value : value.left(query));
        notSupported();
        break;
    }
    case SNMenuActions::Ignored:
        break;
    }
}

} // namespace

namespace SNMenuActions {

void run(const CSNMenuItem &entry, CKXNumberServiceWebView *view, CSNListItemInfo &info)
{
    // A list of its own, so the loop does not depend on the entry while the actions run.
    const QList<CSNMenuActionItem> actions = entry.getActions();
    for (const CSNMenuActionItem &action : actions) {
        const QString value = QString::fromStdString(action.getValue());
        switch (action.getType()) {
        case 1:
            runLink(value, view, info);
            break;
        case 2: {
            const int id = articleId(value);
            if (id < 0)
                break;
            if (articleRequester()) {
                articleRequester()(id);
            } else if (CIMServiceNumberHandler *handler
                = CIMBussHandlers::GetInstance()->GetSNHandler()) {
                // The parsed number is written out again, so a value of "007" is asked for as "7".
                handler->getImageTextMessage(QString::number(id));
            } else {
                qCWarning(lcKxSNWindows)
                    << "no service-number handler: article" << id << "not asked for";
            }
            break;
        }
        case 3:
            if (view)
                view->AppendTextReply(QString(), value, DIV_TYPE_LEFT);
            break;
        case 4:
            if (view)
                view->AppendImageReply(QString(), value, DIV_TYPE_LEFT);
            break;
        // An unknown type is passed over and the actions after it still run.
        default:
            break;
        }
    }
}

// An empty function brings the default back, because openPage tests it before each use.
void setPageOpener(SNPageOpener opener)
{
    pageOpener() = std::move(opener);
}

void setArticleRequester(std::function<void(int id)> requester)
{
    articleRequester() = std::move(requester);
}

} // namespace SNMenuActions
