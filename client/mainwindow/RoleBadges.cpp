#include "mainwindow/RoleBadges.h"

#include "foundation/Localizer.h"
#include "mainwindow/TreeListHelpers.h"
#include "shell/CAppInstance.h"

#include <QColor>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSize>

QImage *roleBadge(int role)
{
    static QMutex mutex;
    static QHash<int, QImage *> badges;
    const int key = role == 1 || role == 2 ? role : 3;
    QMutexLocker lock(&mutex);
    if (QImage *known = badges.value(key))
        return known;
    double f = CAppInstance::GetInstance()->getUIFactor();
    // The pills would crowd the rows at the larger factors.
    if (f > 1)
        f *= 0.7;
    const char *textKey = key == 1 ? "IDS_CHATDLG_MEMBERLIST_OWNER"
        : key == 2                 ? "IDS_CHATDLG_MEMBERLIST_ADMINISTRATOR"
                                   : nullptr;
    const QColor colour = key == 1 ? QColor(247, 161, 37, 255)
        : key == 2                 ? QColor(115, 202, 0, 255)
                                   : QColor(255, 255, 255, 0);
    const QSize size(int(80 * f), int((key == 3 ? 33 : 34) * f));
    const QString text
        = textKey ? Localizer::GetInstance()->Translate(QString::fromLatin1(textKey)) : QString();
    QImage *badge = createTagImage(colour, size, text, int(18 * f));
    badges.insert(key, badge);
    return badge;
}
