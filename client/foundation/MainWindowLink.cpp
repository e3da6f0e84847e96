/*
 * Holds guarded pointers to the main window and its dialog registries, so code below the main
 * window can reach them without owning them. installMainWindow replaces the whole set and
 * removeMainWindow clears it. showNotice builds a message box and hands it to execDialog, which
 * keeps the dialog registered for as long as it runs.
 */
#include "foundation/MainWindowLink.h"

#include "foundation/CDialogManager.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/ClientServices.h"
#include "platform/KxPlatform.h"

#include <QPointer>
#include <QVector>

namespace KxClient {

namespace {

QPointer<QWidget> g_mainWindow;
QVector<QPointer<CDialogManager>> g_registries;

} // namespace

void installMainWindow(QWidget *window, const QList<CDialogManager *> &registries)
{
    g_mainWindow = window;
    g_registries.clear();
    for (CDialogManager *registry : registries)
        g_registries.append(registry);
}

void removeMainWindow(QWidget *window)
{
    // A window that is no longer the installed one must not clear its successor's entries.
    if (g_mainWindow && g_mainWindow != window)
        return;
    g_mainWindow = nullptr;
    g_registries.clear();
}

QWidget *mainWindow()
{
    return g_mainWindow;
}

CDialogManager *mainDialogRegistry(int index)
{
    if (!g_mainWindow || index < 0 || index >= g_registries.size())
        return nullptr;
    return g_registries.at(index);
}

void updateLastActiveTime()
{
    KxPlatform::idleTime()->noteInput();
}

int showNotice(const QString &text)
{
    // Deleted when its loop ends, also without a main window to delete it.
    auto *box
        = new CKxMessageBoxEx(QString(), text, mainWindow(), 0, 0, scaled(344), scaled(178), true);
    return execDialog(box);
}

int execDialog(CKxGeneralDialog *dialog)
{
    if (!dialog)
        return 0;
    // Guarded because exec runs a nested event loop, in which the registry may be destroyed before
    // the dialog returns.
    QPointer<CDialogManager> registry = mainDialogRegistry();
    QWidget *key = dialog;
    if (registry)
        registry->registerMessageBox(dialog, QString());
    // A dialog deleted on close is gone once exec returns; the pointer is only compared.
    const int result = dialog->exec();
    if (registry)
        registry->removeDialog(key);
    return result;
}

} // namespace KxClient
