#pragma once

#include <QString>

// What the group and contact dialogs above the main window ask of it and of the roster. GUI
// thread.
namespace KxDialogs {

// The main window's online test: false, after the main window's own offline box, when the
// client is offline; false without a main window, whose absence means nobody is signed in.
bool checkOnline();
// Whether one of the user's contact groups (the fixed ones left out) has the name.
bool isContactsGroupNameUsed(const QString &name);
// The translation of an IDS key; empty without one.
QString translated(const char *key);

} // namespace KxDialogs
