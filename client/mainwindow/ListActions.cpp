#include "mainwindow/ListActions.h"

#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "foundation/Localizer.h"

#include <QAction>
#include <QModelIndex>

QHash<QString, QAction *> createListActions(
    QObject *parent, QObject *receiver, ListActionTable table)
{
    QHash<QString, QAction *> actions;
    for (const auto &entry : table) {
        auto *action = new QAction(parent);
        actions.insert(QString::fromLatin1(entry.first), action);
        const QByteArray slot = QByteArray("1") + entry.first + "()";
        QObject::connect(action, SIGNAL(triggered()), receiver, slot.constData());
    }
    return actions;
}

void retranslateListActions(const QHash<QString, QAction *> &actions, ListActionTable table)
{
    for (const auto &entry : table)
        if (QAction *action = actions.value(QString::fromLatin1(entry.first));
            action && entry.second)
            action->setText(listText(entry.second));
}

CKxTreeListData *listRowData(const QModelIndex &index)
{
    return index.isValid() ? CKxTreeListItem::listItemData(index.data(Qt::DisplayRole)) : nullptr;
}

QString listText(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}
