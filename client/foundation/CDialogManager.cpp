/*
 * Keeps open dialogs in a map by id and type, so that one can be found, brought forward, replaced
 * or closed later. addDialog and registerMessageBox both go through insert, which also redirects
 * the dialog's close button: a click runs through the signal mapper to onCloseClick and
 * removeDialog. Where entries are removed by id, by pointer or all together, they leave the map
 * before their dialogs close, because closing may call back into the manager.
 */
#include "foundation/CDialogManager.h"

#include "controls/CKxPushButton.h"
#include "foundation/CKxGeneralDialog.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/FoundationLog.h"
#include "foundation/KxWindows.h"
#include "platform/KxPlatform.h"

#include <QSignalMapper>
#include <QWindow>

namespace {

// Shared by all managers in the process; while empty, the system time is used.
std::function<QDateTime()> g_timeSource;

QDateTime now()
{
    return g_timeSource ? g_timeSource() : QDateTime::currentDateTime();
}

} // namespace

CDialogManager::CDialogManager(bool replaceExisting, QObject *parent)
    : QObject(parent)
    , m_bReplaceExisting(replaceExisting)
{
    m_pCloseMapper = new QSignalMapper(this);
    connect(m_pCloseMapper, &QSignalMapper::mappedWidget, this, &CDialogManager::onCloseClick);
}

CDialogManager::~CDialogManager()
{
    closeAllDialogs();
    delete m_pCloseMapper;
    m_pCloseMapper = nullptr;
}

void CDialogManager::SetTimeSource(std::function<QDateTime()> source)
{
    g_timeSource = std::move(source);
}

QString CDialogManager::makeKey(const QString &id, int type)
{
    // This form of arg fills the places in one pass, so a "%2" inside the id stays as it is. Id
    // "7" with type 3 gives "7@_@_3".
    return QStringLiteral("%1%2%3").arg(id, QStringLiteral("@_@_"), QString::number(type));
}

bool CDialogManager::isAlive(const Entry &entry)
{
    if (!entry.guard)
        return false;
    // The native window may have been made again since the entry was stored, so either the
    // recorded or the current id is enough.
    return IsWindow(entry.window) || IsWindow(entry.guard->internalWinId());
}

void CDialogManager::closeEntry(const Entry &entry)
{
    if (!isAlive(entry))
        return;
    entry.dialog->close();
    // Deletion waits for the event loop, as the call may come from the dialog's own close button.
    entry.dialog->deleteLater();
}

QWidget *CDialogManager::dialogOf(const QString &key) const
{
    const auto found = m_dialogs.constFind(key);
    // A dead dialog counts as not found, but its entry stays in the map.
    if (found == m_dialogs.constEnd() || !isAlive(found.value()))
        return nullptr;
    return found.value().dialog;
}

void CDialogManager::insert(const QString &key, CKxGeneralDialog *dialog)
{
    Entry entry;
    entry.dialog = dialog;
    entry.guard = dialog;
    // The native window is made now, so that the entry can be told alive from here on.
    entry.window = dialog->winId();
    m_dialogs.insert(key, entry);

    // The dialog's own handling goes first, so a click reaches only the manager. The unique
    // connection keeps a dialog that is inserted again from being closed twice by one click.
    dialog->DisconnectCloseButton();
    if (CKxPushButton *close = dialog->GetCloseButton()) {
        m_pCloseMapper->setMapping(close, dialog);
        connect(close, &QAbstractButton::clicked, m_pCloseMapper,
            static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map), Qt::UniqueConnection);
    }
}

// False means the new dialog was not taken: it is null, or a live one holds the key and replacing
// is off. In the second case the passed dialog is going to be deleted, so the caller must not keep
// it.
bool CDialogManager::addDialog(const QString &id, int type, CKxGeneralDialog *dialog, bool show)
{
    if (!dialog)
        return false;
    const QString key = makeKey(id, type);
    const auto found = m_dialogs.find(key);
    if (found != m_dialogs.end()) {
        const Entry old = found.value();
        // Adding the same live dialog again only shows it if asked.
        if (old.dialog == dialog && isAlive(old)) {
            if (show)
                dialog->show();
            return true;
        }
        if (isAlive(old)) {
            if (!m_bReplaceExisting) {
                QWidget *existing = old.dialog;
                existing->activateWindow();
                KxPlatform::windowFacility()->bringToFront(existing->windowHandle());
                // The caller may still be on the new dialog's stack.
                dialog->deleteLater();
                return false;
            }
            closeEntry(old);
        }
        m_dialogs.erase(m_dialogs.find(key));
    }
    insert(key, dialog);
    if (show) {
        if (auto *box = qobject_cast<CKxMessageBoxEx *>(dialog))
            box->ShowBox();
        else
            dialog->show();
    }
    return true;
}

QString CDialogManager::registerMessageBox(CKxGeneralDialog *box, const QString &id)
{
    if (!box)
        return QString();
    const QString name
        = id.isEmpty() ? now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ddd")) : id;
    const QString base = makeKey(name, MessageBoxType);
    QString key = base;
    // Boxes without an id are named by the second, so two in one second would collide: the second
    // key gets "#2", the third "#3". closeDialog builds keys without this suffix, so such boxes
    // are closed through removeDialog.
    for (int n = 2; m_dialogs.contains(key); ++n)
        key = base + QStringLiteral("#%1").arg(n);
    insert(key, box);
    return key;
}

void CDialogManager::closeDialog(const QString &id, int type)
{
    const auto found = m_dialogs.find(makeKey(id, type));
    if (found == m_dialogs.end())
        return;
    // Copied because erasing the entry makes the iterator invalid.
    const Entry entry = found.value();
    m_dialogs.erase(found);
    closeEntry(entry);
}

int CDialogManager::removeDialog(QWidget *dialog)
{
    if (!dialog)
        return 0;
    // Searches by pointer, as the caller does not know the key. The result is 1 for an entry
    // found, even if its dialog is already dead.
    for (auto it = m_dialogs.begin(); it != m_dialogs.end(); ++it) {
        if (it.value().dialog != dialog)
            continue;
        const Entry entry = it.value();
        m_dialogs.erase(it);
        closeEntry(entry);
        return 1;
    }
    return 0;
}

void CDialogManager::closeAllDialogs()
{
    // A dialog closing may register or remove others: the map is emptied first.
    const QMap<QString, Entry> dialogs = m_dialogs;
    m_dialogs.clear();
    for (const Entry &entry : dialogs)
        closeEntry(entry);
}

void CDialogManager::onCloseClick(QWidget *dialog)
{
    if (dialog)
        removeDialog(dialog);
}
