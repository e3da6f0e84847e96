/*
 * Builds a style sheet from parts kept as finished rule strings. Each setter overwrites its own
 * part, so calls may come in any order; a part never set is empty and adds nothing.
 */
#include "controls/CKxIndicatorStyle.h"

#include "controls/CKxControls.h"

CKxIndicatorStyle::CKxIndicatorStyle(const QString &className, const QStringList &selectors)
    : m_strClass(className)
    , m_selectors(selectors)
{
    setBackground(QStringLiteral("rgba(0,0,0,0)"));
}

void CKxIndicatorStyle::setBackground(const QString &color)
{
    m_strBackground = (m_strClass + QStringLiteral(" {background-color: %1;}")).arg(color);
}

bool CKxIndicatorStyle::setImage(int state, const QString &image, int width)
{
    if (state < 0 || state >= kStateCount)
        return false;
    // value() gives an empty selector if the list is too short. The two-argument arg() fills both
    // places in one pass, so a %2 inside the image path stays as it is.
    m_strImage[state]
        = (m_selectors.value(state) + QStringLiteral("{border-image:url(%1); border-width:%2px;} "))
              .arg(image, QString::number(width));
    return true;
}

bool CKxIndicatorStyle::setText(int state, const QString &color, int size)
{
    if (state < 0 || state >= kStateCount)
        return false;
    m_strText[state] = (m_strClass + QStringLiteral("{color:%1;  font-size:%2px; font-family:%3;}"))
                           .arg(color, QString::number(size), CKxControls::getFontName());
    return true;
}

void CKxIndicatorStyle::setIndicatorSize(const QSize &size)
{
    m_strIndicatorSize = (m_strClass + QStringLiteral("::indicator {width: %1px;height: %2px;}"))
                             .arg(QString::number(size.width()), QString::number(size.height()));
}

QString CKxIndicatorStyle::styleSheet() const
{
    // Between rules of equal weight the later one wins, so a higher state overrides a lower one
    // with the same selector.
    QString sheet = m_strBackground + m_strIndicatorSize;
    for (int state = 0; state < kStateCount; ++state)
        sheet += m_strImage[state] + m_strText[state];
    return sheet;
}
