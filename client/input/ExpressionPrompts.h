#pragma once

#include <QString>

class CKxPushButton;
class QWidget;

// The prompts of the expression picker and its group chooser, through the system's message box
// (KxPlatform::messageBox). GUI thread.
namespace kxexpressions {

// The text of an IDS key: the core's translator's (the application object), else the
// client's localizer's; empty when neither has it.
QString text(const char *key);
// A notice with an OK button; the text is also logged.
void showNotice(QWidget *parent, const QString &text);
// A Yes/No question; true for Yes.
bool askYesNo(QWidget *parent, const QString &text);

// A skinned push button of the expression windows, 69 x 24 times the UI factor: type 0 filled
// with the skin colour, type 1 white with a grey frame; corners of 4.
CKxPushButton *makeButton(QWidget *parent, int type, const QString &text);

} // namespace kxexpressions
