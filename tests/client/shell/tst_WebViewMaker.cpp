// The embedded browser's views for windows outside the browser's library.
#include "shell/EmbeddedBrowserSetup.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks that createWebView passes its parent to the installed maker function and gives null when
// there is none. A plain label stands for the view, so no browser is needed.
QWidget *makeLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("made"));
    return label;
}

} // namespace

TEST(WebViewMaker, ViewsComeFromTheInstalledMakerOnly)
{
    KxShell::setWebViewMaker(nullptr);
    QWidget parent;
    EXPECT_EQ(KxShell::createWebView(&parent), nullptr);

    KxShell::setWebViewMaker(&makeLabel);
    QWidget *view = KxShell::createWebView(&parent);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), &parent);
    EXPECT_EQ(view->objectName(), QStringLiteral("made"));
    // Clearing it also keeps the maker from outlasting this test.
    KxShell::setWebViewMaker(nullptr);
    EXPECT_EQ(KxShell::createWebView(&parent), nullptr);
}
