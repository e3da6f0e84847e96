#pragma once

#include <QHash>
#include <QString>

#include <initializer_list>
#include <utility>

class CKxMenu;
class QAction;
class QWidget;
class QModelIndex;
class QObject;
class CKxTreeListData;

// The context-menu actions of a list by their slots: a table of (slot name, text key).
using ListActionTable = std::initializer_list<std::pair<const char *, const char *>>;

// One action per row of the table, parented to `parent`, its triggered() connected to the
// receiver's slot of that name; keyed by the slot name.
QHash<QString, QAction *> createListActions(
    QObject *parent, QObject *receiver, ListActionTable table);
// Gives each action of the table its translated text.
void retranslateListActions(const QHash<QString, QAction *> &actions, ListActionTable table);
// The row data of an index; null for an invalid index.
CKxTreeListData *listRowData(const QModelIndex &index);
// The translation of an IDS key.
QString listText(const char *key);

// The message-setting submenu of a team row: three checkable choices (no mute, no alarm, to the
// helper), in that order, on the lists' menu picture.
CKxMenu *createMuteMenu(QWidget *list, QAction *(&choices)[3]);
// Its title and the choices' texts.
void retranslateMuteMenu(CKxMenu *menu, QAction *const (&choices)[3]);
