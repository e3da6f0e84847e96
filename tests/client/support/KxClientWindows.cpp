/*
 * Sets the UI state that the whole process shares for a window test and takes it back afterwards:
 * UI factor, widget font, skin style and style sheet. The fixture holds its ScreenFactor as a
 * member, so the factor is set before SetUp() and reset only after TearDown().
 */
#include "KxClientWindows.h"

#include "controls/CKxControls.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace kxclienttest {

ScreenFactor::ScreenFactor()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_factor = KxClient::uiFactorForScreenHeight(screen->size().height());
    // Without a primary screen m_factor is still 1.0 here, and both libraries get that same value.
    KxClient::setUIFactor(m_factor);
    CKxControls::setUIFactor(m_factor);
}

ScreenFactor::~ScreenFactor()
{
    // Goes back to a fixed 1.0, not to an earlier factor, so two of these must not overlap.
    KxClient::setUIFactor(1.0);
    CKxControls::setUIFactor(1.0);
}

void WindowTest::SetUp()
{
    ASSERT_TRUE(install.isReady());
    ASSERT_TRUE(install.startHub());
    ASSERT_TRUE(install.useLanguage(Localizer::English));
    // The widget library's font, as the program entry gives it.
    m_savedFontName = CKxControls::getFontName();
    m_savedFontSize = CKxControls::getFontSize();
    CKxControls::setFontName(KxClient::skinStyle()->getFontName());
    CKxControls::setFontSize(KxClient::skinStyle()->getFontSize());
}

void WindowTest::TearDown()
{
    CKxControls::setFontName(m_savedFontName);
    CKxControls::setFontSize(m_savedFontSize);
    CUIEventInstance::Release();
    KxClient::releaseSkinStyle();
    qApp->setStyleSheet(QString());
}

void WindowTest::signIn(const QString &skinColor)
{
    install.signIn();
    // The colour belongs to the account's settings, hence after the sign-in; an empty one leaves
    // them untouched.
    if (!skinColor.isEmpty())
        setSkinColor(skinColor);
}

void WindowTest::setSkinColor(const QString &color)
{
    CIMModels::GetInstance()->getUserAccount()->getUserSettings()->setSkinColor(color);
}

} // namespace kxclienttest
