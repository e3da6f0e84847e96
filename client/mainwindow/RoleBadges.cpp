#include "mainwindow/RoleBadges.h"

#include "foundation/Localizer.h"
#include "mainwindow/TreeListHelpers.h"
#include "shell/CAppInstance.h"

#include <QColor>
#include <QMutex>
#include <QMutexLocker>
#include <QSize>

#include <map>
#include <memory>

QImage *roleBadge(int role)
{
    static QMutex mutex;
    // Held for the whole run; the images go only with the process, so no row's pointer dangles.
    static std::map<int, std::unique_ptr<QImage>> badges;
    const int key = role == 1 || role == 2 ? role : 3;
    QMutexLocker lock(&mutex);
    const auto known = badges.find(key);
    if (known != badges.end())
        return known->second.get();
    const double f = CAppInstance::GetInstance()->getUIFactor();
    // The pills would crowd the rows at the larger factors: 80 x 34 is 84 x 35 at 1.5.
    const auto px = [f](double pixels) { return int(f > 1 ? pixels * 0.7 * f : pixels * f); };
    const char *textKey = key == 1 ? "IDS_CHATDLG_MEMBERLIST_OWNER"
        : key == 2                 ? "IDS_CHATDLG_MEMBERLIST_ADMINISTRATOR"
                                   : nullptr;
    const QColor colour = key == 1 ? QColor(247, 161, 37, 255)
        : key == 2                 ? QColor(115, 202, 0, 255)
                                   : QColor(255, 255, 255, 0);
    const QSize size(px(80), px(key == 3 ? 33 : 34));
    const QString text
        = textKey ? Localizer::GetInstance()->Translate(QString::fromLatin1(textKey)) : QString();
    QImage *badge = createTagImage(colour, size, text, px(18));
    badges[key].reset(badge);
    return badge;
}
