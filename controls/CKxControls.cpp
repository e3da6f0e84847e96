/*
 * Holds the library-wide look settings in static members, whose defaults stand until a setter
 * replaces them, and maps button states to selector suffixes. The setters store the value
 * unchecked and notify nobody.
 */
#include "controls/CKxControls.h"

int CKxControls::m_nFontSize = 12;
double CKxControls::m_dUIFactor = 1.0;
QString CKxControls::m_strFontName = QStringLiteral("Arial");
int CKxControls::m_NameSignMargin = 2;

namespace {

const QString kStateSuffix[5] = {
    QString(),
    QStringLiteral(":hover"),
    QStringLiteral(":pressed"),
    QStringLiteral(":disabled"),
    QStringLiteral(":checked"),
};
// stateSuffix returns a reference, so its empty answer needs an object that outlives the call.
const QString kNoSuffix;

} // namespace

QString CKxControls::getFontName()
{
    return m_strFontName;
}

void CKxControls::setFontName(const QString &name)
{
    m_strFontName = name;
}

int CKxControls::getFontSize()
{
    return m_nFontSize;
}

void CKxControls::setFontSize(int size)
{
    m_nFontSize = size;
}

double CKxControls::getUIFactor()
{
    return m_dUIFactor;
}

void CKxControls::setUIFactor(double factor)
{
    m_dUIFactor = factor;
}

int CKxControls::getTreeNameSignMargin()
{
    return m_NameSignMargin;
}

void CKxControls::setTreeNameSignMargin(int margin)
{
    m_NameSignMargin = margin;
}

const QString &CKxControls::stateSuffix(int state)
{
    // State 4 gives ":checked"; -1 and 5 give kNoSuffix.
    return state >= 0 && state < 5 ? kStateSuffix[state] : kNoSuffix;
}
