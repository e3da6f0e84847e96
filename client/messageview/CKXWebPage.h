#pragma once

#include <QWebPage>

class QWebView;

// The page of every message view: not editable, every link click goes to the view as the
// page's linkClicked signal, so the page itself never navigates, and what it shows is data:
// no script, plugin or applet in it runs.
class CKXWebPage : public QWebPage
{
    Q_OBJECT
public:
    explicit CKXWebPage(QObject *parent = nullptr);
    ~CKXWebPage() override;

    // Gives the view a page of this kind and the message views' frame: transparent, no drops,
    // growing with its place, no horizontal scroll bar.
    static CKXWebPage *installOn(QWebView *view);
};
