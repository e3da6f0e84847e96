/*
 * Builds the actions and the mute submenu that lists offer in their context menus, and reads row
 * data and texts for them. Creation and text are separate steps: the create functions leave the
 * actions without text, so the matching retranslate function has to run before a menu is shown and
 * can run again after a language change. Both steps must get the same table or array, since it
 * ties an action to its text.
 */
#include "mainwindow/ListActions.h"

#include "controls/CKxMenu.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "foundation/Localizer.h"
#include "shell/CAppInstance.h"

#include <QAction>
#include <QModelIndex>

QHash<QString, QAction *> createListActions(
    QObject *parent, QObject *receiver, ListActionTable table)
{
    QHash<QString, QAction *> actions;
    for (const auto &entry : table) {
        auto *action = new QAction(parent);
        actions.insert(QString::fromLatin1(entry.first), action);
        // SIGNAL and SLOT strings start with a digit that tells them apart, "1" for a slot, so a
        // row named "openChat" becomes "1openChat()". The name is looked up at run time: the
        // receiver needs a slot without parameters of that name, or connect only warns and the
        // action does nothing.
        const QByteArray slot = QByteArray("1") + entry.first + "()";
        QObject::connect(action, SIGNAL(triggered()), receiver, slot.constData());
    }
    return actions;
}

void retranslateListActions(const QHash<QString, QAction *> &actions, ListActionTable table)
{
    // A name absent from the hash gives a null action and is skipped; a row with a null text key
    // keeps the text it has.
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

// The array must outlive this call only; the menu makes the actions and the array borrows them.
CKxMenu *createMuteMenu(QWidget *list, QAction *(&choices)[3])
{
    auto *menu = new CKxMenu(list, false);
    menu->setBgImage(CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")));
    for (QAction *&choice : choices) {
        choice = menu->addAction(QString());
        choice->setCheckable(true);
    }
    return menu;
}

void retranslateMuteMenu(CKxMenu *menu, QAction *const (&choices)[3])
{
    menu->setTitle(listText("IDS_MENU_GROUP_MESSAGE_SETTING"));
    choices[0]->setText(listText("IDS_SETTING_GROUP_MUTE_NO"));
    choices[1]->setText(listText("IDS_SETTING_GROUP_MUTE_NOALARM"));
    choices[2]->setText(listText("IDS_SETTING_GROUP_MUTE_HELPER"));
}
