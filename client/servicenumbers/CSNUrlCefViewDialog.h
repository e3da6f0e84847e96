#pragma once

#include "dialogs/IMemberShareTarget.h"
#include "foundation/CKxGeneralDialog.h"
#include "servicenumbers/CSNRecords.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class CImStickyWidget;
class CKxLabel;
class CKxMenu;
class CKxPushButton;
class CMessageShare;
class QAction;
class QVBoxLayout;

// The web page window of service numbers: pushed articles, menu links and to-do pages open
// here in the embedded browser, a frameless tool window that a placeholder keeps over its own
// rectangle. Its header has a back button, the service number's title and a tool menu: open
// outside, send to colleagues as a link card, copy the address, add to favourites, reload.
// Addresses that leave the window (card, favourite, clipboard, system browser) never carry
// the user's tokens. One instance at most; deleted on close. GUI thread.
class CSNUrlCefViewDialog : public CKxGeneralDialog, public IMemberShareTarget
{
    Q_OBJECT
public:
    // The window, created on first use (no parent).
    static CSNUrlCefViewDialog *getInstance();
    // The living window or null, without making one.
    static CSNUrlCefViewDialog *existingInstance() { return s_pInstance; }
    ~CSNUrlCefViewDialog() override;

    // Opens url in the browser (made on the first call). shareUrl is what is copied, opened
    // outside and sent; shareRange 0 turns those three off. info and item are copied; a null
    // item clears the push article, a null info keeps the record.
    void openUrl(const QString &url, const QString &title, const CSNListItemInfo *info,
        const QString &shareUrl, int shareRange, const CSNPushMsgListItem *item);

    // Sends the page as one link card to each id (the forward picker calls it).
    void shareToMembers(const QVector<QString> &ids) override;
    void shareToMembers(const QStringList &ids);

    // The card sent to members, and the favourite's card, as the actions would build them now.
    CMessageShare buildCardShare() const;
    CMessageShare buildFavoriteShare() const;
    // The address with every query item that carries a token removed: "token", the jump
    // page's "velka", the items the window saw filled with a token, and any item whose value
    // holds one of the values; a value left elsewhere in the address is cut out.
    static QString withoutTokens(
        const QString &address, const QSet<QString> &tokenKeys, const QStringList &tokenValues);

    // Where the card and the favourite go; tests record them. Default: the message sender and
    // the favourite handler.
    using ShareSender = std::function<void(const QStringList &ids, CMessageShare &share)>;
    using FavoriteAdder = std::function<void(const QString &type, const QString &content,
        const QString &userId, const QString &source, const QString &messageId)>;
    static void setShareSender(ShareSender sender);
    static void setFavoriteAdder(FavoriteAdder adder);

    // The browser view (a QCefWebView of the embedded browser module); null before the first
    // page, and without a browser.
    QWidget *browser() const;
    CImStickyWidget *placeholder() const { return m_pPlaceholder; }
    CKxPushButton *backButton() const { return m_pBackButton; }
    CKxPushButton *menuButton() const { return m_pMenuButton; }
    CKxLabel *titleLabel() const { return m_pTitleLabel; }
    CKxMenu *toolMenu() const { return m_pToolMenu; }
    QAction *openBrowserAction() const { return m_pOpenBrowserAction; }
    QAction *sendToFriendAction() const { return m_pSendAction; }
    QAction *copyUrlAction() const { return m_pCopyAction; }
    QAction *addFavoriteAction() const { return m_pFavoriteAction; }
    QAction *refreshAction() const { return m_pRefreshAction; }
    QString shareUrl() const { return m_strShareUrl; }
    int shareRange() const { return m_nShareRange; }
    const CSNListItemInfo &serviceNumber() const { return m_snInfo; }
    const CSNPushMsgListItem &pushArticle() const { return m_pushItem; }
    // The share address as it may leave the window.
    QString outgoingShareUrl() const;

public slots:
    void SLOT_OnGobackClicked();
    void SLOT_OnMenuBtnClicked();
    void SLOT_OpenBrowser();
    void SLOT_SendToFriend();
    void SLOT_AddFarorite();
    void SLOT_CopyUrl();
    void SLOT_Refresh();
    void SLOT_loadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    // pview: the view that closed (the browser's closed(QCefWebView*)).
    void SLOT_BrowserClosed(QObject *pview);
    // The browser's closed signal, connected by name.
    void SLOT_BrowserClosedView();

protected:
    void moveEvent(QMoveEvent *event) override;
    // A minimised window hides only itself: the browser, a window of its own, goes with it.
    void changeEvent(QEvent *event) override;

private:
    CSNUrlCefViewDialog();

    void createBrowser();
    QUrl browserUrl() const;
    QString browserTitle() const;
    // The card both actions send or store, for an address and a page title.
    CMessageShare makeShare(const QString &address, const QString &pageTitle) const;
    // What the window knows of the tokens filled into the page it shows.
    void rememberTokens(const QString &url, const QString &shareUrl);
    QString cleaned(const QString &address) const;

    static CSNUrlCefViewDialog *s_pInstance;

    QVBoxLayout *m_pContentLayout = nullptr;
    CImStickyWidget *m_pPlaceholder = nullptr;
    // The browser (a QCefWebView); a plain widget pointer keeps the engine's headers out.
    QPointer<QWidget> m_pBrowserWidget;
    QString m_strShareUrl;
    int m_nShareRange = 2;
    CSNListItemInfo m_snInfo;
    CSNPushMsgListItem m_pushItem;
    CKxPushButton *m_pBackButton = nullptr;
    CKxPushButton *m_pMenuButton = nullptr;
    CKxLabel *m_pTitleLabel = nullptr;
    CKxMenu *m_pToolMenu = nullptr;
    QAction *m_pOpenBrowserAction = nullptr;
    QAction *m_pSendAction = nullptr;
    QAction *m_pCopyAction = nullptr;
    QAction *m_pFavoriteAction = nullptr;
    QAction *m_pRefreshAction = nullptr;
    QSet<QString> m_tokenKeys;
    QStringList m_tokenValues;
};
