#pragma once

#include <QString>

class CIMAlertCmdErrorEvent;

// The text the user sees for a command the server refused (event 2): the login host text with
// the code for the login command, the translated reason for the team, bulletin and shared-file
// commands, and an empty text for every other command, for an unknown code and for a null
// event. An empty text means no box. GUI thread (it reads the localizer).
QString GetGroupCmdErrorText(const CIMAlertCmdErrorEvent *event);

// What the main window does with every refused command: the text, when there is one, in a
// modal box without parent titled "error" (not translated) with one OK button, 344 x 178 times
// the UI factor. True when a box was shown.
bool ShowGroupCmdErrorBox(const CIMAlertCmdErrorEvent *event);
