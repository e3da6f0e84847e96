#pragma once

class IMainWindowOps;
class QString;

// The question before a destructive list action: a Yes/No box of 344 x 178 (times the UI
// factor) over the main window, titled "IDS_SEND_NOFITY_DIALOG_TITLE", with the translated text,
// registered in the main window's helper-page registry while it runs. True only on Yes.
bool confirmListAction(IMainWindowOps *ops, const QString &textKey);
