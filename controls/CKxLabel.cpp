/*
 * Keeps the text style as a sheet string, so a change to it shows only after SetStyleToControl has
 * run again.
 */
#include "controls/CKxLabel.h"

#include "controls/CKxControls.h"
#include "controls/KxToolTip.h"

CKxLabel::CKxLabel(QWidget *parent)
    : QLabel(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

CKxLabel::CKxLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void CKxLabel::SetTextColorAndSize(const QString &color, int size, bool bold)
{
    // Replaces the whole stored sheet, so an earlier bold rule is gone unless bold is passed
    // again.
    m_strStyleSheet = QStringLiteral("QLabel{color:%1;  font-size:%2px; font-family:%3;}")
                          .arg(color, QString::number(size), CKxControls::getFontName());
    if (bold)
        m_strStyleSheet += QStringLiteral("QLabel{font-weight: bold;}");
}

void CKxLabel::SetStyleToControl()
{
    setStyleSheet(m_strStyleSheet);
}

bool CKxLabel::event(QEvent *event)
{
    if (KxControls::showOwnToolTip(this, event))
        return true;
    return QLabel::event(event);
}
