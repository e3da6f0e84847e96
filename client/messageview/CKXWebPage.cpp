#include "messageview/CKXWebPage.h"

#include "foundation/CSkinStyle.h"

#include <QFont>
#include <QWebSettings>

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
    settings()->setFontFamily(QWebSettings::StandardFont, family);
    settings()->setFontFamily(QWebSettings::SansSerifFont, family);
}

CKXWebPage::~CKXWebPage() = default;
