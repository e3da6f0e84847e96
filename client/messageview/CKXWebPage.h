#pragma once

#include <QWebPage>

// The page of every message view: not editable, and every link click goes to the view as the
// page's linkClicked signal, so the page itself never navigates.
class CKXWebPage : public QWebPage
{
    Q_OBJECT
public:
    explicit CKXWebPage(QObject *parent = nullptr);
    ~CKXWebPage() override;
};
