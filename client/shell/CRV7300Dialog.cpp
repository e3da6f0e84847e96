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
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("RV7300"));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);

    m_webView = new QWebView(this);
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QWebFrame *frame = m_webView->page()->mainFrame();
    frame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    frame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);

    const QString url = pageUrl();
    if (url.isEmpty())
        qCWarning(lcKxShell, "service desk: no page to show (no address or no jump URL)");
    else
        m_webView->load(QUrl(url, QUrl::TolerantMode));
}

CRV7300Dialog::~CRV7300Dialog() = default;

QString CRV7300Dialog::pageUrl()
{
    CIMModels *models = CIMModels::instanceIfCreated();
    CSystemSettings *settings = models ? models->getSystemSettings() : nullptr;
    CZevService *portal = models ? models->getZevService() : nullptr;
    if (!settings || !portal || settings->getRV7300Url().isEmpty())
        return QString();
    return portal->getJumpURL(settings->getRV7300Url());
}
