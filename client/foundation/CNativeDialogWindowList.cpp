/*
 * Keeps one process-wide list of weak window pointers. Adding, removing and copying first purge
 * entries whose window is gone, so the list needs no notice of a deletion.
 */
#include "foundation/CNativeDialogWindowList.h"

namespace {

QList<QPointer<QWidget>> &openWindows()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

void dropDeleted()
{
    // A QPointer to a deleted widget turns null and so equals the empty one.
    openWindows().removeAll(QPointer<QWidget>());
}

} // namespace

bool CNativeDialogWindowList::add(QWidget *window)
{
    dropDeleted();
    if (!window || contains(window))
        return false;
    openWindows().append(window);
    return true;
}

bool CNativeDialogWindowList::remove(QWidget *window)
{
    dropDeleted();
    if (!window)
        return false;
    return openWindows().removeAll(window) > 0;
}

QList<QPointer<QWidget>> CNativeDialogWindowList::windows()
{
    dropDeleted();
    return openWindows();
}

bool CNativeDialogWindowList::contains(const QWidget *window)
{
    for (const QPointer<QWidget> &listed : openWindows()) {
        // Skips entries not yet purged; null is therefore never found.
        if (listed && listed.data() == window)
            return true;
    }
    return false;
}
