/*
 * Shows one web page in a fixed-size dialog. The constructor builds the frame and web view, asks
 * pageUrl() for the address and loads it. Without an address the dialog still opens, with an empty
 * view and a warning in the log.
 */
#include "shell/CRV7300Dialog.h"

#include "models/hub/CIMModels.h"
#include "runtime/CSystemSettings.h"
#include "servicenumbers/CZevService.h"
#include "shell/ShellLog.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebView>

CRV7300Dialog::CRV7300Dialog(QWidget *parent)
    : CKxGeneralDialog(KX_SYSTEM_BUTTON_MINIMIZE | KX_SYSTEM_BUTTON_CLOSE, parent, kWidth, kHeight,
        QString(), true, kHeaderHeight, 0, 0, true)
{
    const QString title = QStringLiteral("RV7300");
    SetTitle(title);
    setWindowTitle(title);

    // The dialog is the view's Qt parent and deletes it.
    m_webView = new QWebView(this);
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QWebFrame *frame = m_webView->page()->mainFrame();
    frame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    frame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);

    const QString url = pageUrl();
    if (url.isEmpty())
        qCWarning(lcKxShell, "service desk: no page to show (no address or no jump URL)");
    else
        m_webView->load(QUrl(url, QUrl::TolerantMode));
    SetContentLayout(layout, true, true);
}

CRV7300Dialog::~CRV7300Dialog() = default;

// The hub, its settings and the portal service may each be null; the result is then empty, just as
// for a blank configured address. Callers need to test only for an empty string.
QString CRV7300Dialog::pageUrl()
{
    CIMModels *models = CIMModels::instanceIfCreated();
    CSystemSettings *settings = models ? models->getSystemSettings() : nullptr;
    CZevService *portal = models ? models->getZevService() : nullptr;
    if (!settings || !portal || settings->getRV7300Url().isEmpty())
        return QString();
    return portal->getJumpURL(settings->getRV7300Url());
}
