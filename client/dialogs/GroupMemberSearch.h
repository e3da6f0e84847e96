#pragma once

#include <QString>
#include <QStringList>

// The member search of a team, shared by the mention picker and the lists: the members whose
// display name, its full pinyin, its pinyin initials or the account contain the key (all
// upper-cased), in the group model's order; their accounts go to `accounts`, their names to
// `names`. An empty key finds nothing unless allWhenEmpty is set; then the first six members
// with a name. personNames: names of persons (JID type 1) rather than of anyone (100). GUI
// thread.
void findGroupMembers(QStringList &accounts, const QString &groupJid, const QString &key,
    bool allWhenEmpty, QStringList &names, bool personNames);
