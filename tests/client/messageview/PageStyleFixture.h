#pragma once

// A style of the message page in a temporary installation with the English texts, at the UI
// factor a test sets; and the page's own templates filled by Qt's successive rule, to compare
// the builders' one-pass output with.

#include "KxClientTestSupport.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "messageview/CKXWebStyle.h"
#include "messageview/CKXWebStyleManger.h"
#include "shell/CAppInstance.h"

#include <QApplication>
#include <QStringList>
#include <QTextCharFormat>

#include <gtest/gtest.h>

namespace pagetest {

// The template filled as QString::arg does it, one value after the other.
inline QString successive(const QString &pattern, const QStringList &values)
{
    QString out = pattern;
    for (const QString &value : values)
        out = out.arg(value);
    return out;
}

inline QStringList numbers(std::initializer_list<int> values)
{
    QStringList out;
    for (int v : values)
        out.append(QString::number(v));
    return out;
}

inline QTextCharFormat format(const QString &family, double pointSize = 10, int weight = 50,
    bool italic = false, bool underline = false)
{
    QTextCharFormat f;
    if (!family.isEmpty())
        f.setFontFamily(family);
    f.setFontPointSize(pointSize);
    f.setFontWeight(weight);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    return f;
}

// The two UI factors every size is checked at.
struct Factor
{
    const char *name;
    double factor;
};
inline const Factor kFactors[] = { { "factor 1.0", 1.0 }, { "factor 1.5", 1.5 } };

class PageStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_install.isReady());
        ASSERT_TRUE(m_install.startHub());
        Localizer::GetInstance()->SetLanguage(Localizer::English);
        ASSERT_TRUE(Localizer::GetInstance()->InitApplication(qApp));
        CKXWebStyle::ForgetDateSeparatorValues();
    }
    void TearDown() override
    {
        KxClient::setUIFactor(1.0);
        CKXWebStyle::ForgetDateSeparatorValues();
        CKXWebStyleManger::Release();
        Localizer::Release();
        CAppInstance::Release();
    }
    static void setFactor(double factor)
    {
        KxClient::setUIFactor(factor);
        CKXWebStyle::ForgetDateSeparatorValues();
    }
    static QString text(const char *key)
    {
        return Localizer::GetInstance()->Translate(QLatin1String(key));
    }

    kxclienttest::ClientInstallation m_install;
    CKXWebStyle m_style;
};

} // namespace pagetest
