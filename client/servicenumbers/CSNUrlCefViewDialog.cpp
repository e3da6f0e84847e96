/*
 * Shows a web page of a service number in a single window and lets the user share, copy, open or
 * keep its address. The page is drawn by a browser widget that is a separate top-level window,
 * held over a placeholder and moved, hidden and raised along with the dialog. openUrl is the entry
 * point: it notes the share address and the token values, creates the browser if there is none,
 * and loads the page. Addresses that go out through the menu pass through cleaned, which takes the
 * session's tokens out of them.
 */
#include "servicenumbers/CSNUrlCefViewDialog.h"

#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "dialogs/SNRetransmissionDialog.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/hub/CIMModels.h"
#include "runtime/CKxSecretMask.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"
#include "runtime/logwindow/CKxLogUtil.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "servicenumbers/CImStickyWidget.h"
#include "servicenumbers/CZevService.h"
#include "servicenumbers/SNAddressRules.h"
#include "servicenumbers/SNWindowsLog.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "session/messages/CMessageParam.h"
#include "session/messages/CMessageShare.h"
#include "session/user/CIMFavoriteHandler.h"
#include "shell/CAppInstance.h"
#include "shell/EmbeddedBrowserSetup.h"
#include "store/CUserAccount.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMoveEvent>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

CSNUrlCefViewDialog *CSNUrlCefViewDialog::s_pInstance = nullptr;

namespace {

// The placeholders whose filled values are the user's secrets.
const char *const kTokenPlaceholders[] = { "$sso_token", "$velka_token", "$mam_token" };

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

// An empty function means that no replacement is set, and sendCards then uses the message sender.
// The favourite adder below works the same way.
CSNUrlCefViewDialog::ShareSender &shareSender()
{
    static CSNUrlCefViewDialog::ShareSender sender;
    return sender;
}

CSNUrlCefViewDialog::FavoriteAdder &favoriteAdder()
{
    static CSNUrlCefViewDialog::FavoriteAdder adder;
    return adder;
}

void sendCards(const QStringList &ids, CMessageShare &share)
{
    if (shareSender()) {
        shareSender()(ids, share);
        return;
    }
    CKxMsgSender::GetInstance()->SendShareMessage(ids, &share);
}

// The address for a log line: scheme, host and path; the query may hold secrets.
QString loggable(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address);
    return CKxSecretMask::mask(
        url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString());
}

// The tokens the user's session would fill into an address now.
QStringList currentTokenValues()
{
    QStringList values;
    CIMModels *models = CIMModels::instanceIfCreated();
    if (!models)
        return values;
    // Each source may be missing on its own, so the list holds just what the session can give at
    // this moment.
    if (CZevService *zev = models->getZevService()) {
        values << zev->getJumpURLToken() << zev->getVelkaTokenCookie(2);
    }
    if (CSystemSettings *settings = models->getSystemSettings())
        values << settings->getMapAccessToken();
    // An empty token is no value to look for in an address.
    values.removeAll(QString());
    return values;
}

} // namespace

// The window is deleted on close and its destructor resets the pointer, so the next call starts
// with a new window, without the browser, tokens and records of the last one.
CSNUrlCefViewDialog *CSNUrlCefViewDialog::getInstance()
{
    if (!s_pInstance)
        s_pInstance = new CSNUrlCefViewDialog;
    return s_pInstance;
}

void CSNUrlCefViewDialog::setShareSender(ShareSender sender)
{
    shareSender() = std::move(sender);
}

void CSNUrlCefViewDialog::setFavoriteAdder(FavoriteAdder adder)
{
    favoriteAdder() = std::move(adder);
}

CSNUrlCefViewDialog::CSNUrlCefViewDialog()
    : CKxGeneralDialog(
        KX_SYSTEM_BUTTON_CLOSE | KX_SYSTEM_BUTTON_MAXIMIZE | KX_SYSTEM_BUTTON_MINIMIZE, nullptr,
        KxClient::scaled(800), KxClient::scaled(600), QString(), true, KxClient::scaled(30), 0, 0,
        true)
{
    using KxClient::scaled;
    SetTitleBarHeight(scaled(30));
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = translated("IDS_DIALOG_NUMBER_SERVICE_ID");
    SetTitle(title);
    setWindowTitle(title);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("snPageHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    // Qt reads a colour of three parts only as rgb().
    header->setStyleSheet(QStringLiteral("background:rgb(240,240,240); "));
    header->setFixedHeight(scaled(55));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(scaled(20), 0, scaled(20), 0);
    headerLayout->setSpacing(0);

    m_pBackButton = new CKxPushButton(header);
    const QString back = KxClient::skinPath(
        QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/GoBack.png"));
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED, VL_BTN_DISABLED })
        m_pBackButton->SetButtonBGImage(state, back, 0);
    m_pBackButton->SetStyleToControl();
    m_pBackButton->setFixedSize(scaled(24), scaled(24));
    m_pBackButton->setCursor(Qt::PointingHandCursor);
    // Until a page can go back.
    m_pBackButton->setVisible(false);
    headerLayout->addWidget(m_pBackButton, 0, Qt::AlignLeft | Qt::AlignVCenter);

    m_pTitleLabel = new CKxLabel(header);
    m_pTitleLabel->setStyleSheet(
        QStringLiteral("QLabel { color:%1;  font-size:%2px;font-family:%3;font-weight: bold;}")
            .arg(QStringLiteral("rgb(51,51,51)"))
            .arg(scaled(14))
            .arg(CSkinStyle::getFontName()));
    m_pTitleLabel->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(m_pTitleLabel, 1, Qt::AlignCenter);

    m_pMenuButton = new CKxPushButton(header);
    const QString menu
        = KxClient::skinPath(QStringLiteral(":/Main"), QStringLiteral("/main/mainMenu.png"));
    m_pMenuButton->SetButtonBGImage(VL_BTN_NORMAL, menu, 0);
    m_pMenuButton->SetButtonBGImage(VL_BTN_PRESSED, menu, 0);
    m_pMenuButton->SetButtonBGImage(VL_BTN_HOVER,
        KxClient::skinPath(QStringLiteral(":/Main"), QStringLiteral("/main/mainMenu_mo.png")), 0);
    m_pMenuButton->SetStyleToControl();
    m_pMenuButton->setFixedSize(scaled(17), scaled(14));
    m_pMenuButton->setCursor(Qt::PointingHandCursor);
    headerLayout->addWidget(m_pMenuButton, 0, Qt::AlignRight | Qt::AlignVCenter);

    // Fills the space under the header in the layout, so that the browser window has a rectangle
    // to follow. The browser itself is not part of the layout.
    m_pPlaceholder = new CImStickyWidget(nullptr, this);
    m_pPlaceholder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_pContentLayout = new QVBoxLayout;
    m_pContentLayout->setContentsMargins(0, 0, 0, 0);
    m_pContentLayout->setSpacing(0);
    m_pContentLayout->addWidget(header);
    m_pContentLayout->addWidget(m_pPlaceholder, 1);
    SetContentLayout(m_pContentLayout, true, true);

    m_pToolMenu = new CKxMenu(this);
    m_pToolMenu->setBgImage(
        KxClient::skinPath(QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")));
    m_pOpenBrowserAction = m_pToolMenu->addAction(translated("IDS_SN_MENU_OPENBROWSER"));
    m_pSendAction = m_pToolMenu->addAction(translated("IDS_SN_MENU_SENDTOFRIEND"));
    m_pCopyAction = m_pToolMenu->addAction(translated("IDS_SN_MENU_COPYURL"));
    m_pFavoriteAction = m_pToolMenu->addAction(translated("IDS_SN_MENU_ADDFAVORITE"));
    m_pRefreshAction = m_pToolMenu->addAction(translated("IDS_SN_MENU_REFRESH"));
    // SLOT_OnMenuBtnClicked reads the menu's width before the menu is first shown, so the size has
    // to be settled here.
    m_pToolMenu->adjustSize();
    connect(
        m_pOpenBrowserAction, &QAction::triggered, this, &CSNUrlCefViewDialog::SLOT_OpenBrowser);
    connect(m_pSendAction, &QAction::triggered, this, &CSNUrlCefViewDialog::SLOT_SendToFriend);
    connect(m_pCopyAction, &QAction::triggered, this, &CSNUrlCefViewDialog::SLOT_CopyUrl);
    connect(m_pFavoriteAction, &QAction::triggered, this, &CSNUrlCefViewDialog::SLOT_AddFarorite);
    connect(m_pRefreshAction, &QAction::triggered, this, &CSNUrlCefViewDialog::SLOT_Refresh);
    connect(
        m_pBackButton, &QAbstractButton::clicked, this, &CSNUrlCefViewDialog::SLOT_OnGobackClicked);
    connect(m_pMenuButton, &QAbstractButton::clicked, this,
        &CSNUrlCefViewDialog::SLOT_OnMenuBtnClicked);

    // Makes this window the installed share target. The destructor takes it out again, as the
    // pointer would otherwise outlive the window.
    IMemberShareTarget::install(this);
}

CSNUrlCefViewDialog::~CSNUrlCefViewDialog()
{
    // Another target may have been installed in the meantime, and that one must stay.
    if (IMemberShareTarget::installed() == this)
        IMemberShareTarget::install(nullptr);
    // The browser is a top-level window of its own; it goes with the window.
    delete m_pBrowserWidget.data();
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

// Null until createBrowser has succeeded, so callers test it before each use.
QWidget *CSNUrlCefViewDialog::browser() const
{
    return m_pBrowserWidget.data();
}

// Makes the browser, connects its signals and puts it over the placeholder. If no view can be
// made, nothing is stored, and the next openUrl tries again.
void CSNUrlCefViewDialog::createBrowser()
{
    // The browser's own library is the embedded browser module's; its view is reached through
    // its meta-object alone.
    QWidget *view = KxShell::createWebView(this);
    if (!view)
        return;
    m_pBrowserWidget = view;
    // The view is known here as a plain QWidget, so its signals can only be named as text. A
    // mismatch in these signatures shows up as a warning at run time and not as a compile error.
    connect(view, SIGNAL(loadingState(bool, bool, bool)), this,
        SLOT(SLOT_loadingStateChanged(bool, bool, bool)));
    // The slot takes no argument, because the signal's parameter type is not declared here;
    // SLOT_BrowserClosedView gets the view from sender() instead.
    connect(view, SIGNAL(closed(QCefWebView *)), this, SLOT(SLOT_BrowserClosedView()));
    view->setAttribute(Qt::WA_TranslucentBackground, false);
    // A separate top-level window owned by the dialog, held over the placeholder.
    view->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Changing the window flags hides a widget, so this call has to come after them.
    view->show();
    m_pPlaceholder->setTarget(view);
    m_pPlaceholder->updateTargetGeometry();
}

// A return value needs a direct call, since a queued one has nothing to hand back. Without a
// browser, or if the call fails, the result is an empty address; browserTitle follows the same
// pattern.
QUrl CSNUrlCefViewDialog::browserUrl() const
{
    QUrl url;
    if (browser())
        QMetaObject::invokeMethod(browser(), "url", Qt::DirectConnection, Q_RETURN_ARG(QUrl, url));
    return url;
}

QString CSNUrlCefViewDialog::browserTitle() const
{
    QString title;
    if (browser()) {
        QMetaObject::invokeMethod(
            browser(), "title", Qt::DirectConnection, Q_RETURN_ARG(QString, title));
    }
    return title;
}

// The url is the address to load, with its placeholders filled in; shareUrl is the form that may
// be handed on. A second call reuses the window and its browser. A null info keeps the service
// number of the call before, whereas a null item clears the push item, so that a new page is not
// shared with the picture and summary of an old one.
void CSNUrlCefViewDialog::openUrl(const QString &url, const QString &title,
    const CSNListItemInfo *info, const QString &shareUrl, int shareRange,
    const CSNPushMsgListItem *item)
{
    if (CKxLogUtil::m_bLogOpen) {
        CKxLogUtil::Log("CSNUrlCefViewDialog::openUrl:%s", loggable(url).toUtf8().constData());
    }
    m_strShareUrl = shareUrl;
    // Done before the load, so that the tokens of the new page are known by the time its address
    // can be shared.
    rememberTokens(url, shareUrl);
    if (!browser())
        createBrowser();
    // Without a browser the window still shows what it was asked for, empty.
    if (!browser())
        qCWarning(lcKxSNWindows).noquote() << "no browser for the page" << loggable(url);
    if (item)
        m_pushItem = *item;
    else
        m_pushItem = CSNPushMsgListItem();
    // A share range of 0 switches off sending, copying and opening in the system browser. Adding
    // to favourites and refreshing stay available.
    const bool shareable = shareRange != 0;
    m_pSendAction->setEnabled(shareable);
    m_pCopyAction->setEnabled(shareable);
    m_pOpenBrowserAction->setEnabled(shareable);
    if (info)
        m_snInfo = *info;
    m_nShareRange = shareRange;
    m_pTitleLabel->setText(title);
    if (browser()) {
        QMetaObject::invokeMethod(
            browser(), "load", Qt::DirectConnection, Q_ARG(QUrl, QUrl::fromUserInput(url)));
    }
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    // Raising the window must not bury the browser under it (no window manager keeps an owned
    // tool window above its owner).
    if (browser())
        browser()->raise();
}

// Learns which query keys and values of the page are secret by comparing the unfilled with the
// filled address. With "t=$sso_token" in shareUrl and "t=abc" in url, the key t and the value abc
// are remembered. Both collections only grow, so tokens of pages opened earlier in this window are
// still taken out.
void CSNUrlCefViewDialog::rememberTokens(const QString &url, const QString &shareUrl)
{
    // Kept for the window's life: until the new page is there the browser still shows an
    // earlier one.
    m_tokenValues << currentTokenValues();
    // The items whose unfilled form names a token placeholder carry a token in the page's
    // address, whatever value the filling gave them.
    const QUrlQuery filled(QUrl(url, QUrl::TolerantMode));
    const QUrlQuery unfilled(QUrl(shareUrl, QUrl::TolerantMode));
    for (const auto &pair : unfilled.queryItems(QUrl::FullyDecoded)) {
        for (const char *placeholder : kTokenPlaceholders) {
            if (!pair.second.contains(QLatin1String(placeholder)))
                continue;
            m_tokenKeys.insert(pair.first);
            const QString value = filled.queryItemValue(pair.first, QUrl::FullyDecoded);
            // A value that still has a '$' in it is taken for an unfilled placeholder and not for
            // a token. Its key has been noted all the same.
            if (!value.isEmpty() && !value.contains(QLatin1Char('$')))
                m_tokenValues << value;
        }
    }
    // The session's current tokens are added again on each openUrl, so repeats would pile up.
    m_tokenValues.removeDuplicates();
}

QString CSNUrlCefViewDialog::withoutTokens(
    const QString &address, const QSet<QString> &tokenKeys, const QStringList &tokenValues)
{
    return SNAddressRules::withoutTokens(address, tokenKeys, tokenValues);
}

// Adds the tokens the session holds at this moment to the remembered ones, since the session may
// have received new ones after the page was opened.
QString CSNUrlCefViewDialog::cleaned(const QString &address) const
{
    return withoutTokens(address, m_tokenKeys, m_tokenValues + currentTokenValues());
}

QString CSNUrlCefViewDialog::outgoingShareUrl() const
{
    return cleaned(m_strShareUrl);
}

// Builds the share record for both cards and favourites, and cleans the address here so that
// neither caller has to. Picture and subtitle come from the push item, with the service number's
// icon and title as substitutes: an item without a summary from a number titled "News" gets the
// subtitle "News".
CMessageShare CSNUrlCefViewDialog::makeShare(const QString &address, const QString &pageTitle) const
{
    std::string image = m_pushItem.getImgurlS();
    if (image.empty())
        image = m_snInfo.getIcon();
    std::string subtitle = m_pushItem.getSummary();
    if (subtitle.empty())
        subtitle = m_snInfo.getTitle();
    CMessageShare share;
    share.setAction("openUrl");
    share.setActionType(1);
    share.setImageUrl(image);
    share.setTitle(pageTitle.toStdString());
    share.setShareRange(m_nShareRange);
    share.setSharePageTitle(m_snInfo.getTitle());
    share.setSubTitle(subtitle);
    share.setUrl(cleaned(address).toStdString());
    return share;
}

// Prefers the share address given to openUrl, so a card leads to that page even after the user has
// followed links; the browser's present address serves when none was given. The title is the one
// the browser shows now. Without a browser the card has the service number's title and an empty
// address.
CMessageShare CSNUrlCefViewDialog::buildCardShare() const
{
    QString title = QString::fromStdString(m_snInfo.getTitle());
    QString address;
    if (browser()) {
        address = m_strShareUrl.isEmpty() ? browserUrl().toString() : m_strShareUrl;
        title = browserTitle();
    }
    return makeShare(address, title);
}

// Unlike the card, a favourite holds the page the browser is on now, so following a link first
// changes what is kept.
CMessageShare CSNUrlCefViewDialog::buildFavoriteShare() const
{
    QString title = QString::fromStdString(m_snInfo.getTitle());
    QString address;
    if (browser()) {
        address = browserUrl().toString();
        title = browserTitle();
    }
    return makeShare(address, title);
}

// Same as the list form below, for callers that hold their ids in a vector.
void CSNUrlCefViewDialog::shareToMembers(const QVector<QString> &ids)
{
    shareToMembers(QStringList(ids.begin(), ids.end()));
}

// The card is built when the ids arrive and not when the picker opens, so it carries the title and
// address of that later moment.
void CSNUrlCefViewDialog::shareToMembers(const QStringList &ids)
{
    CMessageShare share = buildCardShare();
    sendCards(ids, share);
}

// Packs the page as a message in JSON and adds it to the user's favourites under an id derived
// from the address. The same cleaned address gives the same id again, even if the tokens in the
// page's address have changed in between.
void CSNUrlCefViewDialog::SLOT_AddFarorite()
{
    CMessageShare share = buildFavoriteShare();
    // The id names the address the favourite holds, which has no token left.
    const QString id = CUtil::GetStringMD5(QString::fromStdString(share.getUrl()));
    CMessageParam param;
    // On failure param is not used, and the favourite is given up with a log line.
    if (!CIMServiceNumberHandler::genUrlShareMsgParam(param, share, id)) {
        qCWarning(lcKxSNWindows) << "the page could not be made a favourite:" << id;
        return;
    }
    const QString content = QString::fromStdString(param.toJsonString());
    CIMModels *models = CIMModels::instanceIfCreated();
    // Without the models or an account the user id and name are empty strings, and the favourite
    // is still passed on.
    CUserAccount *account = models ? models->getUserAccount() : nullptr;
    const QString userId = account ? account->getUserId() : QString();
    const QString userName = account ? account->getUserName() : QString();
    if (favoriteAdder()) {
        favoriteAdder()(QStringLiteral("1_2"), content, userId, userName, id);
        return;
    }
    CIMFavoriteHandler *handler = CIMBussHandlers::GetInstance()->GetFavoriteHandler();
    if (!handler) {
        qCWarning(lcKxSNWindows) << "no favourite service: the page was not added";
        return;
    }
    handler->addCustomFavorite(QStringLiteral("1_2"), content, userId, userName, id);
}

void CSNUrlCefViewDialog::SLOT_OnGobackClicked()
{
    if (browser())
        QMetaObject::invokeMethod(browser(), "back");
}

// The back button shows only when loading has ended and there is a page to go back to: (false,
// true) shows it, (true, true) hides it until the next report. The third flag is not used.
void CSNUrlCefViewDialog::SLOT_loadingStateChanged(bool isLoading, bool canGoBack, bool)
{
    m_pBackButton->setVisible(canGoBack && !isLoading);
}

// Opens the menu under the button with their right edges in line: a button ending at x 500 and a
// menu 150 wide put the menu at 350.
void CSNUrlCefViewDialog::SLOT_OnMenuBtnClicked()
{
    QPoint corner
        = m_pMenuButton->mapToGlobal(QPoint(m_pMenuButton->width(), m_pMenuButton->height()));
    corner.rx() -= m_pToolMenu->width();
    m_pToolMenu->move(corner);
    m_pToolMenu->show();
}

// Hands the system browser the cleaned share address and not the one on display, which may carry a
// token.
void CSNUrlCefViewDialog::SLOT_OpenBrowser()
{
    if (browser())
        CAppInstance::GetInstance()->openURL(outgoingShareUrl());
}

// Copies the same cleaned address that SLOT_OpenBrowser uses, so both menu entries give the user
// one and the same link.
void CSNUrlCefViewDialog::SLOT_CopyUrl()
{
    if (browser())
        QApplication::clipboard()->setText(outgoingShareUrl());
}

void CSNUrlCefViewDialog::SLOT_Refresh()
{
    if (browser())
        QMetaObject::invokeMethod(browser(), "reload");
}

// Only brings up the picker, which is a single shared window; the card is left to shareToMembers.
void CSNUrlCefViewDialog::SLOT_SendToFriend()
{
    SNRetransmissionDialog *picker = SNRetransmissionDialog::GetInstance();
    picker->show();
    picker->raise();
    picker->activateWindow();
}

// Closes the dialog when its own browser reports that it has closed; null and other objects are
// ignored. As the dialog is deleted on close, and Qt defers that deletion, the browser is not
// destroyed in the middle of its own signal.
void CSNUrlCefViewDialog::SLOT_BrowserClosed(QObject *pview)
{
    if (pview && pview == browser())
        close();
}

// sender() is set only while a signal is being delivered. A direct call would pass null, which
// SLOT_BrowserClosed ignores.
void CSNUrlCefViewDialog::SLOT_BrowserClosedView()
{
    SLOT_BrowserClosed(sender());
}

// Keeps the browser window in step when the dialog is minimised or restored, because a separate
// window has a visibility of its own. The base class goes first, and other kinds of change end
// there.
void CSNUrlCefViewDialog::changeEvent(QEvent *event)
{
    CKxGeneralDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !browser())
        return;
    if (isMinimized()) {
        browser()->hide();
    } else if (isVisible() && m_pPlaceholder->isVisible()) {
        // The dialog may come back in another size, for example maximised, so the browser is
        // fitted to the placeholder before it is shown.
        m_pPlaceholder->updateTargetGeometry();
        browser()->show();
        browser()->raise();
    }
}

// Moving the dialog does not move a separate top-level window, so the placeholder passes the move
// on to the browser.
void CSNUrlCefViewDialog::moveEvent(QMoveEvent *event)
{
    CKxGeneralDialog::moveEvent(event);
    m_pPlaceholder->followWindowMove(event);
}
