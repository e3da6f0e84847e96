/*
 * Makes the to-be-read button, widens it to fit its count and opens the task app's home page when
 * it is clicked. A button is known by its position in m_items, which getItem() checks for the
 * click path. The address is asked for anew at each click and not stored.
 */
#include "mainwindow/CServiceManagement.h"

#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "mainwindow/MainWindowLog.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/teamservices/CAppTaskmngHandler.h"
#include "shell/CAppInstance.h"

#include <QFont>
#include <QFontMetrics>
#include <QIcon>

using KxClient::scaled;

CUIServiceItem::CUIServiceItem(QWidget *parent)
    : CUIPushButtonEx(parent, 0, scaled(10))
{
}

// 0 or less gives empty text, 42 gives "42", and both 99 and 250 give "99".
QString CUIServiceItem::countText(int count)
{
    if (count <= 0)
        return QString();
    return count >= 100 ? QStringLiteral("99") : QString::number(count);
}

// The width is the base width plus that of the text: 20 and a text of 14 make 34, and a count of 0
// returns to 20. An unchanged count returns early, so a new base width takes effect only with the
// next different count.
void CUIServiceItem::setCount(int count, bool repaintNow)
{
    if (count == m_nCount)
        return;
    m_nCount = count;
    const QString text = countText(count);
    int width = m_nBaseWidth;
    if (!text.isEmpty()) {
        QFont font(CSkinStyle::getFontName());
        // QFont accepts only point sizes above 0, hence the lower limit of 1.
        font.setPointSize(qMax(1, scaled(10)));
        width += QFontMetrics(font).horizontalAdvance(text);
    }
    setText(text);
    setFixedWidth(width);
    if (repaintNow)
        repaint();
}

CServiceManagement::CServiceManagement(QObject *parent, QWidget *buttonParent)
    : QObject(parent)
{
    auto *toBeRead = new CUIServiceItem(buttonParent);
    const int side = scaled(20);
    toBeRead->setBaseWidth(side);
    toBeRead->setFixedSize(side, side);
    toBeRead->setIconSize(QSize(side, side));
    toBeRead->SetButtonIcon(VL_BTN_NORMAL,
        QIcon(KxClient::skinPath(QStringLiteral(":/Main"), QStringLiteral("/main/toberead.png"))));
    toBeRead->setToolTip(
        Localizer::GetInstance()->Translate(QStringLiteral("IDS_BUTTON_TOBEREAD")));
    toBeRead->SetStyleToControl();
    m_items << toBeRead;
}

CUIServiceItem *CServiceManagement::getItem(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QString CServiceManagement::toBeReadUrl()
{
    // Asks for the handlers only if they exist already, so that a click does not create them. If
    // they or the task handler are missing, the address is empty and onServiceClick() reports
    // failure.
    CIMBussHandlers *handlers = CIMBussHandlers::instanceIfCreated();
    CAppTaskmngHandler *tasks = handlers ? handlers->GetAppTaskmngHandler() : nullptr;
    return tasks ? tasks->getHomeURL(QStringLiteral("task"), QStringLiteral("0")) : QString();
}

bool CServiceManagement::onServiceClick(int index)
{
    if (!getItem(index))
        return false;
    const QString url = toBeReadUrl();
    if (url.isEmpty()) {
        qCWarning(lcKxMainWindow, "the task app has no home page to open");
        return false;
    }
    CAppInstance::GetInstance()->openURL(url);
    return true;
}

void CServiceManagement::applySkinColors()
{
    for (CUIServiceItem *item : m_items)
        item->ApplySkinColors();
}
