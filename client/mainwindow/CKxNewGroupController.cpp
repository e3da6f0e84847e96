/*
 * Runs a context menu with a single entry that opens the information window for a stored jid. The
 * menu is set up once, filled again by prepareMenu, and the trigger does nothing while the jid is
 * empty.
 */
#include "mainwindow/CKxNewGroupController.h"

#include "controls/CKxMenu.h"
#include "foundation/Localizer.h"
#include "mainwindow/IMainWindowOps.h"

#include <QAction>

CKxNewGroupController::CKxNewGroupController(QObject *parent)
    : CKxBasicController(parent)
{
}

void CKxNewGroupController::initMenu(QWidget *parent)
{
    ensureMenu(parent);
    if (!m_information)
        m_information = new QAction(parent);
    retranslateMenu();
}

void CKxNewGroupController::retranslateMenu()
{
    if (!m_information)
        return;
    m_information->setText(
        Localizer::GetInstance()->Translate(QStringLiteral("IDS_MENU_INFORMATION")));
    // This can run again on the same action; without the unique connection one click would open
    // the window several times.
    connect(m_information, &QAction::triggered, this, &CKxNewGroupController::actionInformation,
        Qt::UniqueConnection);
}

void CKxNewGroupController::prepareMenu(const QModelIndex &)
{
    if (menu() && m_information)
        menu()->addAction(m_information);
}

void CKxNewGroupController::actionInformation()
{
    if (m_currentJid.isEmpty())
        return;
    if (IMainWindowOps *ops = mainWindowOps())
        ops->showInformationDialog(m_currentJid);
}
