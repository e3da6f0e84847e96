#include "messageview/CKXWebPage.h"

CKXWebPage::CKXWebPage(QObject *parent)
    : QWebPage(parent)
{
    setContentEditable(false);
    setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
}

CKXWebPage::~CKXWebPage() = default;
