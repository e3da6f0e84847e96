#pragma once

#include "foundation/CKxGeneralDialog.h"

class QWebView;

// The enterprise's IT service desk inside the client: its page, reached through the portal's
// jump URL so that the user arrives signed in, in Qt's own web view, under the client's title
// with minimise and close. The main window runs it modally and destroys it. Its sizes are
// fixed, whatever the UI factor.
class CRV7300Dialog : public CKxGeneralDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 496;
    static constexpr int kHeaderHeight = 30;

    explicit CRV7300Dialog(QWidget *parent = nullptr);
    ~CRV7300Dialog() override;

    QWebView *webView() const { return m_webView; }
    // The page asked for: the jump URL of the service-desk address; empty when there is no
    // address or no jump URL.
    static QString pageUrl();

private:
    QWebView *m_webView = nullptr;
};
