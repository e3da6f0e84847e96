/*
 * Sets up an editable text with the current default font size and colour, and ends its editing at
 * the first loss of focus.
 */
#include "tools/CScreenCaptureText.h"

#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "shell/CAppInstance.h"

#include <QFont>

namespace {

int g_defaultSize = 12;

} // namespace

CScreenCaptureText::CScreenCaptureText()
    : CScreenCaptureRoot(0)
{
    setFont(QFont(CAppInstance::GetInstance()->getSkinStyle()->getFontName(), g_defaultSize));
    setDefaultTextColor(defaultColor());
    setTextInteractionFlags(Qt::TextEditorInteraction);
}

void CScreenCaptureText::setDefaultSize(int points)
{
    g_defaultSize = points;
}

void CScreenCaptureText::setDefaultColor(const QColor &color)
{
    KxClient::screenCaptureToolColors()[2] = color;
}

int CScreenCaptureText::defaultSize()
{
    return g_defaultSize;
}

QColor CScreenCaptureText::defaultColor()
{
    return KxClient::screenCaptureToolColors()[2];
}

void CScreenCaptureText::focusOutEvent(QFocusEvent *event)
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    // The receiver may take the item out of the scene but must not delete it at once, as the base
    // class handler still runs on it.
    emit lostFocus(this);
    CScreenCaptureRoot::focusOutEvent(event);
}
