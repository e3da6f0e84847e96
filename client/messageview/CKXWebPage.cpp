#include "messageview/CKXWebPage.h"

#include "foundation/CSkinStyle.h"

#include <QFont>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

CKXWebPage::CKXWebPage(QObject *parent)
    : QWebPage(parent)
{
    setContentEditable(false);
    setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    // The page names the Windows fonts by their Chinese names. The web engine takes only
    // families the system has and otherwise falls back to its standard font, so that font is
    // the one the names stand for here.
    CSkinStyle::installFontSubstitutes();
    const QString family = QFont::substitute(QStringLiteral("微软雅黑"));
    QWebSettings *web = settings();
    web->setFontFamily(QWebSettings::StandardFont, family);
    web->setFontFamily(QWebSettings::SansSerifFont, family);
    // What it shows is data: nothing in it runs.
    web->setAttribute(QWebSettings::JavascriptEnabled, false);
    web->setAttribute(QWebSettings::PluginsEnabled, false);
    web->setAttribute(QWebSettings::JavaEnabled, false);
    web->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    web->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
}

CKXWebPage::~CKXWebPage() = default;

CKXWebPage *CKXWebPage::installOn(QWebView *view)
{
    view->setStyleSheet(
        QStringLiteral("QWebView { background-color: %1; }").arg(QStringLiteral("rgba(0,0,0,0)")));
    auto *page = new CKXWebPage(view);
    view->setPage(page);
    view->setAcceptDrops(false);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    page->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    return page;
}
