// The private link commands of the message views: "@KXLINK:" action ":" argument.
#include "messageview/CKXHistoryCommon.h"

#include "controls/CKxMenu.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "messageview/CKXImageViewer.h"
#include "messageview/MessageViewLog.h"
#include "messageview/transfer/CChatFileDownloader.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "models/hub/CIMModels.h"
#include "platform/IShellOpen.h"
#include "platform/KxPlatform.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messages/CMessageObj.h"
#include "session/messaging/CMapDownloader.h"
#include "session/teamservices/CAppTaskmngHandler.h"
#include "shell/CAppInstance.h"
#include "shell/IMainDialog.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace {

constexpr int kMapWidth = 300;
constexpr int kMapHeight = 200;

// The link commands, in the order they are recognised.
const char *const kActions[]
    = { "openfile", "locatefile", "openbrowser", "openchatdialog", "openposition", "viewimage",
          "playvoice", "loadmore", "viewhistory", "reloadimage", "reloadaudio", "reloadposition",
          "resendimage", "resendaudio", "savefile", "saveasfile", "showmsgconfirm", "resendmsg" };

// Cuts an argument or path to its first 200 characters, so a long link cannot flood the log.
QString shown(const QString &text)
{
    return text.left(200);
}

// Hands over a message the caller must free; both callers put it in a unique_ptr at once. Null
// comes back when there is no user account, and the callers treat that like a message that was not
// found.
CMessageItem *storedMessage(const QString &msgId)
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getMessageHistoryManager()->getMessageHistoryItem(msgId) : nullptr;
}

// The path a file link names: its own encoding undone, cleaned.
QString linkedFilePath(const QString &argument)
{
    return CUtil::fileNameUrlDecode(argument);
}

} // namespace

QString CKXHistoryCommon::webAddressToOpen(const QString &text)
{
    QString address = text.trimmed();
    if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        address.prepend(QLatin1String("http://"));
    // Strict parsing makes malformed text invalid, where the default tolerant mode would try to
    // repair it.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return address;
}

// Coordinates are written with six significant digits, so 116.397428 becomes "116.397". Without
// settings the result is empty.
QString CKXHistoryCommon::locationNavigationUrl(
    double latitude, double longitude, const QString &description)
{
    const CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings();
    if (!settings)
        return QString();
    auto encoded
        = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    // The three values go in through one arg call, which does not look for place markers in text
    // it has just inserted. Chained calls would: a space in the description is encoded as "%20",
    // which reads as marker 20. The key is appended after the substitution for the same reason.
    return settings->getMapNaviUrl().arg(encoded(QString::number(latitude, 'g', 6)),
               encoded(QString::number(longitude, 'g', 6)), encoded(description))
        + settings->getWebMapKey();
}

// Splits the link into action and argument, then either acts at once or only fills a field of info
// for the view to act on. A path ending in "@KXLINK:playvoice:m1|t1" gives action "playvoice" and
// argument "m1|t1". A path without the marker, or with an unknown action, changes nothing.
void CKXHistoryCommon::HandleLinkClick(LinkClickInfo &info)
{
    const QString path = info.url.path(QUrl::FullyDecoded);
    const int marker = path.indexOf(QLatin1String("@KXLINK:"));
    if (marker < 0)
        return;
    const QString rest = path.mid(marker + 8);
    const int colon = rest.indexOf(QLatin1Char(':'));
    // An action must be present, but the argument may be empty: "loadmore:" works, while
    // "loadmore" without its colon is dropped. Later colons stay in the argument.
    if (colon <= 0)
        return;
    const QString action = rest.left(colon);
    const QString argument = rest.mid(colon + 1);
    int which = -1;
    for (int i = 0; i < int(sizeof(kActions) / sizeof(kActions[0])); ++i) {
        if (action == QLatin1String(kActions[i])) {
            which = i;
            break;
        }
    }
    // QUrl cuts the path at the first "?", so an argument containing one loses its tail to the
    // query. Only the location and image commands below join it on again.
    const QString query = info.url.query(QUrl::FullyDecoded);
    // The case numbers are positions in kActions, so "viewimage" is 5. Inserting or moving an
    // entry there shifts every case after it.
    switch (which) {
    case 0:
        openFileLink(argument);
        break;
    case 1:
        locateFileLink(argument);
        break;
    case 2:
        openBrowserLink(argument);
        break;
    case 3:
        info.strJID = argument;
        break;
    case 4: {
        const QString address = webAddressToOpen(argument + QLatin1Char('?') + query);
        if (address.isEmpty()) {
            qCWarning(lcKxMessageView).noquote()
                << "a location link that is no web address was not opened:" << shown(argument);
            break;
        }
        CAppInstance::GetInstance()->openURL(address);
        break;
    }
    case 5: {
        QString item = argument;
        // The "?" is added only when there is a query, so a plain image item keeps its exact text.
        if (!query.isEmpty())
            item += QLatin1Char('?') + query;
        openImageViewer(item);
        break;
    }
    case 6: {
        info.strVoiceID = argument;
        const QStringList parts = argument.split(QLatin1Char('|'));
        if (parts.size() >= 2) {
            // The message id is queued first because SendReadNotices takes no argument. For
            // "m1|t1" that id is "m1"; an argument without a bar fills strVoiceID and sends no
            // notice.
            m_listP2pReadIds.append(parts.first());
            SendReadNotices();
            SetVoiceReadFlag(parts.first());
        }
        break;
    }
    case 7:
        info.bLoadMore = true;
        break;
    case 8:
        info.bViewHistory = true;
        break;
    case 9:
        reloadLink(argument, MSG_OBJ_IMAGE);
        break;
    case 10:
        reloadLink(argument, MSG_OBJ_AUDIO);
        break;
    case 11:
        reloadPositionLink(argument);
        break;
    case 12:
    case 13:
        break;
    case 14:
        info.strSaveFileMsgID = argument;
        break;
    case 15:
        info.strSaveAsFileMsgID = argument;
        break;
    case 16:
        if (IMainDialog *main = IMainDialog::installed())
            main->showMessageConfirm(argument);
        else
            qCInfo(lcKxMessageView) << "no main window to list the readers of" << argument;
        break;
    case 17:
        // The id is stored before the menu opens, since the menu itself is given no message.
        m_strResendMsgId = argument;
        if (m_pResendMenu)
            m_pResendMenu->showInCurrentPos(nullptr);
        break;
    default:
        break;
    }
}

void CKXHistoryCommon::openImageViewer(const QString &item)
{
    // An empty opener converts to false, and the shared viewer is used instead.
    if (const ImageViewerOpener &opener = imageViewerOpener()) {
        opener(m_listImages, item);
        return;
    }
    CKXImageViewer *viewer = CKXImageViewer::GetInstance();
    viewer->SetImageList(m_listImages, item);
    viewer->LoadImage(item);
    viewer->ShowOnCursorScreen();
}

void CKXHistoryCommon::openFileLink(const QString &argument)
{
    const QString path = linkedFilePath(argument);
    // This test comes before any look at the disk, so a path the view did not draw ends in a log
    // line. A drawn file that has since gone reaches the message box below.
    if (!IsDrawnFile(path)) {
        qCWarning(lcKxMessageView).noquote()
            << "a file link names no file of this view, not opened:" << shown(path);
        return;
    }
    if (QFileInfo(path).isFile()) {
        KxPlatform::shellOpen()->openUrl(QUrl::fromLocalFile(path));
        return;
    }
    Localizer *texts = Localizer::GetInstance();
    const double factor = KxClient::uiFactor();
    // The box size follows the interface scale: at 1.5 it is 516 by 267.
    ShowMessageBox(texts->Translate(QStringLiteral("IDS_SEND_NOFITY_DIALOG_TITLE")),
        texts->Translate(QStringLiteral("IDS_GROUPFILESHARE_ERROR_ITEMNOTFOUND")), nullptr, 0, 0,
        int(344 * factor), int(178 * factor));
}

void CKXHistoryCommon::locateFileLink(const QString &argument)
{
    const QString path = linkedFilePath(argument);
    // A folder passes here too, unlike in openFileLink, and a missing target is only logged.
    if (!IsDrawnFile(path) || !QFileInfo::exists(path)) {
        qCWarning(lcKxMessageView).noquote()
            << "a folder link names no file of this view, not shown:" << shown(path);
        return;
    }
    KxPlatform::shellOpen()->showInFileManager(QUrl::fromLocalFile(path));
}

// The argument is either a key of m_mapLinkUrls or an encoded address. A number missing from the
// map is tried as an address and silently dropped, as it does not start with "http".
void CKXHistoryCommon::openBrowserLink(const QString &argument)
{
    bool number = false;
    const int n = argument.toInt(&number);
    QString address;
    if (number && m_mapLinkUrls.contains(n)) {
        address = m_mapLinkUrls.value(n);
    } else {
        address = CUtil::fileNameUrlDecode(argument);
        if (!address.startsWith(QLatin1String("http"))
            && !address.startsWith(QLatin1String("HTTP")))
            return;
        // A task link is exchanged for its direct address before the final check, so the
        // replacement has to pass webAddressToOpen as well. Without a handler the address stays as
        // it was.
        if (CAppTaskmngHandler::isTaskmngURL(address)) {
            if (CAppTaskmngHandler *tasks = CIMBussHandlers::GetInstance()->GetAppTaskmngHandler())
                address = tasks->getDirectURL(address);
        }
    }
    const QString web = webAddressToOpen(address);
    if (web.isEmpty()) {
        qCWarning(lcKxMessageView).noquote()
            << "a link that is no web address was not opened:" << shown(address);
        return;
    }
    CAppInstance::GetInstance()->openURL(web);
}

// Expects message id, bar, task id: "m1|t7" looks up message m1. The task id is passed on for
// images only; audio sends an empty one. A message holding no object of the wanted type starts no
// download.
void CKXHistoryCommon::reloadLink(const QString &argument, int objectType)
{
    const int bar = argument.indexOf(QLatin1Char('|'));
    if (bar <= 0)
        return;
    const QString msgId = argument.left(bar);
    const QString taskId = argument.mid(bar + 1);
    std::unique_ptr<CMessageItem> item(storedMessage(msgId));
    if (!item)
        return;
    QList<CMessageObj *> objects;
    CMessageItem::ParseMsgObjects(item.get(), objects);
    for (CMessageObj *object : objects) {
        if (object->getType() != objectType)
            continue;
        CChatFileDownloader::GetInstance()->DownloadMessageFiles(
            item.get(), objectType == MSG_OBJ_IMAGE ? taskId : QString());
    }
    // The parsed objects are raw pointers released only here, so a return added inside the loop
    // would leak them.
    CMessageItem::FreeMessageObjList(objects);
}

void CKXHistoryCommon::reloadPositionLink(const QString &msgId)
{
    std::unique_ptr<CMessageItem> item(storedMessage(msgId));
    if (!item)
        return;
    // The map is named by the message id: only a plain name inside "position" names a file.
    const QString mapPath = KxSaveFolders::fileIn(KxSaveFolders::Position, msgId);
    if (mapPath.isEmpty()) {
        qCWarning(lcKxMessageView) << "the map of message" << msgId << "names no file";
        return;
    }
    QList<CMessageObj *> objects;
    CMessageItem::ParseMsgObjects(item.get(), objects);
    for (CMessageObj *object : objects) {
        if (object->getType() != MSG_OBJ_LOCATION)
            continue;
        // The type test above is what makes this cast valid.
        const auto *location = static_cast<const CMessageLocationObj *>(object);
        const QString description = QString::fromStdString(location->getDescription());
        // The description is passed twice: percent-encoded inside the navigation address, and as
        // plain text.
        CMapDownloader::GetInstance()->GetMapImage(location->getLatitude(), location->getLogitude(),
            msgId, mapPath, kMapWidth, kMapHeight,
            locationNavigationUrl(location->getLatitude(), location->getLogitude(), description),
            description);
    }
    CMessageItem::FreeMessageObjList(objects);
}
